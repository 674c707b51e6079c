// SPDX-License-Identifier: GPL-3.0-or-later
// The loan view and the loan commands: Loan Out opens the view, "Done" stores the loan,
// Return and Status act at once on the current record; and the two loan reports.

#include "app/controls.h"
#include "app/form1.h"
#include "app/loans/due_date_edit.h"
#include "catalog/catalog_schema.h"
#include "loans/loan_records.h"
#include "loans/loan_reports.h"
#include "loans/loan_terms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The button faces of the loan view and the report area. Q_INIT_RESOURCE cannot stand inside
// a namespace.
void initReportsResources() {
    Q_INIT_RESOURCE(reports);
}

namespace {

QLineEdit* newLoanBox(QWidget* parent, const QString& name, QPoint at) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(QRect(at, QSize(100, 26)));
    return box;
}

// Whether the loan commands may act on the record: it has an "ID" of its own. Else the user is
// told so, and the command does nothing; loans already kept under such an "ID" stay as they are.
bool hasOwnId(Form1& form, qsizetype record) {
    if (loans::hasOwnId(std::as_const(form.books).table(catalog::kBooks), record, form.collation))
        return true;
    form.desktop().showMessage(&form, loans::kOwnIdNeeded.toString(),
                               loans::kOwnIdNeededCaption.toString(), MessageIcon::Information);
    return false;
}

} // namespace

void Form1::buildLoanView() {
    initReportsResources();
    panel9 = newPanel(client, u"panel9"_s, QRect(144, 128, 24, 40), false);
    label24 = newLabel(panel9, u"label24"_s, u"label24"_s, QRect(64, 8, 100, 16));
    label25 = newLabel(panel9, u"label25"_s, u"Name"_s, QRect(8, 32, 56, 23));
    LNAME = newLoanBox(panel9, u"LNAME"_s, QPoint(64, 32));
    LADDRESS = newLabel(panel9, u"LADDRESS"_s, u"Address"_s, QRect(8, 64, 48, 23));
    LADD = newLoanBox(panel9, u"LADD"_s, QPoint(64, 64));
    LCITY = newLabel(panel9, u"LCITY"_s, u"City"_s, QRect(8, 96, 48, 23));
    LCIT = newLoanBox(panel9, u"LCIT"_s, QPoint(64, 96));
    label26 = newLabel(panel9, u"label26"_s, u"State"_s, QRect(176, 96, 56, 23));
    LSTATE = newLoanBox(panel9, u"LSTATE"_s, QPoint(224, 96));
    label27 = newLabel(panel9, u"label27"_s, u"Zip"_s, QRect(336, 96, 48, 23));
    LZIP = newLoanBox(panel9, u"LZIP"_s, QPoint(384, 96));
    for (QLineEdit* box : {LNAME, LADD, LCIT, LSTATE, LZIP})
        acceptTextDrops(box);

    // Both use the window's font, and take the focus in the tab order.
    button8 = newPillButton(panel9, u"button8"_s, u"Done"_s, QRect(192, 136, 80, 30), 12);
    button9 = newPillButton(panel9, u"button9"_s, u"Cancel"_s, QRect(288, 136, 80, 30), 12);
    for (QPushButton* button : {button8, button9}) {
        button->setFont(font());
        button->setFocusPolicy(Qt::StrongFocus);
    }
    connect(button8, &QPushButton::clicked, this, [this] { button8_Click(); });
    connect(button9, &QPushButton::clicked, this, [this] { button9_Click(); });
    buildLoanTerms();
    const QList<QWidget*> tabOrder{LNAME,      LADD,        LCIT,    LSTATE, LZIP,
                                   dueDateBox, loanNoteBox, button8, button9};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    buildOverdueBar();
}

