// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/form_texts.h"

#include <QPlainTextEdit>
#include <QVariant>

namespace {
constexpr const char* kGivenText = "givenText";
constexpr const char* kShownText = "shownText";
} // namespace

// Both the text given and the box's own rendering of it are kept as properties. reviewText
// compares the box against that rendering to detect a user edit.
void setReviewText(QPlainTextEdit* box, const QString& text) {
    box->setPlainText(text);
    box->setProperty(kGivenText, text);
    box->setProperty(kShownText, box->toPlainText());
}

QString reviewText(const QPlainTextEdit* box) {
    const QString shown = box->toPlainText();
    // While the box still shows what it was given, the original text comes back with its own line
    // ends. Any edit returns the box's text instead.
    return shown == box->property(kShownText).toString() ? box->property(kGivenText).toString()
                                                         : shown;
}
