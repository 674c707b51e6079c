// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "catalog/data_set.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace catalog;
using test_support::columnTexts;
using namespace Qt::StringLiterals;

namespace {

DataTable tableWithRows(const QStringList& firstCells) {
    DataTable table(u"T"_s);
    table.addColumn(u"A"_s);
    table.addColumn(u"B"_s);
    for (const QString& cell : firstCells) {
        DataRow row = table.newRow();
        row.setText(0, cell);
        table.appendRow(row);
    }
    return table;
}

} // namespace

TEST(DataRow, UnsetDiffersFromEmptyAndReadsAsEmptyText) {
    DataRow row(3);
    EXPECT_FALSE(row.isSet(0));
    EXPECT_EQ(row.text(0), u""_s);
    EXPECT_EQ(row.value(0), std::nullopt);

    row.setText(0, u"");
    EXPECT_TRUE(row.isSet(0));
    EXPECT_EQ(row.value(0), std::optional<QString>(u""_s));

    row.unset(0);
    EXPECT_FALSE(row.isSet(0));
}

TEST(DataRow, CellsKeepTheirOwnTextsWhateverOrderTheyAreWrittenIn) {
    DataRow row(4);
    row.setText(2, u"third");
    row.setText(0, u"first");
    row.setText(3, u"");
    row.setText(2, u"3rd, longer than before");
    row.setText(0, u"1");
    row.setText(1, u"two\nlines \U0001F600");
    row.unset(3);
    EXPECT_EQ(row.text(0), u"1"_s);
    EXPECT_EQ(row.text(1), u"two\nlines \U0001F600"_s);
    EXPECT_EQ(row.text(2), u"3rd, longer than before"_s);
    EXPECT_FALSE(row.isSet(3));
    // A column added after the row was made reads as unset.
    EXPECT_FALSE(row.isSet(7));
    EXPECT_EQ(row.text(7), u""_s);
    row.setText(5, u"late");
    EXPECT_EQ(row.text(5), u"late"_s);
    EXPECT_FALSE(row.isSet(4));
}

TEST(DataSet, NamesDefaultLikeTheComponent) {
    DataSet set;
    EXPECT_EQ(set.name(), u"NewDataSet"_s);
    set.addTable(DataTable());
    set.addTable(u"Table3"_s);
    set.addTable(DataTable());
    set.addTable(DataTable());
    QStringList names;
    for (const DataTable& t : set.tables())
        names.append(t.name());
    EXPECT_EQ(names, (QStringList{u"Table1"_s, u"Table3"_s, u"Table2"_s, u"Table4"_s}));
    EXPECT_THROW(set.addTable(u"Table1"_s), LookupError);
}

TEST(DataSet, LookUpExactFirstThenTheOneCaseInsensitiveMatch) {
    DataSet catalog = newCatalog();
    EXPECT_EQ(&catalog.table(u"books"), &catalog.table(0));
    const DataTable& loans = catalog.table(u"Loaned to");
    EXPECT_EQ(loans.column(u"LOaned Date"), LoanDate);
    EXPECT_THROW(catalog.table(u"Bookz"), LookupError);
    EXPECT_THROW(static_cast<void>(loans.column(u"Loaned")), LookupError);

    DataTable twins(u"T"_s);
    twins.addColumn(u"Id"_s);
    twins.addColumn(u"ID"_s);
    EXPECT_EQ(twins.column(u"ID"), 1);
    EXPECT_EQ(twins.findColumn(u"id"), -1); // two case-insensitive matches: none is taken
    EXPECT_THROW(twins.addColumn(u"ID"_s), LookupError);
}

