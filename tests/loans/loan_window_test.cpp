// SPDX-License-Identifier: GPL-3.0-or-later
// The loan view and the loan commands on the main window, on a scripted desktop whose clock
// gives every loan and return its time.

#include "loan_test_catalog.h"
#include "user_input.h"

#include "app/loans/due_date_edit.h"
#include "app/records/data_table_model.h"
#include "loans/loan_records.h"
#include "loans/loan_terms.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kStillOut = catalog::kStillOut.toString();

} // namespace

class LoanWindowTest : public FormTest {
protected:
    // Records "Alien" (A1) and "Brazil" (B2), with `current` the grid's current row.
    void twoRecords(int current) {
        loans_test::addRecord(form->books, u"Alien"_s, u"A1"_s);
        loans_test::addRecord(form->books, u"Brazil"_s, u"B2"_s);
        makeCurrent(current);
    }
    void makeCurrent(int row) {
        form->bindGridToCatalog();
        form->dataGrid1->setCurrentIndex(form->dataGrid1->model()->index(row, 0));
    }
    void lend(const QString& name) {
        form->button10_Click();
        form->LNAME->setText(name);
        form->button8_Click();
    }
    const catalog::DataTable& loans() const {
        return std::as_const(form->books).table(catalog::kLoanedTo);
    }
    QStringList loanRow(qsizetype row) const {
        QStringList texts;
        for (qsizetype c = 0; c < catalog::LoanColumnCount; ++c)
            texts.append(loans().text(row, c));
        return texts;
    }
    // The one message box shown since the last call.
    ShownBox takeMessage() {
        EXPECT_EQ(desktop.boxes.size(), 1);
        const ShownBox box = desktop.boxes.value(0);
        desktop.boxes.clear();
        return box;
    }
};

TEST_F(LoanWindowTest, LoanOutAndDoneStoreTheTypedLoan) {
    twoRecords(1);
    form->button10_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel9"_s});
    EXPECT_EQ(form->label24->text(), u"B2"_s);
    EXPECT_EQ(form->LNAME->geometry(), QRect(64, 32, 100, 26));
    EXPECT_EQ(form->button8->text(), u"Done"_s);

    form->LNAME->setText(u"Ann"_s);
    form->LADD->setText(u"1 Elm Road"_s);
    form->LCIT->setText(u"Town"_s);
    form->LSTATE->setText(u"ST"_s);
    form->LZIP->setText(u"12345"_s);
    form->button8_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    ASSERT_EQ(loans().rowCount(), 1);
    const QString stamp = loans::loanTimeText(desktop.clock);
    EXPECT_TRUE(stamp.contains(u"2:30:00"_s)) << stamp.toStdString();
    EXPECT_TRUE(stamp.contains(u"2024"_s)) << stamp.toStdString();
    EXPECT_EQ(loanRow(0), (QStringList{u"Ann"_s, u"1 Elm Road"_s, u"Town"_s, u"ST"_s, u"12345"_s,
                                       u"B2"_s, stamp, kStillOut}));
    EXPECT_TRUE(form->changed);

    // The boxes are emptied, by Done and by Cancel, and a name typed next is stored as typed.
    form->changed = false;
    form->button10_Click();
    for (const QLineEdit* box : {form->LNAME, form->LADD, form->LCIT, form->LSTATE, form->LZIP})
        EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    form->LNAME->setText(form->LNAME->text() + u"Bob"_s);
    form->button9_Click(); // Cancel stores nothing
    EXPECT_EQ(loans().rowCount(), 1);
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(form->LNAME->text(), QString());
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    form->button10_Click();
    form->LNAME->setText(form->LNAME->text() + u"Bob"_s);
    form->button8_Click();
    EXPECT_EQ(loans().text(1, catalog::LoanName), u"Bob"_s);
}

