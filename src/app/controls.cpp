#include "app/controls.h"

#include <QFont>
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
