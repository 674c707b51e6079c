// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A field's bytes in a record as the text the table's reader hands out.

#include "import/dbase_code_pages.h"
#include "import/dbase_memo.h"
#include "import/dbase_table.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace dbase {

struct FieldReader {
    const TextDecoder& page;
    const QLocale& locale;
    // The locale's short date format with the century, as catalog::shortDateText writes dates.
    const QString& dateFormat;
    const Companions& companions;
    const std::optional<MemoFile>& memos;
    const QString& source; // the table, for messages

    // The text of `field` whose bytes begin at `bytes`, in record `record` (from 0, for
    // messages). Throws TableError when a memo field's block is not there.
    QString fieldText(const char* bytes, const Field& field, int record) const;
    QString memoText(const char* bytes, const Field& field, int record) const;
};

} // namespace dbase
