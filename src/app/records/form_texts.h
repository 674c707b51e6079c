// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review box holds several lines. A text box of several lines keeps its own line ends,
// so the text it was given is kept beside it and handed back while the user has not changed
// it: a review with Windows line ends or other separators is stored back exactly as read.

#include <QString>

class QPlainTextEdit;

void setReviewText(QPlainTextEdit* box, const QString& text);
QString reviewText(const QPlainTextEdit* box);
