// Feeds arbitrary bytes to the dBASE table reader. A table either fails with TableError or
// reads, and what reads has one text per field in every row.

#include "import/dbase_table.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QLocale locale(u"en_US"_s);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const dbase::Table table = dbase::parseTable(bytes, u"fuzz.dbf"_s, locale);
        for (const QStringList& row : table.rows) {
            if (row.size() != table.fields.size())
                std::abort();
        }
    } catch (const dbase::TableError&) {
    }
    return 0;
}