// A loan is keyed by borrower and disc: a second disc to one name is a loan of its own, the
// same disc again to that name replaces its loan.
TEST_F(LoanWindowTest, LoansAreKeyedByNameAndDisc) {
    twoRecords(0);
    lend(u"Ann"_s);
    makeCurrent(1);
    lend(u"Ann"_s);
    ASSERT_EQ(loans().rowCount(), 2);
    EXPECT_EQ(QSet<QString>({loans().text(0, catalog::LoanId), loans().text(1, catalog::LoanId)}),
              QSet<QString>({u"A1"_s, u"B2"_s}));
    for (qsizetype row = 0; row < 2; ++row)
        EXPECT_EQ(loans().text(row, catalog::LoanReturned), kStillOut);

    // Disc B2 comes back, then goes to Ann again: her B2 loan is replaced, A1 stays out.
    form->button11_Click();
    desktop.clock = desktop.clock.addDays(2);
    lend(u"Ann"_s);
    ASSERT_EQ(loans().rowCount(), 2);
    for (qsizetype row = 0; row < 2; ++row)
        EXPECT_EQ(loans().text(row, catalog::LoanReturned), kStillOut);
    const qsizetype b2 = loans().text(0, catalog::LoanId) == u"B2"_s ? 0 : 1;
    EXPECT_EQ(loans().text(b2, catalog::LoanDate), loans::loanTimeText(desktop.clock));
    EXPECT_EQ(loans().text(1 - b2, catalog::LoanId), u"A1"_s);
}

TEST_F(LoanWindowTest, StatusAndReturnWithTwoOpenLoansOfOneDisc) {
    twoRecords(0);
    lend(u"Zoe"_s);
    makeCurrent(0);
    lend(u"Ann"_s); // sorts first
    form->changed = false;

    form->button17_Click();
    ShownBox box = takeMessage();
    // Lent on the 9th for the default 14 days.
    EXPECT_EQ(box.text, u"Ann has borrowed that cd\nDue back 2024-03-23."_s);
    EXPECT_EQ(box.caption, u"CD on Loan"_s);
    EXPECT_EQ(box.icon, MessageIcon::None);

    desktop.clock = desktop.clock.addDays(1);
    form->button11_Click();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(loans().text(0, catalog::LoanReturned), loans::loanTimeText(desktop.clock));
    EXPECT_EQ(loans().text(1, catalog::LoanReturned), kStillOut);
    EXPECT_TRUE(form->changed) << "a return is a change the close prompt asks about";
    form->button17_Click();
    EXPECT_EQ(takeMessage().text, u"Zoe has borrowed that cd\nDue back 2024-03-23."_s);

    form->button11_Click();
    form->button11_Click(); // nothing open any more: nothing happens
    EXPECT_NE(loans().text(1, catalog::LoanReturned), kStillOut);
    form->button17_Click();
    box = takeMessage();
    EXPECT_EQ(box.text, u"That cd is in your library"_s);
    EXPECT_EQ(box.caption, u"CD Available"_s);

    // The other disc was never lent.
    makeCurrent(1);
    form->button17_Click();
    EXPECT_EQ(takeMessage().caption, u"CD Available"_s);
}

TEST_F(LoanWindowTest, StatusComparesIdsExactlyAndReturnByTheCulture) {
    // The same ID in composed and decomposed form: equal to the culture, not to the letter.
    loans_test::addRecord(form->books, u"Alien"_s, u"Caf\u00e9"_s);
    makeCurrent(0);
    loans_test::addLoan(form->books, u"Ann"_s, u"Cafe\u0301"_s);
    form->button17_Click();
    EXPECT_EQ(takeMessage().text, u"That cd is in your library"_s);
    form->button11_Click();
    EXPECT_NE(loans().text(0, catalog::LoanReturned), kStillOut);

    // A case difference is a different ID to both.
    loans_test::addLoan(form->books, u"Bob"_s, u"CAF\u00c9"_s);
    form->button11_Click();
    EXPECT_EQ(loans().text(1, catalog::LoanReturned), kStillOut);
}

TEST_F(LoanWindowTest, CommandsWithoutWhatTheyNeed) {
    // No loans at all: Status answers whatever the catalog holds.
    form->button17_Click();
    EXPECT_EQ(takeMessage().text, u"That cd is in your library"_s);
    form->button10_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});

    // With loans but no current record (the grid's empty table), Status says nothing.
    loans_test::addLoan(form->books, u"Ann"_s, u"A1"_s);
    form->button17_Click();
    form->button11_Click();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(loans().text(0, catalog::LoanReturned), kStillOut);
}

