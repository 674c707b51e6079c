// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/record_count.h"

#include "report_test_catalog.h"

#include <gtest/gtest.h>

using namespace catalog;
using namespace reports;
using namespace reports_test;
using namespace Qt::StringLiterals;

TEST(RecordCount, CountsTrimmedUpperCasedMatchesOrEveryRecord) {
    struct Case {
        QString field, value;
        qsizetype count;
    };
    const QList<Case> cases = {
        {u"Select"_s, u"anything"_s, 4}, // every record, the value ignored
        {u"All"_s, u""_s, 4},
        {u"Genre"_s, u" drama "_s, 2}, // " drama " and "DRAMA", not "Drama Noir"
        {u"genre"_s, u"DRAMA"_s, 2},   // a typed field finds its column in any case
        {u"Year"_s, u"1999"_s, 3},     // "Year Released", one of them " 1999"
        {u"Studio"_s, u""_s, 4},       // empty value: empty fields
        {u"Store"_s, u"mall"_s, 2},
        {u"ID"_s, u"1 "_s, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countRecords(sampleCatalog(), c.field, c.value, QLocale(u"en_US"_s)), c.count)
            << c.field.toStdString() << '=' << c.value.toStdString();
}

TEST(RecordCount, FieldNamingNoColumnIsAnErrorNamingIt) {
    // "all" and "select" in another case are not the two words; nor does a field get trimmed.
    for (const QString& field : {u"Colour"_s, u"all"_s, u"select"_s, u" Genre"_s}) {
        for (const DataSet& catalog : {sampleCatalog(), newCatalog()}) {
            try {
                countRecords(catalog, field, u""_s);
                ADD_FAILURE() << field.toStdString() << ": counted";
            } catch (const UnknownFieldError& error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u'"' + field + u'"'))
                    << error.what();
            }
        }
    }
}

TEST(RecordCount, EmptyCatalogCountsNothingAndTheMessageReads) {
    EXPECT_EQ(countRecords(newCatalog(), u"Genre"_s, u"Drama"_s), 0);
    EXPECT_EQ(countMessage(3), u"3 cds are in your library that match."_s);
    EXPECT_EQ(countMessage(0), u"0 cds are in your library that match."_s);
}
