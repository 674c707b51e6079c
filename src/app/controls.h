// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small makers for the controls the views are built from, so that each builder reads as the
// list of its controls: name, place and size, shown or hidden as built.

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <limits>

class QAbstractButton;
class QAction;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// A plain panel that paints the window's background, so a view covers what lies behind it.
QWidget* newPanel(QWidget* parent, const QString& name, const QRect& geometry, bool shown);

// A label with its text, name, place and size.
QLabel* newLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);

// An editable box for naming a field: the list offers `fields`, a typed name is taken as it
// is and never added to the list, and the box reads `prompt` until something is picked. The
// wheel picks only once the box has the focus.
QComboBox* newFieldChoice(QWidget* parent, const QString& name, const QRect& geometry,
                          const QStringList& fields, const QString& prompt);

// A button drawn on the red-orange pill kept under the resource ":/<name>.BackgroundImage",
// its caption over it in white; no tab stop, but it takes the focus when clicked.
QPushButton* newPillButton(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& geometry, qreal pointSize);

// A single-line text box. Values are free text of any length, so the box never cuts what it
// is given; it takes no drops unless its view makes it a drop target.
QLineEdit* newTextBox(QWidget* parent, const QString& name, const QRect& geometry);
inline constexpr int kUnlimitedLength = std::numeric_limits<int>::max();

// Every one-line box under `top` takes a line break given to it (pasted, dropped or set) as
// one space: such a box shows a break as a space, and stores and searches what it shows.
void keepBoxesOnOneLine(QWidget* top);

// A tool button showing a picture, which shows a focus sign while it has the keyboard focus.
QToolButton* newPictureButton(QWidget* parent, const QString& name);

// What a key for a button does: the button takes the focus, as a click gives it, so that the
// box left runs its leave handler (and a look-up) first; then the button is clicked. Nothing
// happens while the button is not on screen or is disabled.
void clickFromKeyboard(QAbstractButton* button);

// An action on `view` for `keys`, reached while the focus is anywhere in the view.
QAction* addViewKeys(QWidget* view, const QList<QKeySequence>& keys);

// A button that takes the keyboard focus when clicked, though it is no tab stop: the box that
// had the focus is left first, so its leave handler runs before the click's handler and an
// open cell editor commits before the command acts.
void takeFocusWhenClicked(QWidget* button);

// The wheel over a combo box without the focus scrolls what holds it instead of changing the
// box's value; once the user has put the focus in the box, the wheel picks as usual.
void wheelPicksOnlyWhenFocused(QComboBox* box);

// The window's font family at another size and weight.
QFont windowFont(qreal pointSize, bool bold);

inline constexpr auto kWindowFontFamily = u"Microsoft Sans Serif";