TEST(DataTable, InsertAppendAndDeleteMoveRowsAtOnce) {
    DataTable table = tableWithRows({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
    table.removeRow(2);
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.text(2, 0), u"4"_s);

    DataRow first = table.newRow();
    first.setText(0, u"first");
    table.insertRow(0, first);
    DataRow last = table.newRow();
    last.setText(0, u"last");
    table.insertRow(table.rowCount(), last);
    EXPECT_EQ(columnTexts(table),
              (QStringList{u"first"_s, u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"last"_s}));

    EXPECT_THROW(table.insertRow(table.rowCount() + 1, table.newRow()), LookupError);
    EXPECT_THROW(table.removeRow(-1), LookupError);
    EXPECT_THROW(static_cast<void>(table.row(table.rowCount())), LookupError);
}

TEST(DataSet, CopyIsIndependentOfTheOriginal) {
    DataSet live = newCatalog();
    DataRow original = live.table(u"Books").newRow();
    original.setText(BookTitle, u"Original");
    live.table(u"Books").appendRow(original);
    const DataSet snapshot = live;

    DataRow added = live.table(u"Books").newRow();
    added.setText(BookTitle, u"Added later");
    live.table(u"Books").appendRow(added);
    live.table(u"Books").setText(0, BookTitle, u"Changed");

    EXPECT_EQ(snapshot.table(u"Books").rowCount(), 1);
    EXPECT_EQ(snapshot.table(u"Books").text(0, BookTitle), u"Original"_s);
    EXPECT_EQ(live.table(u"Books").rowCount(), 2);
}

TEST(Catalog, FreshCatalogHasFiveEmptyTablesInOrder) {
    const DataSet catalog = newCatalog();
    EXPECT_EQ(catalog.name(), u"Catalog of Books"_s);
    ASSERT_EQ(catalog.tableCount(), 5);
    const QList<std::pair<QString, qsizetype>> expected = {{u"Books"_s, 23},
                                                           {u"Publishers"_s, 6},
                                                           {u"Rating"_s, 3},
                                                           {u"Store"_s, 3},
                                                           {u"Loaned to"_s, 8}};
    for (qsizetype t = 0; t < 5; ++t) {
        EXPECT_EQ(catalog.table(t).name(), expected[t].first);
        EXPECT_EQ(catalog.table(t).columnCount(), expected[t].second);
        EXPECT_EQ(catalog.table(t).rowCount(), 0);
    }
    const DataTable& books = catalog.table(0);
    EXPECT_EQ(books.columnName(0), u"DVD"_s);
    EXPECT_EQ(books.columnName(BookYear), u"Year Released"_s);
    EXPECT_EQ(books.columnName(BookId), u"ID"_s);
    EXPECT_EQ(books.columnName(BookCoverPicture), u"Cover Picture"_s);
    EXPECT_EQ(catalog.table(4).columnName(LoanReturned), u"Returned"_s);
}

// Rows live in shared chunks of about a thousand: inserting, removing and writing across
// chunk boundaries, on a table and on copies of it, gives what a plain list gives.
TEST(DataTable, LongTablesBehaveAsAPlainListThroughCopiesAndEdits) {
    DataTable table(u"T"_s);
    table.addColumn(u"A"_s);
    QStringList model;
    std::mt19937 random(7);
    auto rowOf = [&](const QString& text) {
        DataRow row = table.newRow();
        row.setText(0, text);
        return row;
    };
    for (int i = 0; i < 3000; ++i) {
        table.appendRow(rowOf(QString::number(i)));
        model.append(QString::number(i));
    }
    QList<std::pair<DataTable, QStringList>> snapshots;
    for (int step = 0; step < 4000; ++step) {
        const auto at = qsizetype(random() % std::uint32_t(model.size() + 1));
        const QString text = u"s"_s + QString::number(step);
        switch (random() % 4) {
        case 0:
        case 1:
            table.insertRow(at, rowOf(text));
            model.insert(at, text);
            break;
        case 2:
            if (at < model.size()) {
                table.removeRow(at);
                model.remove(at);
            }
            break;
        default:
            if (at < model.size()) {
                table.setText(at, 0, text);
                model[at] = text;
            }
        }
        if (step % 1000 == 0)
            snapshots.append({table, model});
    }
    EXPECT_EQ(columnTexts(table), model);
    EXPECT_EQ(table.rowCount(), model.size());
    for (qsizetype i = 0; i < model.size(); i += 97)
        EXPECT_EQ(table.text(i, 0), model[i]);
    for (const auto& [copy, expected] : snapshots)
        EXPECT_EQ(columnTexts(copy), expected);
    // The column scan finds the same rows as a walk.
    const qsizetype found =
        table.findInColumn(0, 100, [](QStringView text) { return text.startsWith(u's'); });
    const auto walked = std::find_if(model.cbegin() + 100, model.cend(),
                                     [](const QString& text) { return text.startsWith(u's'); });
    EXPECT_EQ(found, walked == model.cend() ? -1 : walked - model.cbegin());
    EXPECT_EQ(table.findInColumn(0, 0, [](QStringView) { return false; }), -1);
}

// A search keeps what it learnt of a column's texts with the rows: whatever is written,
// inserted or removed between searches, on the table or on copies sharing its rows, it finds
// what a walk of the cells finds. The texts share lengths, as years do, and include unset
// cells, rows narrower than the column, and texts too long for the kept length.
TEST(DataTable, SearchesFindWhatAWalkFindsThroughEditsAndCopies) {
    using Cell = std::optional<QString>;
    const QString longText(70000, u'a');
    const QString otherLongText = QString(69999, u'a') + u'b';
    // Common texts fill the table; the rare ones, which searches mostly stop at, are written
    // between searches.
    const QList<Cell> common = {std::nullopt, u""_s, u"1990"_s, u"x"_s};
    const QList<Cell> rare = {u"1991"_s, u"1992"_s, longText, otherLongText};
    const QList<QString> wanted = {u""_s,  u"1990"_s, u"1991"_s, u"1992"_s,    u"1993"_s,
                                   u"x"_s, u"y"_s,    longText,  otherLongText};

    DataTable table(u"T"_s);
    table.addColumn(u"A"_s);
    table.addColumn(u"B"_s);
    QList<Cell> model; // column B; a narrow row reads as unset
    std::mt19937 random(11);
    auto pick = [&](qsizetype n) {
        return qsizetype(random() % std::uint32_t(n));
    };
    auto rowOf = [&](const Cell& cell) {
        if (!cell && pick(4) == 0)
            return DataRow(1);
        DataRow row = table.newRow();
        row.setText(0, u"row"_s);
        row.setValue(1, cell);
        return row;
    };
    auto walk = [](const QList<Cell>& column, qsizetype from, qsizetype to, const QString& text) {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, column.size()); ++i) {
            if (column[i].value_or(QString()) == text)
                return i;
        }
        return qsizetype(-1);
    };
    for (int i = 0; i < 3000; ++i) {
        model.append(common[pick(common.size())]);
        table.appendRow(rowOf(model.last()));
        // A row added at the end after a search is found by the next one.
        if (i == 10) {
            ASSERT_EQ(table.findTextInColumn(1, 0, table.rowCount(), u"1992"), -1);
            model.append(u"1992"_s);
            table.appendRow(rowOf(model.last()));
            ASSERT_EQ(table.findTextInColumn(1, 0, table.rowCount(), u"1992"), 11);
        }
    }

    QList<std::pair<DataTable, QList<Cell>>> snapshots;
    for (int step = 0; step < 3000; ++step) {
        const qsizetype at = pick(model.size());
        const QList<Cell>& cells = pick(4) == 0 ? rare : common;
        const Cell cell = cells[pick(cells.size())];
        // Later steps only write cells in place, so that what searches kept lives longer.
        switch (step < 1500 ? pick(6) : 2) {
        case 0: {
            const qsizetype before = pick(model.size() + 1); // the end too
            table.insertRow(before, rowOf(cell));
            model.insert(before, cell);
            break;
        }
        case 1:
            table.removeRow(at);
            model.remove(at);
            break;
        case 2:
            table.row(at).setValue(1, cell);
            model[at] = cell;
            break;
        case 3:
            if (pick(20) == 0)
                snapshots.append({table, model});
            break;
        case 4:
            if (pick(10) == 0)
                table.prepareTextSearch(1);
            break;
        default:
            break;
        }
        const QString& text = wanted[pick(wanted.size())];
        const qsizetype from = pick(model.size() + 2) - 1;
        const qsizetype to = pick(4) == 0 ? model.size() + 5 : pick(model.size() + 1);
        ASSERT_EQ(table.findTextInColumn(1, from, to, text), walk(model, from, to, text))
            << "step " << step << ", from " << from << " to " << to;
    }
    snapshots.append({table, model});
    for (const auto& [copy, expected] : snapshots) {
        for (const QString& text : wanted) {
            for (const qsizetype from : {qsizetype(0), expected.size() / 2}) {
                EXPECT_EQ(copy.findTextInColumn(1, from, copy.rowCount(), text),
                          walk(expected, from, expected.size(), text));
            }
        }
    }
    // A column past every row's cells reads as "" throughout.
    EXPECT_EQ(table.findTextInColumn(5, 7, table.rowCount(), u""), 7);
    EXPECT_EQ(table.findTextInColumn(5, 7, table.rowCount(), u"x"), -1);
}

