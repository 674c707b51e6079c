// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_builder.h"

#include "catalog/dataset_xml.h"
#include "report_test_catalog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace reports;
using namespace reports_test;
using namespace Qt::StringLiterals;

namespace {

// Each row's cells joined by '|', unset cells shown as "<unset>".
QStringList cells(const DataTable& table) {
    QStringList out;
    for (const DataRow& row : table.rows()) {
        QStringList line;
        for (qsizetype c = 0; c < table.columnCount(); ++c)
            line.append(row.isSet(c) ? row.text(c) : u"<unset>"_s);
        out.append(line.join(u'|'));
    }
    return out;
}

DataSet build(const DataSet& catalog, const QStringList& fields,
              const std::optional<ReportFilter>& filter = std::nullopt) {
    return buildReport(catalog, fields, filter, collation());
}

} // namespace

TEST(ReportBuilder, ColumnsInChosenOrderRowsInBooksOrderWithDefaultNames) {
    const DataSet report =
        build(sampleCatalog(), {u"Year Published"_s, u"DVD"_s, u"Store"_s, u"Director"_s});
    EXPECT_EQ(report.name(), u"NewDataSet"_s);
    ASSERT_EQ(report.tableCount(), 1);
    const DataTable& table = report.table(0);
    EXPECT_EQ(table.name(), u"Table1"_s);
    EXPECT_EQ(table.columnNames(),
              QStringList({u"Year Published"_s, u"DVD"_s, u"Store"_s, u"Director"_s}));
    // "Year Published" shows "Year Released"; an empty record cell is an empty, set text.
    EXPECT_EQ(cells(table),
              QStringList({u"1999|alien|mall|"_s, u"1979|Alien|Mall|"_s,
                           u" 1999|Heat|Corner Shop|"_s, u"1999|Zorro|Corner Shop|"_s}));
}

TEST(ReportBuilder, NothingChosenGivesOneEmptyRowPerRecord) {
    const DataSet report = build(sampleCatalog(), {});
    EXPECT_EQ(report.table(0).columnCount(), 0);
    EXPECT_EQ(report.table(0).rowCount(), 4);
}

TEST(ReportBuilder, RatingLookUpsMatchEqualKeysUnderTheCultureOnlyElseASingleSpace) {
    const DataSet report =
        build(sampleCatalog(), {u"Store Rating"_s, u"DVD"_s, u"DVD Rating"_s, u"Store"_s});
    // "alien" and "mall" differ in case from the side tables' "Alien" and "Mall": no rating.
    EXPECT_EQ(cells(report.table(0)),
              QStringList({u" |alien| |mall"_s, u"4 stars|Alien|5|Mall"_s,
                           u" |Heat| |Corner Shop"_s, u" |Zorro|3|Corner Shop"_s}));
}

// A side table out of order (say, edited by hand) gets the walk that stops at the first key
// not sorting before the wanted one, never a halving that would find rows the walk misses.
TEST(ReportBuilder, UnsortedSideTableGivesTheWalksAnswer) {
    DataSet catalog = sampleCatalog();
    DataTable& ratings = catalog.table(kRating);
    ratings.insertRow(0, rowFromTexts(ratings, {u"Zulu"_s, u""_s, u"1"_s}));
    ratings.appendRow(rowFromTexts(ratings, {u"Heat"_s, u""_s, u"2"_s}));
    // Rating now reads Zulu, Alien, Zorro, Heat: every walk stops on "Zulu".
    const DataSet report = build(catalog, {u"DVD"_s, u"DVD Rating"_s});
    EXPECT_EQ(cells(report.table(0)),
              QStringList({u"alien| "_s, u"Alien| "_s, u"Heat| "_s, u"Zorro| "_s}));

    // The same rows in order find every rating.
    ratings.removeRow(0);
    ratings.insertRow(1, ratings.row(2));
    ratings.removeRow(3);
    const DataSet sorted = build(catalog, {u"DVD"_s, u"DVD Rating"_s});
    EXPECT_EQ(cells(sorted.table(0)),
              QStringList({u"alien| "_s, u"Alien|5"_s, u"Heat|2"_s, u"Zorro|3"_s}));
}

