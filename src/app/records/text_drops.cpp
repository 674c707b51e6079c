// SPDX-License-Identifier: GPL-3.0-or-later
// Dropping text on a field replaces its whole text. The boxes' own dropping, which inserts at
// the caret, is switched off everywhere; the drop targets take their drops here instead.

#include "app/form1.h"
#include "app/records/form_texts.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

class TextDropFilter final : public QObject {
public:
    TextDropFilter(QWidget* receiver, QWidget* target, Form1* form)
        : QObject(receiver), m_target(target), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
            m_form->LNAME_DragEnter(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (move->mimeData()->hasText()) {
                move->setDropAction(Qt::CopyAction);
                move->accept();
            } else {
                move->ignore();
            }
            return true;
        }
        case QEvent::Drop:
            m_form->textBox_DragDrop(m_target, static_cast<QDropEvent*>(event));
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_target;
    Form1* m_form;
};

} // namespace

void Form1::acceptTextDrops(QWidget* target) {
    QWidget* receiver = target;
    if (auto* combo = qobject_cast<QComboBox*>(target))
        receiver = combo->lineEdit();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(target))
        receiver = lines->viewport();
    receiver->setAcceptDrops(true);
    receiver->installEventFilter(new TextDropFilter(receiver, target, this));
}

// Shared by every drop target of the window: plain text is taken as a copy, nothing else.
void Form1::LNAME_DragEnter(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void Form1::textBox_DragDrop(QWidget* target, QDropEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QString text = event->mimeData()->text();
    if (auto* box = qobject_cast<QLineEdit*>(target))
        box->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(target))
        combo->setEditText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(target))
        setReviewText(lines, text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
