// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Comma-separated values as spreadsheets and other cataloguers write them: RFC 4180 with any
// delimiter, fields quoted with doubled quotes inside and line breaks kept, lines ending in LF,
// CR LF or CR. A quote inside an unquoted field is an ordinary character, as spreadsheets read
// it (12" single). Blank lines are no records.

#include "import/peer_source.h"

namespace peer {

// The delimiters tried when none is given, in the order a tie is decided.
inline constexpr QStringView kCsvDelimiters = u",;\t|";

// The delimiter that splits the first records of `text` into the same number of fields, more
// than one, the most of them; a comma when none does.
QChar detectCsvDelimiter(QStringView text);

struct CsvRecords {
    QList<QStringList> records;
    QList<qsizetype> lines; // the line each record begins on
};

// Splits `text` into records. A quoted field that is never closed is refused with an
// ImportError naming `path` and the line the field began on.
CsvRecords parseCsv(QStringView text, QChar delimiter, const QString& path);

// The records as a source table: the first names the columns when `header` is set (an empty
// name becomes "Column N"), else the columns are numbered from 1. Shorter records are filled
// with empty texts; a record longer than the header adds numbered columns.
SourceTable csvTable(CsvRecords records, bool header);

} // namespace peer
