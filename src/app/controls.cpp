#include "app/controls.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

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

QLineEdit* newTextBox(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setMaxLength(kUnlimitedLength);
    box->setAcceptDrops(false);
    return box;
}
