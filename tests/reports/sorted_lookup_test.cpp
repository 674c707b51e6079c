// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/sorted_lookup.h"

#include "report_test_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace catalog;
using namespace reports;
using namespace reports_test;
using namespace Qt::StringLiterals;

namespace {

DataTable keyTable(const QStringList& keys) {
    DataTable table(u"Rating"_s);
    table.addColumn(u"DVD"_s);
    for (const QString& key : keys)
        table.appendRow(rowFromTexts(table, {key}));
    return table;
}

// The look-up as written down: walk while the row's key sorts before, match if equal.
qsizetype walk(const DataTable& table, const QString& key) {
    qsizetype i = 0;
    while (i < table.rowCount() && collation().less(table.text(i, 0), key))
        ++i;
    return i < table.rowCount() && collation().equal(table.text(i, 0), key) ? i : -1;
}

} // namespace

// Whatever order the keys come in, the answers are the walk's: sorted tables with repeated
// keys, and tables out of order, where the walk stops early.
TEST(SortedKeyLookup, AnswersAsTheWalkForKeysInAnyOrder) {
    const QList<QStringList> tables = {
        {u""_s, u"alien"_s, u"Alien"_s, u"Alien"_s, u"Heat"_s, u"Heat"_s, u"Zorro"_s},
        {u"Heat"_s, u"Alien"_s, u"Zorro"_s, u"alien"_s},
        {},
    };
    const QStringList keys = {u""_s,     u"alien"_s, u"Alien"_s, u"Aliens"_s, u"Heat"_s,
                              u"heat"_s, u"Zorro"_s, u"zzz"_s,   u"Aaa"_s,    u"H"_s};
    std::mt19937 random(7);
    for (const QStringList& keysOfTable : tables) {
        const DataTable table = keyTable(keysOfTable);
        for (int round = 0; round < 6; ++round) {
            // In order, in reverse, then shuffled with repeats.
            QStringList asked = keys;
            std::sort(asked.begin(), asked.end(),
                      [](const QString& a, const QString& b) { return collation().less(a, b); });
            if (round == 1)
                std::reverse(asked.begin(), asked.end());
            if (round > 1) {
                asked += asked;
                std::shuffle(asked.begin(), asked.end(), random);
            }
            SortedKeyLookup lookup(table, 0, collation());
            for (const QString& key : asked)
                EXPECT_EQ(lookup.find(key), walk(table, key))
                    << keysOfTable.join(u',').toStdString() << " / " << key.toStdString();
        }
    }
}
