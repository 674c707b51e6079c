// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/data_table_model.h"
#include "app/reports/report_table_model.h"
#include "catalog/catalog_schema.h"
#include "test_catalogs.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The two ways the window configures the model: the collection grid (the books table by
// name, unset cells blank, rows edited, row changes reported) and the report viewer (the
// first table, unset cells marked, no row changes reported).
struct Configuration {
    const char* name;
    // Builds the model of this configuration; the report viewer entry builds a ReportTableModel.
    std::function<std::unique_ptr<DataTableModel>()> make;
    // Binds the model to a set, or unbinds it when given nullptr.
    std::function<void(DataTableModel&, catalog::DataSet*)> bind;
    // What the display role shows for a cell that was never set; empty text means such a cell
    // looks blank and gets no foreground colour.
    QString unsetText;
    // Whether tableRowAboutToChange and tableRowChanged are emitted for edits.
    bool reportsRowChanges;
};

// Built once on first call and shared by every test; each test loops over both entries.
const QList<Configuration>& configurations() {
    static const QList<Configuration> all = {
        {"collection grid", [] { return std::make_unique<DataTableModel>(); },
         [](DataTableModel& model, catalog::DataSet* set) {
             // The lower-case name still finds the table that other tests bind as "Books".
             model.bind(set, u"books"_s, DataTableModel::RowEditing::On);
         },
         QString(), true},
        {"report viewer", [] { return std::make_unique<ReportTableModel>(); },
         [](DataTableModel& model, catalog::DataSet* set) {
             // The cast holds because this entry's make builds a ReportTableModel.
             static_cast<ReportTableModel&>(model).bind(set);
         },
         u"(null)"_s, false},
    };
    return all;
}

} // namespace

// Row 1 sets BookStar to empty text while row 0 leaves it unset, so the test tells an unset cell
// from an empty one.
TEST(DataTableModel, ShowsTheBoundTableAndItsUnsetCellsAsConfigured) {
    for (const Configuration& c : configurations()) {
        SCOPED_TRACE(c.name);
        catalog::DataSet set = catalogWithTitles({u"Alien"_s, u"Brazil"_s});
        set.table(catalog::kBooks).setText(1, catalog::BookStar, u""_s); // set, but empty
        const std::unique_ptr<DataTableModel> model = c.make();
        // Fatal reporting stops at the first inconsistency the tester sees in the model's answers
        // or signals while binding and unbinding.
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        c.bind(*model, &set);

        // Two books plus the new-row line: the line's vertical header is "*" and the book rows
        // have blank headers.
        ASSERT_EQ(model->rowCount(), 3); // and the line for a new row
        ASSERT_EQ(model->columnCount(), 23);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"DVD"_s);
        EXPECT_EQ(model->headerData(22, Qt::Horizontal).toString(), u"Cover Picture"_s);
        EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), QString());
        EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), u"*"_s);
        EXPECT_EQ(model->data(model->index(1, 0)).toString(), u"Brazil"_s);
        const QModelIndex unset = model->index(0, catalog::BookStar);
        const QModelIndex empty = model->index(1, catalog::BookStar);
        EXPECT_EQ(model->data(unset).toString(), c.unsetText);
        EXPECT_EQ(model->data(unset, Qt::EditRole).toString(), QString());
        EXPECT_EQ(model->data(unset, Qt::ForegroundRole).isValid(), !c.unsetText.isEmpty());
        EXPECT_EQ(model->data(empty).toString(), QString());
        EXPECT_FALSE(model->data(empty, Qt::ForegroundRole).isValid());
        EXPECT_EQ(model->data(model->index(2, 0)).toString(), QString());
        EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));

        // Binding nullptr leaves no rows and no columns.
        c.bind(*model, nullptr);
        EXPECT_EQ(model->rowCount(), 0);
        EXPECT_EQ(model->columnCount(), 0);
    }
    DataTableModel model;
    catalog::DataSet set = catalogWithTitles({u"Alien"_s});
    // An unknown table name binds nothing, giving zero rows rather than an error.
    model.bind(&set, u"No such table"_s);
    EXPECT_EQ(model.rowCount(), 0);
    model.bind(&set, u"Books"_s); // without row editing, no line for a new row
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.newRowLine(), -1);
    model.unbind();
    EXPECT_EQ(model.rowCount(), 0);
}