TEST(ReportBuilder, FailuresGiveTheOneMessage) {
    struct Case {
        const char* what;
        QStringList fields;
        std::optional<ReportFilter> filter;
    };
    const QList<Case> cases = {
        {"filter field still Select", {u"DVD"_s}, ReportFilter{u"Select"_s, u"x"_s}},
        {"filter field naming no column", {u"DVD"_s}, ReportFilter{u"Colour"_s, u""_s}},
        {"DVD Rating without DVD", {u"Store"_s, u"DVD Rating"_s}, std::nullopt},
        {"Store Rating without Store", {u"DVD"_s, u"Store Rating"_s}, std::nullopt},
        {"a field chosen twice", {u"DVD"_s, u"DVD"_s}, std::nullopt},
    };
    for (const Case& c : cases) {
        try {
            build(sampleCatalog(), c.fields, c.filter);
            ADD_FAILURE() << c.what << ": built";
        } catch (const ReportError& error) {
            EXPECT_STREQ(error.what(), "No Report could be generated.") << c.what;
        }
    }
}

TEST(ReportBuilder, WhatFailsWithRecordsOrSideRowsBuildsWithout) {
    // No records: the filter and the rating look-ups never run, the columns stand.
    DataSet empty = newCatalog();
    empty.table(kRating).appendRow(rowFromTexts(empty.table(kRating), {u"A"_s, u""_s, u"1"_s}));
    const DataSet report =
        build(empty, {u"Studio"_s, u"DVD Rating"_s}, ReportFilter{u"Select"_s, u""_s});
    EXPECT_EQ(report.table(0).columnNames(), QStringList({u"Studio"_s, u"DVD Rating"_s}));
    EXPECT_EQ(report.table(0).rowCount(), 0);

    // An empty Store table gives every row a single space, with or without "Store".
    DataSet noStores = sampleCatalog();
    noStores.table(kStore).clearRows();
    EXPECT_EQ(cells(build(noStores, {u"Store Rating"_s}).table(0)),
              QStringList({u" "_s, u" "_s, u" "_s, u" "_s}));
}

TEST(ReportBuilder, FilterComparesTrimmedUpperCasedTextsExactly) {
    struct Case {
        QString field, value;
        QStringList titles;
    };
    const QList<Case> cases = {
        {u"Genre"_s, u"drama"_s, {u"alien"_s, u"Alien"_s}}, // case and spaces around
        {u"Genre"_s, u"  DRAMA "_s, {u"alien"_s, u"Alien"_s}},
        {u"Genre"_s, u"dra"_s, {}},         // a beginning is not enough
        {u"Genre"_s, u"drama  noir"_s, {}}, // nor a space inside
        {u"Genre"_s, u"drama noir"_s, {u"Heat"_s}},
        {u" genre "_s, u"western"_s, {u"Zorro"_s}},                  // field trimmed, any case
        {u"Year"_s, u"1999"_s, {u"alien"_s, u"Heat"_s, u"Zorro"_s}}, // "Year" is "Year Released"
        {u"Year Released"_s, u"1979"_s, {u"Alien"_s}},
        {u"ID"_s, u""_s, {}},
    };
    for (const Case& c : cases) {
        const DataSet report = build(sampleCatalog(), {u"DVD"_s}, ReportFilter{c.field, c.value});
        EXPECT_EQ(cells(report.table(0)), c.titles)
            << c.field.toStdString() << '=' << c.value.toStdString();
    }
}

TEST(ReportBuilder, FieldsOutsideTheListAreRefusedByName) {
    try {
        build(sampleCatalog(), {u"DVD"_s, u"Year Released"_s});
        ADD_FAILURE() << "built";
    } catch (const UnknownFieldError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"\"Year Released\""_s))
            << error.what();
    }
}

TEST(ReportBuilder, SavedReportReadsBackWithItsNamesColumnsAndRows) {
    const DataSet report = build(sampleCatalog(), {u"Purchase Date"_s, u"DVD"_s, u"DVD Rating"_s});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.xml"_s);
    writeDataSetXml(report, path);
    EXPECT_EQ(readDataSetXml(path), report);
}

TEST(ReportBuilder, OfferedFieldListsAreTheDesignersItems) {
    // Every offered field builds on a real catalog, and every filter item names a column.
    EXPECT_NO_THROW(build(sampleCatalog(), availableFields()));
    for (const QString& field : filterFields())
        EXPECT_GE(fieldColumn(sampleCatalog().table(kBooks), field), 0) << field.toStdString();
}