TEST_F(LoanWindowTest, LoanReportsListTheLoansWithTheirTitles) {
    twoRecords(0);
    loans_test::addLoan(form->books, u"Zoe"_s, u"A1"_s);
    loans_test::addLoan(form->books, u"Ann"_s, u"Q7"_s);
    makeCurrent(0);
    form->button11_Click(); // Zoe's loan comes back

    form->menuItem26_Click();
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
    const QAbstractItemModel* grid = form->dataGrid2->model();
    ASSERT_EQ(grid->columnCount(), 9);
    EXPECT_EQ(grid->headerData(6, Qt::Horizontal).toString(), u"Item"_s);
    ASSERT_EQ(grid->rowCount(), 3); // two loans and the empty line
    EXPECT_EQ(grid->index(0, 0).data().toString(), u"Ann"_s);
    EXPECT_FALSE(form->rptds.table(0).row(0).isSet(6));
    EXPECT_EQ(grid->index(1, 6).data().toString(), u"Alien"_s);

    form->menuItem25_Click();
    ASSERT_EQ(form->rptds.table(0).rowCount(), 1);
    EXPECT_EQ(grid->index(0, 0).data().toString(), u"Ann"_s);
}

// A loan names its disc by "ID" alone: a disc without an "ID" of its own is not lent, and
// Return and Status say why instead of acting on another disc's loan, which stays as it is.
TEST_F(UserInputTest, ADiscWithoutAnIdOfItsOwnHasNoLoanCommands) {
    const struct Row {
        const char* disc;
        QString id, otherId;
    } rows[] = {
        {"an empty ID", u""_s, u""_s},
        {"an ID another record has", u"X1"_s, u"X1"_s},
        {"an ID equal to another's to the culture", u"Caf\u00e9"_s, u"Cafe\u0301"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.disc);
        form->books = catalog::newCatalog();
        loans_test::addRecord(form->books, u"Alien"_s, row.id);
        loans_test::addRecord(form->books, u"Brazil"_s, row.otherId);
        loans_test::addRecord(form->books, u"Casablanca"_s, u"C3"_s);
        loans_test::addLoan(form->books, u"Zoe"_s, row.otherId); // Brazil is out
        const catalog::DataSet before = form->books;
        form->bindGridToCatalog();
        form->dataGrid1->setFocus();
        QApplication::processEvents();
        for (const Qt::Key key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) {
            desktop.boxes.clear();
            pressKey(key);
            ASSERT_EQ(desktop.boxes.size(), 1) << key;
            EXPECT_EQ(desktop.boxes[0].text,
                      u"Loans are kept by ID: give this DVD an ID of its own first."_s);
            EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
        }
        EXPECT_EQ(form->books, before);

        // A disc with an ID of its own is lent as ever.
        form->dataGrid1->setCurrentIndex(form->gridModel->index(2, 0));
        desktop.boxes.clear();
        pressKey(Qt::Key_F7);
        EXPECT_EQ(shownViews(), QStringList{u"panel9"_s});
        EXPECT_TRUE(desktop.boxes.isEmpty());
        click(form->button9);
    }
}

// Loans with due dates, through the keys and clicks of a user, on the fake desktop's day
// (2024-03-09).
class LoanTermsWindowTest : public UserInputTest {
protected:
    QDate today() const { return desktop.clock.date(); }