void Form1::button10_Click() {
    const qsizetype record = currentRecord();
    if (record < 0 || !hasOwnId(*this, record))
        return;
    panel8->hide();
    showDocked(panel9);
    label24->setText(std::as_const(books).table(catalog::kBooks).text(record, catalog::BookId));
    const QDate today = desktop().now().date();
    const int period = loanPeriodDays();
    dueDateBox->setStartDay(today.addDays(std::max(period, 1)));
    dueDateBox->setDueDate(period > 0 ? std::optional<QDate>(today.addDays(period)) : std::nullopt);
    borrowerChosen({}); // the borrower book as the loans now stand
}

// Nothing typed is checked but the due date: an empty name is stored as it stands. The loan
// and its terms are one step; the terms go first, as the loan's Autosave ends the step's
// changes.
void Form1::button8_Click() {
    const QDateTime now = desktop().now();
    const std::optional<QDate> due = dueDateBox->dueDate();
    if (due && *due < now.date()) {
        desktop().showMessage(this,
                              u"The due date lies before the day of the loan. "
                              u"Choose a later day, or none."_s,
                              u"Due Date"_s, MessageIcon::Warning);
        dueDateBox->setFocus();
        return;
    }
    const QString date = loans::loanTimeText(now);
    {
        const CatalogChange step(*this, u"Lend %1 to %2"_s.arg(label24->text(), LNAME->text()));
        loans::storeLoanTerms(books, {LNAME->text(), label24->text(), date},
                              {due ? loans::isoDateText(*due) : QString(), loanNoteBox->text()});
        addloan(LNAME->text(), LADD->text(), LCIT->text(), LSTATE->text(), LZIP->text(),
                label24->text(), date);
    }
    clearloan();
    refreshOverdueBar();
}

void Form1::button9_Click() {
    clearloan();
}

// Leaving the loan view, by "Done" or "Cancel", always ends here. The boxes are emptied, so
// the next loan's name is stored as typed, without a leading space.
void Form1::clearloan() {
    for (QLineEdit* box : {LNAME, LADD, LSTATE, LZIP, LCIT, loanNoteBox})
        box->clear();
    dueDateBox->setDueDate(std::nullopt);
    panel9->hide();
    panel8->show();
}

// A return marks the catalog changed, so that closing asks for it, but does not autosave: the
// stamp reaches the file with the next save.
void Form1::button11_Click() {
    const QString stamp = loans::loanTimeText(desktop().now());
    const qsizetype record = currentRecord();
    if (std::as_const(books).table(catalog::kLoanedTo).rowCount() == 0 || record < 0 ||
        !hasOwnId(*this, record))
        return;
    const QString id = std::as_const(books).table(catalog::kBooks).text(record, catalog::BookId);
    {
        const CatalogChange step(*this, u"Return "_s + id);
        if (loans::returnLoan(books.table(catalog::kLoanedTo), id, stamp, collation))
            changed = true;
    }
    refreshOverdueBar();
}

void Form1::button17_Click() {
    const catalog::DataTable& loaned = std::as_const(books).table(catalog::kLoanedTo);
    const qsizetype record = currentRecord();
    // With no loan at all the answer needs no current record.
    if (loaned.rowCount() > 0 && (record < 0 || !hasOwnId(*this, record)))
        return;
    const QString id =
        record < 0 ? QString()
                   : std::as_const(books).table(catalog::kBooks).text(record, catalog::BookId);
    loans::StatusMessage status = loans::loanStatus(loaned, id);
    // A loan with a due date says when it is due back, and how late it is.
    if (const qsizetype loan = loans::openLoanOf(loaned, id); loan >= 0) {
        const QString due =
            loans::dueSentence(loans::termsOfLoans(books).value(loan), desktop().now().date());
        if (!due.isEmpty())
            status.text += u'\n' + due;
    }
    desktop().showMessage(this, status.text, status.caption, MessageIcon::None);
}

void Form1::menuItem25_Click() {
    showloantable();
}

void Form1::menuItem26_Click() {
    showloanhistorytable();
}

void Form1::showloantable() {
    showreport(loans::buildLoanReport(books, loans::LoanReport::Outstanding));
}

void Form1::showloanhistorytable() {
    showreport(loans::buildLoanReport(books, loans::LoanReport::History, desktop().now().date()));
}
