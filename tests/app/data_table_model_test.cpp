// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "records/data_table_model.h"
#include "test_catalogs.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DataTableModel, ShowsTheBoundTableWithUnsetCellsEmpty) {
    catalog::DataSet set = catalogWithTitles({u"Alien"_s, u"Brazil"_s});
    set.table(catalog::kBooks).setText(1, catalog::BookStar, u""_s); // set, but empty
    DataTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.bind(&set, u"books"_s); // names are looked up as table names are

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 23);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"DVD"_s);
    EXPECT_EQ(model.headerData(22, Qt::Horizontal).toString(), u"Cover Picture"_s);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"Brazil"_s);
    EXPECT_EQ(model.data(model.index(0, catalog::BookStar)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, catalog::BookStar)).toString(), QString());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));

    model.bind(&set, u"No such table"_s);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    model.unbind();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataTableModel, EditsGoIntoTheBoundSetOnly) {
    catalog::DataSet live = catalogWithTitles({u"Alien"_s, u"Brazil"_s});
    catalog::DataSet snapshot = live; // shares rows until one side writes
    DataTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    model.bind(&snapshot, u"Books"_s);
    EXPECT_TRUE(model.setData(model.index(0, catalog::BookYear), u"1979"_s));
    EXPECT_EQ(snapshot.table(catalog::kBooks).text(0, catalog::BookYear), u"1979"_s);
    EXPECT_FALSE(live.table(catalog::kBooks).row(0).isSet(catalog::BookYear));

    model.bind(&live, u"Books"_s);
    EXPECT_TRUE(model.setData(model.index(1, catalog::BookTitle), u"Brazil (1985)"_s));
    EXPECT_EQ(live.table(catalog::kBooks).text(1, catalog::BookTitle), u"Brazil (1985)"_s);
    EXPECT_EQ(snapshot.table(catalog::kBooks).text(1, catalog::BookTitle), u"Brazil"_s);

    // An editor closed empty on an unset cell leaves it unset; a typed text sets it, and the
    // model tells of that edit and of no other.
    QSignalSpy edited(&model, &DataTableModel::tableRowChanged);
    EXPECT_FALSE(model.setData(model.index(0, catalog::BookGenre), QString()));
    EXPECT_FALSE(live.table(catalog::kBooks).row(0).isSet(catalog::BookGenre));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(model.setData(model.index(0, catalog::BookGenre), u"Horror"_s));
    EXPECT_FALSE(model.setData(model.index(0, catalog::BookGenre), u"Horror"_s));
    EXPECT_EQ(edited.count(), 1);
}

TEST(DataTableModel, ReadingNeverDetachesASharedSet) {
    catalog::DataSet live = catalogWithTitles({u"Alien"_s});
    const catalog::DataSet snapshot = live;
    DataTableModel model;
    model.bind(&live, u"Books"_s);
    (void)model.data(model.index(0, 0));
    (void)model.rowCount();
    // Still one shared buffer: the row's text is the very same storage.
    EXPECT_EQ(std::as_const(live).table(0).rows().constData(),
              snapshot.table(0).rows().constData());
}
