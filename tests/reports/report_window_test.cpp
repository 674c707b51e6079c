// SPDX-License-Identifier: GPL-3.0-or-later
// The report area of the main window: the viewer with report files and PDF, the designer
// and the count box, driven through their handlers on a scripted desktop.

#include "form_fixture.h"

#include "app/reports/report_table_model.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"
#include "reports/report_builder.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <functional>

using test_support::columnTexts;
using namespace Qt::StringLiterals;

namespace {

// A report table of one column with the given cells; none is an unset cell.
catalog::DataSet reportOf(const QString& column, const QList<std::optional<QString>>& cells) {
    catalog::DataSet set;
    // addTable hands back a reference into the set, so the rows appended below end up in the
    // returned report. The table is left unnamed.
    catalog::DataTable& table = set.addTable(catalog::DataTable());
    table.addColumn(column);
    for (const auto& cell : cells) {
        catalog::DataRow row = table.newRow();
        // A nullopt cell is stored as it is, giving the unset cell the tests look for rather than
        // an empty text.
        row.setValue(0, cell);
        table.appendRow(row);
    }
    return set;
}

// The texts of a list widget's items, in display order.
QStringList itemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// The texts the viewer's grid shows in one column, top to bottom, without the empty line.
QStringList shownColumn(const Form1& form, int column) {
    const QAbstractItemModel* model = form.dataGrid2->model();
    QStringList texts;
    // The condition row + 1 < rowCount skips the model's last row, which is the empty line for a
    // new entry; a report of three rows gives four model rows and three texts.
    for (int row = 0; row + 1 < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

} // namespace

// Fixture built on the FormTest form and its scripted desktop. It adds a temporary folder for
// report files, and helpers that drive the viewer's load handler and the designer's add arrow.
class ReportWindowTest : public FormTest {
protected:
    QTemporaryDir dir;

    QString pathOf(const QString& name) const { return dir.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes, and so flushes, when it goes out of scope at the end of the helper.
        file.write(bytes);
    }

    void loadReport(const QString& path) {
        // Queues the name for the next open dialog on the scripted desktop, then calls the handler
        // that asks for it.
        desktop.openNames.push_back(path);
        form->button30_Click();
    }

    void chooseFields(const QStringList& fields) {
        for (const QString& field : fields) {
            // Each field must be listed exactly once among the available fields. Making it current
            // and calling the add handler moves it to the end of the chosen list.
            const auto found = form->listBox1->findItems(field, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << field.toStdString();
            form->listBox1->setCurrentItem(found.first());
            form->button12_Click();
        }
    }
};

TEST_F(ReportWindowTest, ShowingAReportFromAnyViewAndClosingBackToAnEmptyForm) {
    const QString file = pathOf(u"loans.xml"_s);
    catalog::writeDataSetXml(reportOf(u"Name"_s, {u"Ann"_s}), file);
    using Step = std::function<void(Form1&)>;
    const struct Row {
        const char* from;
        Step open;
    } starts[] = {
        {"collection view",
         [](Form1&) {
         }},
        {"entry view",
         [](Form1& f) {
             f.menuItem8_Click();
         }},
        {"report designer",
         [](Form1& f) {
             f.menuItem11_Click();
         }},
        {"edit mode",
         [](Form1& f) {
             f.button15_Click();
         }},
    };
    const struct Producer {
        const char* name;
        Step show;
    } producers[] = {
        {"Load Report",
         [&](Form1& f) {
             loadReport(file), (void)f;
         }},
        {"Loan Out Report",
         [](Form1& f) {
             f.menuItem25_Click();
         }},
        {"Loan History Report",
         [](Form1& f) {
             f.menuItem26_Click();
         }},
    };
    // Every start is paired with every producer, twelve runs in all, each on a form rebuilt by
    // SetUp so that no run inherits the last one's state.
    for (const Row& start : starts) {
        for (const Producer& producer : producers) {
            SetUp();
            addBooks({u"Alien"_s});
            start.open(*form);
            // The text typed into TITLE shows whether closing the report also clears the entry
            // form.
            form->TITLE->setText(u"typed"_s);
            producer.show(*form);
            const std::string where = std::string(producer.name) + " from " + start.from;
            // The viewer, panel18 inside panel10, fills a 1000 by 533 area. The grid sits below a
            // 40-pixel strip, so it is 533 - 40 = 493 high, and the 32 by 32 close button sits in
            // that strip at x 960.
            EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s})) << where;
            EXPECT_EQ(form->panel18->geometry(), QRect(0, 0, 1000, 533)) << where;
            EXPECT_EQ(form->dataGrid2->geometry(), QRect(0, 40, 1000, 493)) << where;
            EXPECT_EQ(form->button29->geometry(), QRect(960, 8, 32, 32)) << where;

            // Closing returns to panel8 with an empty title and the main button back to Add,
            // whichever view the form was in before.
            form->button29_Click();
            EXPECT_EQ(shownViews(), QStringList{u"panel8"_s}) << where;
            EXPECT_TRUE(form->TITLE->text().isEmpty()) << where;
            EXPECT_EQ(form->button1->text(), u"Add"_s) << where;
            // The designer is what the report area shows next time.
            EXPECT_TRUE(form->panel17->isVisibleTo(form->panel10)) << where;
        }
    }
}

