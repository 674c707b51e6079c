// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/controls.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QValidator>
#include <QWidget>

using namespace Qt::StringLiterals;

QWidget* newPanel(QWidget* parent, const QString& name, const QRect& geometry, bool shown) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    panel->setGeometry(geometry);
    if (!shown)
        panel->hide();
    return panel;
}

QFont windowFont(qreal pointSize, bool bold) {
    QFont font(QString::fromUtf16(kWindowFontFamily));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QLabel* newLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QComboBox* newFieldChoice(QWidget* parent, const QString& name, const QRect& geometry,
                          const QStringList& fields, const QString& prompt) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    wheelPicksOnlyWhenFocused(box);
    box->addItems(fields);
    box->setEditText(prompt);
    return box;
}

QLineEdit* newTextBox(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setMaxLength(kUnlimitedLength);
    box->setAcceptDrops(false);
    return box;
}

namespace {

// The text with each line break (CR LF, CR, LF, and Unicode's other breaks) made one space.
QString onOneLine(QString text) {
    text.replace(u"\r\n"_s, u" "_s);
    for (const char16_t brk : {u'\r', u'\n', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        text.replace(QChar(brk), u' ');
    return text;
}

// A box's validator may change what it is given before the box takes it: the one place every
// way into a box (typing, pasting, dropping, the program's own setText) passes.
class OneLine final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& cursor) const override {
        const QString before = input.left(cursor);
        const QString flat = onOneLine(before);
        input = flat + onOneLine(input.mid(cursor));
        cursor = int(flat.size());
        return Acceptable;
    }
};

} // namespace

void keepBoxesOnOneLine(QWidget* top) {
    auto* oneLine = new OneLine(top);
    for (QLineEdit* box : top->findChildren<QLineEdit*>()) {
        if (!box->validator())
            box->setValidator(oneLine);
    }
}

namespace {

// A dotted white frame inside the button: the window's text colour, seen on its maroon and on
// the red-orange of the pill buttons.
void drawFocusSign(QWidget* button) {
    QPainter painter(button);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(button->rect().adjusted(2, 2, -3, -3));
}

class PictureButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        if (hasFocus())
            drawFocusSign(this);
    }
};

} // namespace

QToolButton* newPictureButton(QWidget* parent, const QString& name) {
    auto* button = new PictureButton(parent);
    button->setObjectName(name);
    return button;
}

void clickFromKeyboard(QAbstractButton* button) {
    if (!button->isVisible() || !button->isEnabled())
        return;
    button->setFocus(Qt::ShortcutFocusReason);
    button->click();
}

QAction* addViewKeys(QWidget* view, const QList<QKeySequence>& keys) {
    auto* action = new QAction(view);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(action);
    return action;
}

void takeFocusWhenClicked(QWidget* button) {
    button->setFocusPolicy(Qt::ClickFocus);
}

namespace {

// An ignored wheel event that a filter has taken goes on to the parents, up to the scrolling
// view.
class WheelToParent final : public QObject {
public:
    explicit WheelToParent(QComboBox* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || m_box->hasFocus())
            return false;
        event->ignore();
        return true;
    }

private:
    QComboBox* m_box;
};

} // namespace

void wheelPicksOnlyWhenFocused(QComboBox* box) {
    // Not the wheel focus: the wheel alone never puts the focus in the box.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelToParent(box));
}

namespace {

class PillButton final : public QPushButton {
public:
    PillButton(const QString& caption, const QString& picture, QWidget* parent)
        : QPushButton(caption, parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_picture.render(&painter, QRectF(rect()));
        painter.setPen(Qt::white);
        painter.setFont(font());
        const QRect area = rect().adjusted(2, isDown() ? 2 : 0, -2, isDown() ? 2 : 0);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
        painter.end();
        if (hasFocus())
            drawFocusSign(this);
    }

private:
    QSvgRenderer m_picture;
};

} // namespace

QPushButton* newPillButton(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& geometry, qreal pointSize) {
    auto* button = new PillButton(caption, u":/%1.BackgroundImage"_s.arg(name), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(windowFont(pointSize, true));
    takeFocusWhenClicked(button);
    return button;
}
