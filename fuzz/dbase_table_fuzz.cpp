// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the dBASE table reader. A table either fails with TableError or
// reads, and what reads has one text per field in every row.
//
// An input may carry a memo file after the marker "<<memo>>": the bytes before it are the
// table, the bytes after it the memo file beside it.

#include "import/dbase_table.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QLocale locale(u"en_US"_s);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    dbase::Companions companions;
    companions.memoName = u"fuzz.dbt"_s;
    QByteArray bytes = input;
    if (const qsizetype marker = input.indexOf("<<memo>>"); marker >= 0) {
        bytes = input.left(marker);
        companions.memo = input.mid(marker + 8);
    }
    try {
        const dbase::Table table = dbase::parseTable(bytes, u"fuzz.dbf"_s, locale, companions);
        for (const QStringList& row : table.rows) {
            if (row.size() != table.fields.size())
                std::abort();
        }
    } catch (const dbase::TableError&) {
    }
    return 0;
}