TEST_F(ReportWindowTest, AFileThatCannotBeReadKeepsTheReportShown) {
    writeFile(u"not-xml.xml"_s, "this is not a report");
    writeFile(u"no-table.xml"_s, "<?xml version=\"1.0\"?><NewDataSet/>");
    form->showreport(reportOf(u"Name"_s, {u"Ann"_s, u"Bob"_s}));
    // A copy of the shown report, compared after each failed load.
    const catalog::DataSet before = form->rptds;
    // A missing file, a text that is not XML, and a data set with no table: each gives exactly one
    // message box naming the file, while the data, the grid and the view stay as they were.
    for (const QString& name : {u"missing.xml"_s, u"not-xml.xml"_s, u"no-table.xml"_s}) {
        desktop.boxes.clear();
        loadReport(pathOf(name));
        ASSERT_EQ(desktop.boxes.size(), 1) << name.toStdString();
        EXPECT_TRUE(desktop.boxes[0].text.contains(name)) << desktop.boxes[0].text.toStdString();
        EXPECT_EQ(form->rptds, before) << name.toStdString();
        EXPECT_EQ(shownColumn(*form, 0), (QStringList{u"Ann"_s, u"Bob"_s}));
        EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
    }

    // A cancelled dialog changes nothing and says nothing.
    desktop.boxes.clear();
    // A nullopt in the queue makes the open dialog return no name.
    desktop.openNames.push_back(std::nullopt);
    form->button30_Click();
    EXPECT_EQ(form->rptds, before);
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(ReportWindowTest, SavedReportsLoadBackWithTheirNamesAndUnsetCells) {
    // A loan whose disc is not in the catalog has no "Item".
    form->books.table(catalog::kLoanedTo)
        .appendRow(
            catalog::rowFromTexts(form->books.table(catalog::kLoanedTo),
                                  catalog::loanTexts(u"Ann"_s, u"1 Elm"_s, u"Town"_s, u"ST"_s,
                                                     u"1"_s, u"X9"_s, u"3/9/2024 2:30:00 PM"_s)));
    // menuItem26 builds the loan history report. The added loan's ID X9 matches no record, so
    // column 6 of its row is unset in the report that was built.
    form->menuItem26_Click();
    const catalog::DataSet built = form->rptds;
    ASSERT_FALSE(built.table(0).row(0).isSet(6));

    const QString file = pathOf(u"history.xml"_s);
    desktop.saveNames.push_back(file);
    // The save goes through one dialog with the settings checked below, shows no box, and leaves
    // changed false.
    form->button31_Click();
    ASSERT_EQ(desktop.dialogs.size(), 1);
    EXPECT_EQ(desktop.dialogs[0].settings.title, u"Save Report"_s);
    EXPECT_EQ(desktop.dialogs[0].settings.filter, u"Reports(*.xml)|*.xml"_s);
    EXPECT_EQ(desktop.dialogs[0].settings.defaultExtension, u"xml"_s);
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_FALSE(form->changed);

    form->showreport(reportOf(u"Other"_s, {u"x"_s}));
    loadReport(file);
    EXPECT_EQ(desktop.dialogs[1].settings.title, u"Open Reports"_s);
    // The open dialog's filter and extension use upper case, unlike the save dialog's.
    EXPECT_EQ(desktop.dialogs[1].settings.filter, u"Reports(*.XML)|*.xml"_s);
    EXPECT_EQ(desktop.dialogs[1].settings.defaultExtension, u"XML"_s);
    EXPECT_EQ(form->rptds.name(), u"NewDataSet"_s);
    EXPECT_EQ(form->rptds.table(0).name(), u"Table1"_s);
    EXPECT_EQ(form->rptds.table(0).columnNames(), built.table(0).columnNames());
    // The rows compare equal including the unset cell, so a save and a load keep unset apart from
    // empty.
    EXPECT_EQ(form->rptds.table(0).rows(), built.table(0).rows());
    // The grid displays an unset cell as "(null)" but gives an editor, through Qt::EditRole, an
    // empty text.
    EXPECT_EQ(form->dataGrid2->model()->index(0, 6).data().toString(), u"(null)"_s);
    EXPECT_EQ(form->dataGrid2->model()->index(0, 6).data(Qt::EditRole).toString(), QString());
}

TEST_F(ReportWindowTest, AFileOfSeveralTablesShowsTheFirstAndSavesThemAll) {
    catalog::DataSet catalogFile = catalogWithTitles({u"Alien"_s, u"Brazil"_s});
    catalog::writeDataSetXml(catalogFile, pathOf(u"catalog.dvd"_s));
    loadReport(pathOf(u"catalog.dvd"_s));
    // A catalog file is a readable data set as well. The viewer shows its first table, with every
    // books column, in the stored order.
    EXPECT_EQ(form->dataGrid2->model()->columnCount(), catalog::BooksColumnCount);
    EXPECT_EQ(shownColumn(*form, 0), (QStringList{u"Alien"_s, u"Brazil"_s}));

    desktop.saveNames.push_back(pathOf(u"again.xml"_s));
    form->button31_Click();
    const catalog::DataSet saved = catalog::readDataSetXml(pathOf(u"again.xml"_s));
    // The save writes every table of the loaded set, five for a catalog, and not only the one
    // shown.
    EXPECT_EQ(saved.tableCount(), 5);
    EXPECT_EQ(saved.tables(), catalogFile.tables());
}

TEST_F(ReportWindowTest, SortingByAHeadingOrdersTheDisplayOnly) {
    form->showreport(reportOf(u"DVD"_s, {u"brazil"_s, u"Alien"_s, u"Casablanca"_s}));
    QHeaderView* header = form->dataGrid2->horizontalHeader();
    // A click five pixels into the first heading sorts by that column. The order ignores case, so
    // "brazil" falls between "Alien" and "Casablanca", and a second click reverses it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(shownColumn(*form, 0), (QStringList{u"Alien"_s, u"brazil"_s, u"Casablanca"_s}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(shownColumn(*form, 0), (QStringList{u"Casablanca"_s, u"brazil"_s, u"Alien"_s}));
    // The empty line for a new row stays last whichever way the display is sorted.
    QAbstractItemModel* grid = form->dataGrid2->model();
    // Row 3, one past the three report rows, is the new-row line; its vertical heading is "*".
    EXPECT_EQ(grid->headerData(3, Qt::Vertical).toString(), u"*"_s);

    // Edits through the sorted display reach the right rows of the table.
    grid->setData(grid->index(0, 0), u"Casablanca!"_s);
    // Model row 0 of the sorted display is Casablanca, which the table holds third, and the edit
    // lands on that third row. Setting the empty line, model row 3, appends Dune as a fourth table
    // row.
    grid->setData(grid->index(3, 0), u"Dune"_s); // the empty line appends
    EXPECT_EQ(columnTexts(form->rptds.table(0)),
              (QStringList{u"brazil"_s, u"Alien"_s, u"Casablanca!"_s, u"Dune"_s}));
    // Four table rows plus a new empty line.
    EXPECT_EQ(grid->rowCount(), 5);

    const QString file = pathOf(u"sorted.xml"_s);
    desktop.saveNames.push_back(file);
    form->button31_Click();
    // The saved file keeps the table's own order, not the sorted display's.
    EXPECT_EQ(columnTexts(catalog::readDataSetXml(file).table(0)),
              columnTexts(form->rptds.table(0)));

    // A new report is shown in its own order again.
    form->showreport(reportOf(u"DVD"_s, {u"b"_s, u"a"_s}));
    // Showing a new report drops the earlier sort.
    EXPECT_EQ(shownColumn(*form, 0), (QStringList{u"b"_s, u"a"_s}));
}

TEST_F(ReportWindowTest, GridRowsAreAppendedAndDeletedInTheTable) {
    form->showreport(reportOf(u"DVD"_s, {u"a"_s, u"b"_s, u"c"_s}));
    // The tester checks every model change made below and stops the test at the first broken model
    // rule.
    QAbstractItemModelTester tester(form->reportModel,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModel* grid = form->dataGrid2->model();
    // Typing nothing on the empty line adds no row.
    EXPECT_FALSE(grid->setData(grid->index(3, 0), QString()));
    // setData with an empty text on the empty line returns false, and the table keeps three rows.
    EXPECT_EQ(form->rptds.table(0).rowCount(), 3);

    form->dataGrid2->setFocus();
    // Rows 0 and 2 are selected and "b" between them is not, so Delete removes "a" and "c" from
    // the table.
    form->dataGrid2->selectRow(0);
    form->dataGrid2->selectionModel()->select(grid->index(2, 0), QItemSelectionModel::Select |
                                                                     QItemSelectionModel::Rows);
    QTest::keyClick(form->dataGrid2, Qt::Key_Delete);
    EXPECT_EQ(columnTexts(form->rptds.table(0)), QStringList{u"b"_s});
    // The empty line itself is never removed.
    EXPECT_FALSE(form->reportModel->removeRows(1, 1));
    // One table row plus the empty line remain, since removeRows on row 1, the empty line, was
    // refused.
    EXPECT_EQ(grid->rowCount(), 2);
}

// An editor opened and closed on an unset cell leaves it unset, so the saved report still
// omits it; typing a text sets it.
TEST_F(ReportWindowTest, AnUnsetCellStaysUnsetUnlessATextIsTyped) {
    // Key clicks go to the focused widget, so the window must be active before any typing.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->showreport(reportOf(u"DVD"_s, {std::nullopt, std::nullopt}));
    QTableView* grid = form->dataGrid2;
    grid->setFocus();
    for (const int row : {0, 1}) {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        // Row 0 opens an editor and types nothing. Row 1 types "Heat" one key at a time to
        // whichever widget has the focus, so the first key opens the editor and the rest reach it.
        if (row == 0) // the editor opens on the cell's (empty) text; F2 is the window's Edit DVD
            grid->edit(grid->currentIndex());
        else
            for (const QChar key : u"Heat"_s) // each key to whatever has the focus
                QTest::keyClicks(QApplication::focusWidget(), QString(key));
        // Either way, a line editor inside the grid must hold the focus before Return is sent to
        // it.
        ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << row;
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << row;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the editor commits once the key is handled
    }
    const catalog::DataTable& shown = std::as_const(form->rptds).table(0);
    // Committing the untouched empty text leaves row 0 unset, while row 1 holds the typed text.
    EXPECT_FALSE(shown.row(0).isSet(0));
    EXPECT_EQ(shown.row(1).value(0), std::optional<QString>(u"Heat"_s));
}

TEST_F(ReportWindowTest, DesignerListsMoveFieldsAndKeepTheirState) {
    // A freshly opened designer offers every available field, with the filter field on Select and
    // the filter controls hidden.
    form->menuItem11_Click();
    EXPECT_EQ(itemsOf(form->listBox1), reports::availableFields());
    EXPECT_EQ(form->filterfield->currentText(), u"Select"_s);
    EXPECT_FALSE(form->filter->isVisibleTo(form->panel17));

    // Arrows with nothing selected do nothing.
    form->listBox1->clearSelection();
    form->button12_Click();
    form->button13_Click();
    EXPECT_TRUE(form->listBox2->count() == 0);

    // Fields are chosen in the order they are picked, not in list order.
    chooseFields({u"Studio"_s, u"DVD"_s, u"Case"_s});
    EXPECT_EQ(itemsOf(form->listBox2), (QStringList{u"Studio"_s, u"DVD"_s, u"Case"_s}));
    EXPECT_TRUE(form->listBox1->selectedItems().isEmpty());
    // Removing the third chosen field puts it back among the available ones; choosing it again
    // appends it at the end, which restores the same order.
    form->listBox2->setCurrentRow(2);
    form->button13_Click();
    EXPECT_EQ(itemsOf(form->listBox1).first(), u"Case"_s); // back at its alphabetical place
    EXPECT_TRUE(form->listBox2->selectedItems().isEmpty());
    chooseFields({u"Case"_s});
    EXPECT_EQ(itemsOf(form->listBox2), (QStringList{u"Studio"_s, u"DVD"_s, u"Case"_s}));

    // Checking usefilter shows the filter controls.
    form->usefilter->setChecked(true);
    EXPECT_TRUE(form->filter->isVisibleTo(form->panel17));
    form->filterfield->setEditText(u"Genre"_s);
    form->filtertarget->setText(u"drama"_s);
    // button18 leaves the designer for panel8. Reopening the designer shows the chosen fields and
    // the filter settings unchanged.
    form->button18_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    form->menuItem11_Click();
    EXPECT_EQ(itemsOf(form->listBox2), (QStringList{u"Studio"_s, u"DVD"_s, u"Case"_s}));
    EXPECT_TRUE(form->usefilter->isChecked());
    EXPECT_EQ(form->filterfield->currentText(), u"Genre"_s);
    EXPECT_EQ(form->filtertarget->text(), u"drama"_s);
    form->usefilter->setChecked(false);
    EXPECT_FALSE(form->filter->isVisibleTo(form->panel17));
    // Unchecking hides the filter but keeps the typed target.
    EXPECT_EQ(form->filtertarget->text(), u"drama"_s);
}

TEST_F(ReportWindowTest, DesignerReportsInTheChosenOrderWithTheFilter) {
    catalog::DataTable& books = form->books.table(catalog::kBooks);
    for (const auto& [title, genre] : {std::pair{u"Alien"_s, u"Horror"_s},
                                       {u"Brazil"_s, u" drama "_s},
                                       {u"Casablanca"_s, u"DRAMA"_s}}) {
        catalog::DataRow row = books.newRow();
        row.setText(catalog::BookTitle, title);
        row.setText(catalog::BookGenre, genre);
        books.appendRow(row);
    }
    form->menuItem11_Click();
    chooseFields({u"Genre"_s, u"DVD"_s});
    form->usefilter->setChecked(true);
    // The filter field is trimmed and matched in any case, and the target is compared trimmed and
    // upper-cased. So Brazil (" drama ") and Casablanca ("DRAMA") pass, and Alien ("Horror") does
    // not.
    form->filterfield->setEditText(u"  genre "_s);
    form->filtertarget->setText(u"Drama"_s);
    // button14 builds the report and shows it in the viewer without any message.
    form->button14_Click();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
    EXPECT_EQ(form->rptds.table(0).columnNames(), (QStringList{u"Genre"_s, u"DVD"_s}));
    // Column 1 is DVD, the second field chosen.
    EXPECT_EQ(shownColumn(*form, 1), (QStringList{u"Brazil"_s, u"Casablanca"_s}));
}

TEST_F(ReportWindowTest, AFailedBuildSaysSoAndChangesNothing) {
    // Each case breaks one build rule: the filter is used while its field is still Select, or DVD
    // Rating is chosen without DVD.
    const struct Case {
        const char* name;
        QStringList fields;
        bool useFilter;
    } cases[] = {
        {"filter field still Select", {u"DVD"_s}, true},
        {"DVD Rating without DVD", {u"DVD Rating"_s}, false},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, with one record and a matching review, so the rating look-up
        // has something it could find.
        SetUp();
        desktop.boxes.clear();
        addBooks({u"Alien"_s});
        form->books.table(catalog::kRating)
            .appendRow(catalog::rowFromTexts(form->books.table(catalog::kRating),
                                             {u"Alien"_s, u"fine"_s, u"5"_s}));
        // The report already shown must survive the failed build.
        form->showreport(reportOf(u"Before"_s, {u"kept"_s}));
        form->menuItem11_Click();
        chooseFields(c.fields);
        form->usefilter->setChecked(c.useFilter);
        form->button14_Click();
        ASSERT_EQ(desktop.boxes.size(), 1) << c.name;
        EXPECT_EQ(desktop.boxes[0].text, u"No Report could be generated."_s);
        EXPECT_TRUE(desktop.boxes[0].caption.isEmpty());
        EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::None);
        // The box has no caption and no icon. The designer, panel17, stays shown with the chosen
        // fields, and both rptds and the grid still hold the earlier report.
        EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel17"_s})) << c.name;
        EXPECT_EQ(form->rptds, reportOf(u"Before"_s, {u"kept"_s})) << c.name;
        EXPECT_EQ(form->dataGrid2->model()->index(0, 0).data().toString(), u"kept"_s);
        EXPECT_EQ(itemsOf(form->listBox2), c.fields) << c.name;
    }
}

TEST_F(ReportWindowTest, CountTellsTheMatchesAndResets) {
    catalog::DataTable& books = form->books.table(catalog::kBooks);
    // Five records: three dramas that differ in case and spacing, one Horror, and one whose genre
    // is two spaces.
    for (const auto& [genre, year] : {std::pair{u"Drama"_s, u"1999"_s},
                                      {u" drama "_s, u"1999"_s},
                                      {u"DRAMA"_s, u"2001"_s},
                                      {u"Horror"_s, u"1999"_s},
                                      {u"  "_s, u"1980"_s}}) {
        catalog::DataRow row = books.newRow();
        row.setText(catalog::BookGenre, genre);
        row.setText(catalog::BookYear, year);
        books.appendRow(row);
    }
    // Select and All count every record. A value is trimmed, upper-cased and matched in full, so
    // "dram" finds none. "Year" means Year Released. An empty value matches only the two-space
    // genre, which trims to empty.
    const struct Case {
        QString field;
        QString value;
        int count;
    } cases[] = {
        {u"Select"_s, u"anything"_s, 5}, {u"All"_s, QString(), 5},   {u"Genre"_s, u" drama"_s, 3},
        {u"genre"_s, u"DRAMA"_s, 3},     {u"Genre"_s, u"dram"_s, 0}, {u"Year"_s, u"1999"_s, 3},
        {u"Genre"_s, QString(), 1},
    };
    for (const Case& c : cases) {
        desktop.boxes.clear();
        // menuItem13 opens the count box again for each case, since a successful count hides it.
        form->menuItem13_Click();
        form->countfield->setEditText(c.field);
        form->textBox1->setText(c.value);
        form->button20_Click();
        ASSERT_EQ(desktop.boxes.size(), 1);
        EXPECT_EQ(desktop.boxes[0].text,
                  QString::number(c.count) + u" cds are in your library that match."_s)
            << c.field.toStdString() << " = " << c.value.toStdString();
        EXPECT_TRUE(desktop.boxes[0].caption.isEmpty());
        EXPECT_FALSE(form->panel11->isVisibleTo(form->client));
        // After the message, the box is hidden and reset to Select with an empty value.
        EXPECT_EQ(form->countfield->currentText(), u"Select"_s);
        EXPECT_TRUE(form->textBox1->text().isEmpty());
    }
}

TEST_F(ReportWindowTest, CountingAnUnknownFieldNamesItAndCountsNothing) {
    addBooks({u"Alien"_s});
    // Rating is not a books column, and "all" in lower case is not the word All, so both are
    // unknown fields.
    for (const QString& field : {u"Rating"_s, u"all"_s}) {
        desktop.boxes.clear();
        form->menuItem13_Click();
        form->countfield->setEditText(field);
        form->textBox1->setText(u"x"_s);
        form->button20_Click();
        ASSERT_EQ(desktop.boxes.size(), 1);
        EXPECT_TRUE(desktop.boxes[0].text.contains(u'"' + field + u'"'))
            << desktop.boxes[0].text.toStdString();
        EXPECT_FALSE(desktop.boxes[0].text.contains(u"cds are in your library"_s));
        // The box stays open with what was typed, to be put right.
        EXPECT_TRUE(form->panel11->isVisibleTo(form->client));
        EXPECT_EQ(form->countfield->currentText(), field);
        EXPECT_EQ(form->textBox1->text(), u"x"_s);
    }
}

TEST_F(ReportWindowTest, PdfOfAnEmptyReportSaysSoAndWritesNothing) {
    form->MyPath2 = dir.path();
    form->menuItem25_Click(); // no loans: nine headings, no row
    // button28 makes the PDF. For a report with no rows it shows an information box captioned
    // "Report Generation Error", and it neither writes nor opens any file.
    form->button28_Click();
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text,
              u"You must have some cds entered before you can view reports"_s);
    EXPECT_EQ(desktop.boxes[0].caption, u"Report Generation Error"_s);
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Information);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
}

