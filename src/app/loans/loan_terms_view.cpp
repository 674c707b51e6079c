// SPDX-License-Identifier: GPL-3.0-or-later
// The loan view's terms and borrower book: the due-date and note boxes beside the name and
// address, the name box's completion from earlier borrowers, the default loan period and the
// overdue report.

#include "app/controls.h"
#include "app/form1.h"
#include "app/loans/due_date_edit.h"
#include "catalog/catalog_schema.h"
#include "loans/loan_reports.h"
#include "loans/loan_terms.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace {

const QString kLoanPeriodKey = u"loans/defaultLoanDays"_s;
constexpr int kDefaultLoanDays = 14;
constexpr int kLongestLoanDays = 3650;

} // namespace

// Right of the Name and Address boxes, where they move none of the view's controls.
void Form1::buildLoanTerms() {
    dueDateLabel = newLabel(panel9, u"dueDateLabel"_s, u"Due"_s, QRect(176, 32, 48, 23));
    dueDateBox = new DueDateEdit(panel9);
    dueDateBox->setObjectName(u"dueDateBox"_s);
    dueDateBox->setGeometry(QRect(224, 32, 120, 26));
    loanNoteLabel = newLabel(panel9, u"loanNoteLabel"_s, u"Note"_s, QRect(176, 64, 48, 23));
    loanNoteBox = new QLineEdit(panel9);
    loanNoteBox->setObjectName(u"loanNoteBox"_s);
    loanNoteBox->setGeometry(QRect(224, 64, 260, 26));
    acceptTextDrops(loanNoteBox);

    borrowerCompleter = new QCompleter(new QStringListModel(this), this);
    borrowerCompleter->setObjectName(u"borrowerCompleter"_s);
    borrowerCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    borrowerCompleter->setFilterMode(Qt::MatchContains);
    borrowerCompleter->setModelSorting(QCompleter::UnsortedModel);
    borrowerCompleter->popup()->setFont(font());
    LNAME->setCompleter(borrowerCompleter);
    connect(borrowerCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &Form1::borrowerChosen);
}

// A name chosen from the book fills in the address of that borrower's latest loan; an empty
// one only brings the book up to date. Nothing is stored.
void Form1::borrowerChosen(const QString& name) {
    const QList<loans::Borrower> book =
        loans::earlierBorrowers(std::as_const(books).table(catalog::kLoanedTo));
    if (name.isEmpty()) {
        QStringList names;
        for (const loans::Borrower& borrower : book)
            names.append(borrower.name);
        static_cast<QStringListModel*>(borrowerCompleter->model())->setStringList(names);
        return;
    }
    for (const loans::Borrower& borrower : book) {
        if (borrower.name != name)
            continue;
        LADD->setText(borrower.address);
        LCIT->setText(borrower.city);
        LSTATE->setText(borrower.state);
        LZIP->setText(borrower.zip);
        return;
    }
}

int Form1::loanPeriodDays() const {
    bool number = false;
    const int days = m_desktop.setting(kLoanPeriodKey, kDefaultLoanDays).toInt(&number);
    return number ? std::clamp(days, 0, kLongestLoanDays) : kDefaultLoanDays;
}

void Form1::loanSettingsAction_Click() {
    const std::optional<int> days =
        desktop().askNumber(this, u"Days from a loan to its due date (0: no due date):"_s,
                            u"Loan Settings"_s, loanPeriodDays(), 0, kLongestLoanDays);
    if (days)
        desktop().setSetting(kLoanPeriodKey, *days);
}

void Form1::showoverduetable() {
    showreport(loans::buildOverdueReport(books, desktop().now().date()));
}
