// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tellico's own files (.tc) are zips holding the collection as tellico.xml, and the covers
// under images/ when there are any.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace peer {

// Whether `bytes` begin as a zip does.
bool looksLikeZip(QByteArrayView bytes);

// The bytes of the zip's tellico.xml. Members under images/ are passed over (a note says how
// many); any other member, a zip without tellico.xml, and a member that says or turns out to
// unpack to more than `maxBytes` (a zip bomb) are refused with an ImportError naming `path`,
// as is a damaged zip.
QByteArray tellicoZipMember(const QByteArray& zip, const QString& path, qint64 maxBytes,
                            QStringList& notes);

} // namespace peer
