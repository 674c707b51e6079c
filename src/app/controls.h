#pragma once

// Small makers for the controls the views are built from, so that each builder reads as the
// list of its controls: name, place and size, shown or hidden as built.

#include <QRect>
#include <QString>

class QFont;
class QWidget;

// A plain panel that paints the window's background, so a view covers what lies behind it.
QWidget* newPanel(QWidget* parent, const QString& name, const QRect& geometry, bool shown);

// The window's font family at another size and weight.
QFont windowFont(qreal pointSize, bool bold);

inline constexpr auto kWindowFontFamily = u"Microsoft Sans Serif";