// Typing on the line for a new row appends a row holding the text, and a fresh line follows;
// an editor closed unchanged writes nothing; removing rows never takes the line away. Row
// changes are told of only where the configuration reports them.
TEST(DataTableModel, RowsAreAppendedEditedAndRemovedInTheTable) {
    for (const Configuration& c : configurations()) {
        SCOPED_TRACE(c.name);
        catalog::DataSet set = catalogWithTitles({u"Alien"_s});
        const std::unique_ptr<DataTableModel> model = c.make();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        c.bind(*model, &set);
        QSignalSpy aboutToChange(model.get(), &DataTableModel::tableRowAboutToChange);
        QSignalSpy changed(model.get(), &DataTableModel::tableRowChanged);
        QSignalSpy headers(model.get(), &QAbstractItemModel::headerDataChanged);
        const catalog::DataTable& books = std::as_const(set).table(catalog::kBooks);

        // Three writes that change nothing return false: empty text on the new-row line appends no
        // row, empty text into an unset cell leaves it unset, and the same title again writes
        // nothing.
        EXPECT_FALSE(model->setData(model->index(1, catalog::BookTitle), QString()));
        EXPECT_FALSE(model->setData(model->index(0, catalog::BookGenre), QString()));
        EXPECT_FALSE(model->setData(model->index(0, catalog::BookTitle), u"Alien"_s));
        EXPECT_EQ(books.rowCount(), 1);
        EXPECT_FALSE(books.row(0).isSet(catalog::BookGenre));

        // A year typed on the new-row line appends book row 1 with only the year set; the model
        // grows to 3 rows, the line moves to row 2, and headerData changes once as the "*" moves.
        EXPECT_TRUE(model->setData(model->index(1, catalog::BookYear), u"1985"_s));
        ASSERT_EQ(books.rowCount(), 2);
        EXPECT_EQ(books.text(1, catalog::BookYear), u"1985"_s);
        EXPECT_FALSE(books.row(1).isSet(catalog::BookTitle));
        EXPECT_EQ(model->rowCount(), 3);
        EXPECT_EQ(model->newRowLine(), 2);
        EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), QString());
        EXPECT_EQ(headers.count(), 1);
        EXPECT_TRUE(model->setData(model->index(0, catalog::BookGenre), u"Horror"_s));
        EXPECT_EQ(books.text(0, catalog::BookGenre), u"Horror"_s);

        // Expected order of rows told: 1 for the append, then 0 for the genre edit, the same for
        // both signals; the report viewer tells none.
        const QList<int> rows = c.reportsRowChanges ? QList<int>{1, 0} : QList<int>{};
        for (QSignalSpy* spy : {&aboutToChange, &changed}) {
            QList<int> told;
            for (const QList<QVariant>& signal : *spy)
                told.append(signal.at(0).toInt());
            EXPECT_EQ(told, rows);
        }

        // Rows 1 to 2 include the new-row line, so the whole removal is refused; removing row 0
        // alone leaves the appended 1985 row.
        EXPECT_FALSE(model->removeRows(1, 2)); // the line for a new row stays
        EXPECT_TRUE(model->removeRows(0, 1));
        ASSERT_EQ(books.rowCount(), 1);
        EXPECT_EQ(books.text(0, catalog::BookYear), u"1985"_s);
        EXPECT_EQ(model->rowCount(), 2);
    }
}

TEST(DataTableModel, EditsGoIntoTheBoundSetOnly) {
    catalog::DataSet live = catalogWithTitles({u"Alien"_s, u"Brazil"_s});
    // Writing through the model bound to the snapshot must reach only the snapshot, and then the
    // reverse for live.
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
}

// Everything a view asks of the model reads the set without copying it: neither the set's
// list of tables nor a table's rows detach from the snapshot that shares them.
TEST(DataTableModel, ReadingNeverDetachesASharedSet) {
    for (const Configuration& c : configurations()) {
        SCOPED_TRACE(c.name);
        catalog::DataSet live = catalogWithTitles({u"Alien"_s});
        const catalog::DataSet snapshot = live;
        const std::unique_ptr<DataTableModel> model = c.make();
        c.bind(*model, &live);
        // The rows read include the new-row line where the configuration has one.
        for (int row = 0; row < model->rowCount(); ++row) {
            (void)model->headerData(row, Qt::Vertical);
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                for (const int role : {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole})
                    (void)model->data(index, role);
                (void)model->flags(index);
                (void)model->headerData(column, Qt::Horizontal);
            }
        }
        (void)model->newRowLine();
        // Read through std::as_const so the comparison itself uses the const accessors; equal data
        // pointers show the tables and the rows of table 0 are still shared with the snapshot.
        EXPECT_EQ(std::as_const(live).tables().constData(), snapshot.tables().constData());
        EXPECT_EQ(std::as_const(live).table(0).rows().constData(),
                  snapshot.table(0).rows().constData());
    }
}