// A row holds only the cells it has: set cells far apart in a wide row, and rows that grow
// past the columns they were made for, read back exactly.
TEST(DataRow, SparseAndWideRowsKeepEveryCell) {
    DataRow row(20000);
    EXPECT_EQ(row.cellCount(), 20000);
    row.setText(19999, u"last");
    row.setText(3, u"");
    row.setText(7000, u"middle");
    EXPECT_EQ(row.text(19999), u"last"_s);
    EXPECT_EQ(row.text(7000), u"middle"_s);
    EXPECT_TRUE(row.isSet(3));
    EXPECT_FALSE(row.isSet(4));
    EXPECT_FALSE(row.isSet(19998));
    row.setText(20005, u"beyond");
    EXPECT_EQ(row.cellCount(), 20006);
    EXPECT_EQ(row.text(20005), u"beyond"_s);
    row.unset(7000);
    EXPECT_FALSE(row.isSet(7000));
    EXPECT_EQ(row.text(19999), u"last"_s);

    // Built from cells given out of order, as a file may hold them.
    RowBuilder builder;
    for (int pass = 0; pass < 2; ++pass) {
        builder.start(5);
        builder.beginCell(4);
        builder.append(u"four");
        builder.endCell();
        builder.beginCell(1);
        builder.append(u"o");
        builder.append(u"ne");
        builder.endCell();
        const DataRow built = builder.finish();
        DataRow expected(5);
        expected.setText(4, u"four");
        expected.setText(1, u"one");
        EXPECT_EQ(built, expected);
        EXPECT_FALSE(built.isSet(0));
    }
}

