// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything the main window asks of the desktop: message boxes, file dialogs, opening a
// document with its associated program, the clock and the report folder. The program uses
// QtDesktop; tests install a scripted fake so that no handler ever waits on a modal dialog.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

class QWidget;

// What a file dialog is opened with. The filter is a list of "label|pattern" pairs joined
// by "|", as in "Reelkeeper (*.dvd)|*.dvd|All Files(*.*)|*.*"; the first pair is preselected.
// fileName is what the dialog remembers between uses and opens with.
struct FileDialogSettings {
    QString filter;
    QString defaultExtension;
    QString title;
    QString fileName;
};

enum class MessageIcon { None, Information, Question, Warning };

// The answer a question gives to Enter: the one that keeps the user's data. A question whose
// Yes discards or overwrites something has No.
enum class SafeAnswer { Yes, No };

// Who shows what is opened: the program associated with its type, or a web browser (for a
// page that a text editor, the associated program of HTML on some systems, would show raw).
enum class OpenWith { AssociatedProgram, Browser };

// What the user is told when nothing could show what was opened; no text tells nothing.
struct OpenFailure {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Warning;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // A modal box with the buttons Yes and No and the Question icon; true means Yes. Enter
    // gives `safe`; Escape and the frame's close button give no answer at all.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption,
                          SafeAnswer safe) = 0;
    // A question whose Yes keeps the user's data, as "save the changes first?" does.
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) {
        return askYesNo(parent, text, caption, SafeAnswer::Yes);
    }
    // A modal question with its own buttons, named left to right; the index of the one chosen.
    // Enter chooses `defaultButton`; Escape and the close button choose `cancelButton`.
    virtual int askChoice(QWidget* parent, const QString& text, const QString& caption,
                          const QStringList& buttons, int defaultButton, int cancelButton) = 0;
    // A modal box with the button OK.
    virtual void showMessage(QWidget* parent, const QString& text, const QString& caption,
                             MessageIcon icon) = 0;
    // The confirmed full path, or nothing when the user cancels.
    virtual std::optional<QString> openFileName(QWidget* parent,
                                                const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent,
                                                const FileDialogSettings& settings) = 0;
    // Starts the program that shows a file or web address and returns at once. If the desktop
    // then reports that nothing could show it, `failure` is shown over `parent`, later,
    // from the event loop, and only while `parent` still exists.
    virtual void openWithAssociatedProgram(QWidget* parent, const QUrl& url, OpenWith with,
                                           const OpenFailure& failure) = 0;
    virtual QDateTime now() const = 0;
    // The folder where reports are written: the user's local application-data folder, else
    // the root of the working directory's drive.
    virtual QString reportFolder() const = 0;
    // The version of the system's data-access components the old import relied on, where
    // the system records one; this platform has none.
    virtual std::optional<QString> dataAccessVersion() const = 0;
    // A whole number typed in a small modal box, from `minimum` to `maximum`, starting at
    // `value`; nothing when the user cancels.
    virtual std::optional<int> askNumber(QWidget* parent, const QString& text,
                                         const QString& caption, int value, int minimum,
                                         int maximum) = 0;
    // What the user chose once and keeps from run to run (the default loan period), by key;
    // `fallback` when it was never chosen.
    virtual QVariant setting(const QString& key, const QVariant& fallback) const = 0;
    virtual void setSetting(const QString& key, const QVariant& value) = 0;
};

// The name filters a Qt file dialog takes for a "label|pattern|..." filter. A label that
// already shows its patterns in brackets is kept as it is.
QStringList qtNameFilters(const QString& filter);
// The patterns of the filter's pairs, in order ("*.dvd", "*.XML", ...).
QStringList filterPatterns(const QString& filter);
// The extension a name typed without one gets: that of the chosen pattern ("*.dvd" gives
// "dvd"); a wildcard pattern gives the default extension instead.
QString extensionForPattern(const QString& chosenPattern, const QString& defaultExtension);

class QFileDialog;
// Sets up a save dialog: title, filter, name to start from, and the extension of the chosen
// filter added to a name typed without one. The dialog asks before replacing a file under
// the completed name while it is still open, with No as the default; No goes back to it.
void setUpSaveDialog(QFileDialog& dialog, const FileDialogSettings& settings);

class QtDesktop final : public Desktop {
public:
    using Desktop::askYesNo;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption,
                  SafeAnswer safe) override;
    int askChoice(QWidget* parent, const QString& text, const QString& caption,
                  const QStringList& buttons, int defaultButton, int cancelButton) override;
    void showMessage(QWidget* parent, const QString& text, const QString& caption,
                     MessageIcon icon) override;
    std::optional<QString> openFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override;
    std::optional<QString> saveFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override;
    void openWithAssociatedProgram(QWidget* parent, const QUrl& url, OpenWith with,
                                   const OpenFailure& failure) override;
    QDateTime now() const override;
    QString reportFolder() const override;
    std::optional<QString> dataAccessVersion() const override { return std::nullopt; }
    std::optional<int> askNumber(QWidget* parent, const QString& text, const QString& caption,
                                 int value, int minimum, int maximum) override;
    QVariant setting(const QString& key, const QVariant& fallback) const override;
    void setSetting(const QString& key, const QVariant& value) override;
};