    // "Alien" (A1) and "Brazil" (B2), both lent to Jonas from two addresses: Alien 40 days ago,
    // due a week ago, Brazil 20 days ago and back.
    void borrowers() {
        twoRecords();
        const auto lendEarlier = [this](const QString& name, const QString& id, int daysAgo,
                                        const QString& address) {
            catalog::insertCatalogRow(
                form->books, catalog::CatalogTable::LoanedTo,
                catalog::loanTexts(name, address, u"Oslo"_s, u"OS"_s, u"0150"_s, id,
                                   loans::loanTimeText(desktop.clock.addDays(-daysAgo))),
                form->collation);
        };
        lendEarlier(u"Jonas Petersen"_s, u"A1"_s, 40, u"Old Road 1"_s);
        lendEarlier(u"Jonas Petersen"_s, u"B2"_s, 20, u"Fjordveien 7"_s);
        const loans::LoanKey alien = loans::loanKeyOf(
            table(catalog::kLoanedTo), loans::openLoanOf(table(catalog::kLoanedTo), u"A1"));
        const qsizetype brazil = loans::openLoanOf(table(catalog::kLoanedTo), u"B2");
        form->books.table(catalog::kLoanedTo)
            .setText(brazil, catalog::LoanReturned,
                     loans::loanTimeText(desktop.clock.addDays(-10)));
        loans::storeLoanTerms(form->books, alien, {u"2024-03-02"_s, u"the box is torn"_s});
        form->bindGridToCatalog();
        form->dataGrid1->setFocus();
        QApplication::processEvents();
    }
    qsizetype termsRows() const {
        const qsizetype found = std::as_const(form->books).findTable(loans::kLoanTerms);
        return found < 0 ? 0 : std::as_const(form->books).table(found).rowCount();
    }
};

// Type part of an earlier borrower's name, pick it, see the address filled, change the due
// date, Done; one undo takes back the loan and its terms together.
TEST_F(LoanTermsWindowTest, LendToAnEarlierBorrowerWithADueDateAndUndo) {
    borrowers();
    form->dataGrid1->setCurrentIndex(form->gridModel->index(0, 0)); // Alien
    const catalog::DataSet before = form->books;
    pressKey(Qt::Key_F7);
    ASSERT_EQ(QApplication::focusWidget(), form->LNAME);
    EXPECT_EQ(form->dueDateBox->text(), u"2024-03-23"_s) << "today and the default 14 days";

    typeText(u"pet"_s);
    QAbstractItemView* popup = form->borrowerCompleter->popup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1) << "each borrower once";
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->LNAME->text(), u"Jonas Petersen"_s);
    EXPECT_EQ(form->LADD->text(), u"Fjordveien 7"_s) << "the address of the latest loan";
    EXPECT_EQ(form->LZIP->text(), u"0150"_s);

    // Address, City, State, Zip, then the due date and the note.
    for (int tab = 0; tab < 5; ++tab)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->dueDateBox);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(u"2024-04-01"_s);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->loanNoteBox);
    typeText(u"with the extras disc, please"_s);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->button8);
    pressKey(Qt::Key_Space);

    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    const catalog::DataTable& loaned = table(catalog::kLoanedTo);
    const qsizetype lent = loans::openLoanOf(loaned, u"A1");
    ASSERT_GE(lent, 0);
    EXPECT_EQ(loaned.text(lent, catalog::LoanAddress), u"Fjordveien 7"_s);
    const std::optional<loans::LoanTerms> terms = loans::termsOfLoans(form->books).value(lent);
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->due, u"2024-04-01"_s);
    EXPECT_EQ(terms->note, u"with the extras disc, please"_s);
    EXPECT_TRUE(desktop.boxes.isEmpty());

    form->dataGrid1->setFocus();
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->books, before) << "the loan and its terms are one step";
    pressKey(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    const qsizetype again = loans::openLoanOf(table(catalog::kLoanedTo), u"A1");
    EXPECT_EQ(loans::termsOfLoans(form->books).value(again).value_or(loans::LoanTerms()).due,
              u"2024-04-01"_s);
}

// The catalog's first due date makes the table, and Undo takes it away again; a due date
// before the day of the loan is refused and stores nothing; an empty one stores none.
TEST_F(LoanTermsWindowTest, DueDatesRefusedAndLeftEmpty) {
    twoRecords();
    const catalog::DataSet before = form->books;
    pressKey(Qt::Key_F7);
    typeText(u"Ann"_s);
    form->dueDateBox->setFocus();
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(u"2024-03-08"_s);
    click(form->button8);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].caption, u"Due Date"_s);
    EXPECT_EQ(shownViews(), QStringList{u"panel9"_s});
    EXPECT_EQ(form->books, before);

    // Emptied by Delete over its whole text: a loan without terms, in five tables.
    form->dueDateBox->setFocus();
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(form->dueDateBox->text(), u"none"_s);
    click(form->button8);
    EXPECT_EQ(table(catalog::kLoanedTo).rowCount(), 1);
    EXPECT_EQ(form->books.tableCount(), 5);

    // Due today: stored, and the undo of the loan takes the new table with it.
    form->dataGrid1->setCurrentIndex(form->gridModel->index(1, 0));
    const catalog::DataSet fiveTables = form->books;
    pressKey(Qt::Key_F7);
    typeText(u"Bob"_s);
    form->dueDateBox->setFocus();
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(u"2024-03-09"_s);
    click(form->button8);
    EXPECT_EQ(termsRows(), 1);
    form->dataGrid1->setFocus();
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->books, fiveTables);
}