// The rows a builder makes are cut from shared slabs: they outlive the builder, the rows cut
// beside them and the copies of their table, whatever order those go in.
TEST(RowBuilder, RowsOutliveTheirBuilderAndTheRowsBesideThem) {
    DataTable table(u"T"_s);
    table.addColumn(u"A"_s);
    table.addColumn(u"B"_s);
    const QString huge(70000, u'h'); // too long for a slab
    const auto textOf = [&](int i) {
        return i == 5000 ? huge : QString(i % 50 + 1, QChar(u'a' + i % 26));
    };
    {
        RowBuilder builder;
        const auto cell = [&](qsizetype column, const QString& text) {
            builder.beginCell(column);
            builder.append(text);
            builder.endCell();
        };
        for (int i = 0; i < 20000; ++i) {
            builder.start(2);
            if (i % 2 == 0) { // every other row given out of column order
                cell(1, textOf(i));
                cell(0, QString::number(i));
            } else {
                cell(0, QString::number(i));
                cell(1, textOf(i));
            }
            table.appendRow(builder.finish());
        }
    }
    const DataTable whole = table;
    for (qsizetype i = table.rowCount() - 1; i >= 0; --i) {
        if (i % 997 != 0 && i != 5000)
            table.removeRow(i);
    }
    DataTable kept = table;
    kept.setText(0, 1, u"written");
    table = DataTable();
    ASSERT_EQ(kept.rowCount(), 22);
    for (qsizetype r = 0; r < kept.rowCount(); ++r) {
        const int i = kept.text(r, 0).toInt();
        EXPECT_EQ(kept.text(r, 1), r == 0 ? u"written"_s : textOf(i));
        EXPECT_EQ(whole.text(i, 1), textOf(i));
    }
    for (int i = 0; i < 20000; i += 13)
        EXPECT_EQ(whole.text(i, 0), QString::number(i));
}

