// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makers shared by the entry form's builders.

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A button drawn on the red-orange pill kept under "<name>.BackgroundImage", not a tab stop.
QPushButton* newPillButton(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& geometry, qreal pointSize);