// The default loan period is a setting; 0 leaves the due date empty.
TEST_F(LoanTermsWindowTest, LoanSettingsSetTheDefaultDueDate) {
    twoRecords();
    desktop.numbers = {0, 7};
    for (const QString& expected : {u"none"_s, u"2024-03-16"_s}) {
        form->loanSettingsAction->trigger();
        form->dataGrid1->setFocus();
        pressKey(Qt::Key_F7);
        EXPECT_EQ(form->dueDateBox->text(), expected);
        click(form->button9);
    }
    EXPECT_EQ(desktop.kept.value(u"loans/defaultLoanDays"_s), QVariant(7));
}

// Opening a catalog with late loans shows the bar, never a box; Show opens the overdue report,
// Dismiss hides the bar until the next day, and Status names the due date.
TEST_F(LoanTermsWindowTest, TheOverdueBarStatusAndReport) {
    borrowers();
    catalog::insertCatalogRow(form->books, catalog::CatalogTable::LoanedTo,
                              catalog::loanTexts(u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s, {},
                                                 {}, {}, {}, u"B2"_s, u"then"_s),
                              form->collation);
    loans::storeLoanTerms(form->books,
                          {u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s, u"B2"_s, u"then"_s},
                          {u"2024-03-01"_s, {}});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"late.dvd"_s);
    desktop.saveNames = {path};
    form->menuItem4_Click(); // Save As
    desktop.openNames = {path};
    form->menuItem2_Click(); // Open
    ASSERT_TRUE(desktop.boxes.isEmpty());
    ASSERT_TRUE(form->isShown(form->overdueBar));
    EXPECT_EQ(
        form->overdueText->text(),
        u"2 DVDs are overdue \u2014 Zo\u00eb M\u00fcller-L\u00fcdenscheidt, Jonas Petersen"_s);
    EXPECT_EQ(form->overdueBar->geometry().bottom() + 1, form->dataGrid1->geometry().top())
        << "the bar stands above the grid, which it moves down";

    form->dataGrid1->setCurrentIndex(form->gridModel->index(0, 0)); // Alien, Jonas's
    form->dataGrid1->setFocus();
    pressKey(Qt::Key_F9);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text,
              u"Jonas Petersen has borrowed that cd\nDue back 2024-03-02: 7 days late."_s);
    desktop.boxes.clear();

    click(form->overdueShow);
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
    ASSERT_EQ(form->rptds.table(0).rowCount(), 2);
    EXPECT_EQ(form->rptds.table(0).text(0, u"Days Late"), u"8"_s);
    EXPECT_EQ(form->rptds.table(0).text(1, u"Note"), u"the box is torn"_s);
    click(form->button29); // close the report

    click(form->overdueDismiss);
    EXPECT_FALSE(form->isShown(form->overdueBar));
    form->overdueTimer->setInterval(1);
    QTest::qWait(20);
    EXPECT_FALSE(form->isShown(form->overdueBar)) << "the same day";
    desktop.clock = desktop.clock.addDays(1);
    QTest::qWait(20);
    EXPECT_TRUE(form->isShown(form->overdueBar)) << "the next day";
    EXPECT_TRUE(desktop.boxes.isEmpty());

    // Both discs come back: the bar goes.
    for (int row : {0, 1}) {
        form->dataGrid1->setCurrentIndex(form->gridModel->index(row, 0));
        pressKey(Qt::Key_F8);
    }
    EXPECT_FALSE(form->isShown(form->overdueBar));
    // Undo the last return: that disc is out and late again.
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->isShown(form->overdueBar));
    EXPECT_TRUE(form->overdueText->text().startsWith(u"1 DVD is overdue"_s))
        << form->overdueText->text().toStdString();
}