// Cells read from a file are decoded from UTF-8 straight into the row, plain ASCII by whole
// words: every length around the word sizes, with a wider character at every place, must
// read as Qt's own decoding does, also when the cell already holds text.
TEST(RowBuilder, DecodesUtf8OfEveryLengthAsQtDoes) {
    const QString wide[] = {u""_s, u"é"_s, u"€"_s, QString::fromUcs4(U"\U0001F600", 1)};
    RowBuilder builder;
    for (const QString& odd : wide) {
        for (int length = 0; length <= 40; ++length) {
            for (int at = 0; at <= length; at += odd.isEmpty() ? length + 1 : 1) {
                QString text;
                for (int i = 0; i < length; ++i)
                    text += QChar(u'a' + (i * 7 + length) % 26);
                text.insert(at, odd);
                const QByteArray utf8 = text.toUtf8();
                builder.start(2);
                builder.beginCell(0);
                builder.appendUtf8(utf8.constData(), utf8.size());
                builder.endCell();
                builder.beginCell(1);
                builder.append(u"x");
                builder.appendUtf8(utf8.constData(), utf8.size());
                builder.endCell();
                const DataRow row = builder.finish();
                ASSERT_EQ(row.text(0), text) << length << ' ' << at;
                ASSERT_EQ(row.text(1), u'x' + text) << length << ' ' << at;
            }
        }
    }
}

namespace {

// Every way of reading a row gives the same as for `want`, past its last column too.
void expectSameCells(const DataRow& got, const DataRow& want) {
    EXPECT_EQ(got.cellCount(), want.cellCount());
    for (qsizetype c = -1; c < want.cellCount() + 3; ++c) {
        EXPECT_EQ(got.isSet(c), want.isSet(c)) << c;
        EXPECT_EQ(got.view(c), want.view(c)) << c;
        EXPECT_EQ(got.nextSetCell(c), want.nextSetCell(c)) << c;
    }
    EXPECT_TRUE(got == want);
    EXPECT_TRUE(want == got);
}

DataRow rowOf(qsizetype width, const QList<std::pair<qsizetype, QString>>& cells) {
    DataRow row(width);
    for (const auto& [column, text] : cells)
        row.setText(column, text);
    return row;
}

} // namespace

