// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A scripted desktop: tests queue the user's next answers and file names, then read back
// every box and dialog the window asked for. A question nobody scripted is a test failure
// answered with No or Cancel, so a test never blocks.

#include "app/desktop.h"

#include <QHash>
#include <QVariant>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

struct ShownBox {
    enum Kind { Question, Message } kind;
    QString text;
    QString caption;
    MessageIcon icon;
    QStringList buttons = {}; // a question of its own buttons
    int defaultButton = -1;
    int cancelButton = -1;
    std::optional<SafeAnswer> safe = std::nullopt; // a yes/no question's answer to Enter
};

struct ShownDialog {
    enum Kind { Open, Save } kind;
    FileDialogSettings settings;
};

class FakeDesktop final : public Desktop {
public:
    std::deque<bool> answers;                     // next Yes (true) / No (false)
    std::deque<int> choices;                      // next button chosen by its index
    std::deque<std::optional<QString>> openNames; // next confirmed file, or cancel
    std::deque<std::optional<QString>> saveNames;
    QList<ShownBox> boxes;
    QList<ShownDialog> dialogs;
    QList<QUrl> opened;
    QList<OpenWith> openedWith;
    bool programStarts = true; // whether a program is found for what is opened
    QDateTime clock = QDateTime(QDate(2024, 3, 9), QTime(14, 30));
    QString folder = QStringLiteral("/home/user/.local/share");
    std::optional<QString> accessVersion;   // none, as on this platform
    std::deque<std::optional<int>> numbers; // next number typed, or cancel
    QHash<QString, QVariant> kept;          // the settings, for the test's run only
    // Runs where a box or a dialog would be up: a test may put up a real modal window there,
    // which takes the activation from the main window and gives it back as a box does.
    std::function<void(QWidget* parent)> whileShown;

    using Desktop::askYesNo;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption,
                  SafeAnswer safe) override {
        boxes.append({ShownBox::Question, text, caption, MessageIcon::Question, {}, -1, -1, safe});
        shown(parent);
        return nextAnswer(answers, false, text);
    }
    int askChoice(QWidget* parent, const QString& text, const QString& caption,
                  const QStringList& buttons, int defaultButton, int cancelButton) override {
        boxes.append({ShownBox::Question, text, caption, MessageIcon::Question, buttons,
                      defaultButton, cancelButton});
        shown(parent);
        return nextAnswer(choices, cancelButton, text);
    }
    void showMessage(QWidget* parent, const QString& text, const QString& caption,
                     MessageIcon icon) override {
        boxes.append({ShownBox::Message, text, caption, icon});
        shown(parent);
    }
    std::optional<QString> openFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override {
        dialogs.append({ShownDialog::Open, settings});
        shown(parent);
        return next(openNames, "open");
    }
    std::optional<QString> saveFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override {
        dialogs.append({ShownDialog::Save, settings});
        shown(parent);
        return next(saveNames, "save");
    }
    // A program that cannot show what it was given is told at once here, not later.
    void openWithAssociatedProgram(QWidget* parent, const QUrl& url, OpenWith with,
                                   const OpenFailure& failure) override {
        opened.append(url);
        openedWith.append(with);
        if (!programStarts && !failure.text.isEmpty())
            showMessage(parent, failure.text, failure.caption, failure.icon);
    }
    QDateTime now() const override { return clock; }
    QString reportFolder() const override { return folder; }
    std::optional<QString> dataAccessVersion() const override { return accessVersion; }
    std::optional<int> askNumber(QWidget* parent, const QString& text, const QString& caption, int,
                                 int, int) override {
        boxes.append({ShownBox::Question, text, caption, MessageIcon::Question});
        shown(parent);
        return next(numbers, "number");
    }
    QVariant setting(const QString& key, const QVariant& fallback) const override {
        return kept.value(key, fallback);
    }
    void setSetting(const QString& key, const QVariant& value) override { kept.insert(key, value); }

    qsizetype questionCount() const {
        return std::count_if(boxes.begin(), boxes.end(),
                             [](const ShownBox& b) { return b.kind == ShownBox::Question; });
    }
    qsizetype messageCount() const { return boxes.size() - questionCount(); }

private:
    void shown(QWidget* parent) const {
        if (whileShown)
            whileShown(parent);
    }
    // The scripted answer to a question, or `unscripted` (and a failure) when none is left.
    template <typename Answer>
    static Answer nextAnswer(std::deque<Answer>& queue, Answer unscripted, const QString& text) {
        if (queue.empty()) {
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return unscripted;
        }
        const Answer answer = queue.front();
        queue.pop_front();
        return answer;
    }
    template <typename Value>
    static std::optional<Value> next(std::deque<std::optional<Value>>& queue, const char* which) {
        if (queue.empty()) {
            ADD_FAILURE() << "unscripted " << which << " dialog";
            return std::nullopt;
        }
        const std::optional<Value> answer = queue.front();
        queue.pop_front();
        return answer;
    }
};