TEST_F(ReportWindowTest, PdfIsWrittenToTheReportFolderAndOpened) {
    form->MyPath2 = dir.path();
    // varnathreport1.pdf is already taken, so this report goes to varnathreport2.pdf.
    writeFile(u"varnathreport1.pdf"_s, "earlier");
    form->showreport(reportOf(u"DVD"_s, {u"Alien"_s}));
    form->button28_Click();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    const QString written = pathOf(u"varnathreport2.pdf"_s);
    // The written file is handed to the desktop to open, as a local-file URL.
    ASSERT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(written)});
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file begins with the PDF header.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));

    // A missing report folder is made, as a fresh account has none yet.
    form->MyPath2 = pathOf(u"fresh/share"_s);
    form->button28_Click();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(pathOf(u"fresh/share/varnathreport1.pdf"_s)));

    // One that cannot be made is named in the message, and nothing is opened.
    form->MyPath2 = pathOf(u"varnathreport1.pdf/below"_s);
    // This folder would have to sit below a regular file and so cannot be made. The message gives
    // the path with native separators.
    form->button28_Click();
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].text.contains(QDir::toNativeSeparators(form->MyPath2)))
        << desktop.boxes[0].text.toStdString();
    EXPECT_EQ(desktop.opened.size(), 2);

    // Written, but no program shows it: the message says where it went.
    desktop.boxes.clear();
    // With programStarts false the desktop fails to open the file. It is still written, as
    // varnathreport3.pdf because 1 and 2 exist, and the box gives its path.
    desktop.programStarts = false;
    form->MyPath2 = dir.path();
    form->button28_Click();
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].text.contains(pathOf(u"varnathreport3.pdf"_s)))
        << desktop.boxes[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pathOf(u"varnathreport3.pdf"_s)));
}