// A row that borrows another's cells reads, compares and is written exactly as an ordinary
// row with the same cells, and neither row sees a later write to the other.
TEST(RowBuilder, BorrowingRowsReadAsRowsWithTheSameCells) {
    // Columns 0, 1, 2, 4 and 5 read source columns 2, 0, 5 (mostly unset), 9 (past every
    // source row) and 3; 3 and 7 are the row's own, 6 is unset; the row is 8 wide, past the
    // map's 6 columns.
    const BorrowedCells borrowed({2, 0, 5, -1, 9, 3});
    const qsizetype width = 8;
    const QList<qsizetype> ownColumns = {3, 7};
    const auto own = [](qsizetype c, int i) {
        return c == 7 ? u""_s : QString::number(i);
    };

    DataTable source(u"Books"_s);
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s})
        source.addColumn(name);
    // Dense rows, a sparse one, one with a long text and an empty one.
    source.appendRow(rowOf(6, {{0, u"zero"_s}, {1, u"one"_s}, {2, u"two"_s}, {3, u"three"_s}}));
    source.appendRow(rowOf(6, {{2, u"\U0001F600 two"_s}, {3, u""_s}, {5, u"five"_s}}));
    source.appendRow(rowOf(40, {{0, u"0"_s}, {39, u"last"_s}}));
    source.appendRow(rowOf(6, {{2, QString(5000, u'x')}}));
    source.appendRow(DataRow(6));

    QList<DataRow> rows;
    QList<DataRow> expected;
    QList<DataRow> plain; // cut from the same slabs, leaving them at odd places
    {
        RowBuilder builder;
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype r = 0; r < source.rowCount(); ++r) {
                const DataRow& record = source.row(r);
                builder.start(1);
                builder.beginCell(0);
                builder.append(u"abc");
                builder.endCell();
                plain.append(builder.finish());
                builder.start(width);
                // Out of column order on the second pass.
                for (qsizetype k = 0; k < ownColumns.size(); ++k) {
                    const qsizetype c = ownColumns[pass == 0 ? k : ownColumns.size() - 1 - k];
                    builder.beginCell(c);
                    builder.append(own(c, int(r)));
                    builder.endCell();
                }
                rows.append(builder.finishBorrowing(record, borrowed));
                expected.append(rowOf(width, {{0, record.text(2)},
                                              {1, record.text(0)},
                                              {2, record.text(5)},
                                              {3, own(3, int(r))},
                                              {4, u""_s},
                                              {5, record.text(3)},
                                              {7, u""_s}}));
            }
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameCells(rows[i], expected[i]);
    }
    DataRow differing = expected[0];
    differing.setText(4, u"other"_s);
    EXPECT_FALSE(rows[0] == differing);

    // A write to the lending row leaves the borrowing row as it was, and the reverse.
    source.setText(0, 2, u"rewritten"_s);
    source.row(1).unset(0);
    expectSameCells(rows[0], expected[0]);
    expectSameCells(rows[1], expected[1]);
    const DataRow kept = rows[0];
    for (DataRow* row : {&rows[0], &expected[0]}) {
        row->setText(0, u"written");
        row->unset(4);
        row->setText(3, u"own");
        row->setText(9, u"wider");
    }
    expectSameCells(rows[0], expected[0]);
    EXPECT_EQ(source.text(0, 2), u"rewritten"_s);
    EXPECT_EQ(source.text(0, 0), u"zero"_s);
    EXPECT_EQ(kept.text(0), u"two"_s);

    // A row may lend cells it borrows itself, a map may be wider than the row, and all
    // outlive the table they came from.
    RowBuilder builder;
    builder.start(1);
    const BorrowedCells again({0, 0});
    const DataRow twice = builder.finishBorrowing(rows[1], again);
    // A cell given in a lent column is read instead of the lent one.
    builder.start(2);
    builder.beginCell(1);
    builder.append(u"mine");
    builder.endCell();
    const DataRow overridden = builder.finishBorrowing(rows[1], again);
    source = DataTable();
    rows.remove(0, 5);
    expectSameCells(twice, rowOf(1, {{0, u"\U0001F600 two"_s}}));
    expectSameCells(overridden, rowOf(2, {{0, u"\U0001F600 two"_s}, {1, u"mine"_s}}));
    expectSameCells(rows[3], expected[8]);
    for (const DataRow& row : std::as_const(plain))
        expectSameCells(row, rowOf(1, {{0, u"abc"_s}}));
}
