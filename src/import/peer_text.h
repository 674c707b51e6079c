// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A text file's bytes as text: the encoding the user names, or the one the bytes show.

#include <QByteArray>
#include <QString>

namespace peer {

struct DecodedText {
    QString text;     // without a byte-order mark
    QString encoding; // what was used: "UTF-8", "UTF-16LE", "UTF-16BE", "Windows-1252" or the
                      // name given
};

// Decodes `bytes` with `encoding` (a name iconv knows), or when it is empty: UTF-16 after its
// byte-order mark, UTF-8 with or without its mark, and Windows-1252 for bytes that are not
// UTF-8 (what spreadsheets on Windows write). Throws ImportError, naming `path`, for an
// encoding nobody knows and for bytes that are not text: a NUL or another control character
// than tab, line breaks and form feed, which no text file holds and every binary file does.
DecodedText decodeText(const QByteArray& bytes, const QString& encoding, const QString& path);

// Whether `bytes` are UTF-8 throughout.
bool isUtf8(QByteArrayView bytes);

} // namespace peer
