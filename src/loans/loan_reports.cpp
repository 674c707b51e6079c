// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_reports.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_dates.h"
#include "loans/loan_terms.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

// A report table whose columns copy the loan's of the same name; "Item" comes from "Books",
// and the columns the loan does not have are the caller's to fill.
struct LoanReportTable {
    catalog::DataSet set;
    catalog::DataTable* table = nullptr;
    QList<qsizetype> from; // per report column the loan column it copies, else -1
    qsizetype item = -1;

    // Adds one empty table to the report's own set and gives it `columns` in the order given.
    // "Item" is only recorded by index. Every other name in loanReportColumns copies the loan
    // column of that name, and the rest ("Due Date", "Late", "Days Late", "Note") get -1 and stay
    // for the caller.
    LoanReportTable(const catalog::DataTable& loans, const QStringList& columns) {
        table = &set.addTable(catalog::DataTable());
        for (const QString& name : columns) {
            const qsizetype column = table->addColumn(name);
            if (name == u"Item")
                item = column;
            const bool copied = name != u"Item" && loanReportColumns().contains(name);
            from.append(copied ? loans.column(name) : -1);
        }
    }

    // Copies only the columns mapped in `from`, then sets "Item" from `titles` by the loan's exact
    // "ID". A loan whose ID has no title leaves "Item" unset.
    catalog::DataRow rowOf(const catalog::DataRow& loan,
                           const QHash<QString, QString>& titles) const {
        catalog::DataRow row = table->newRow();
        for (qsizetype c = 0; c < from.size(); ++c) {
            if (from[c] >= 0)
                row.setText(c, loan.view(from[c]));
        }
        const auto title = titles.constFind(loan.text(catalog::LoanId));
        if (title != titles.cend())
            row.setText(item, *title);
        return row;
    }
};

// How late a loan came back, or is on `today` while still out; empty when it is not late or
// either date is unknown.
QString lateText(const catalog::DataRow& loan, const std::optional<LoanTerms>& terms, QDate today,
                 const QLocale& locale) {
    // With no terms, or a due text that isoDate does not read, there is nothing to measure
    // against.
    const std::optional<QDate> due = terms ? terms->dueDate() : std::nullopt;
    if (!due)
        return {};
    const QStringView returned = loan.view(catalog::LoanReturned);
    // For a still-out loan, with due 2024-03-01 and today 2024-03-09, the result is "8 days late".
    // When due equals today, or today is invalid, the result is empty.
    if (returned == catalog::kStillOut) {
        if (!today.isValid() || *due >= today)
            return {};
        return dayCount(due->daysTo(today)) + u" late"_s;
    }
    // The return stamp is read back in `locale`, and a stamp that does not read gives empty. Only
    // the date part is compared, so a return at any time on the due day is not late.
    const std::optional<QDateTime> back = catalog::dateTimeFromText(returned.toString(), locale);
    if (!back || back->date() <= *due)
        return {};
    return u"returned "_s + dayCount(due->daysTo(back->date())) + u" late"_s;
}

} // namespace

// `ids` is taken by copy and each ID is removed the first time it is met. Later records with the
// same ID therefore never replace the first title, and the scan stops once every ID has been
// found.
QHash<QString, QString> firstTitles(const catalog::DataTable& books, QSet<QString> ids) {
    QHash<QString, QString> titles;
    const qsizetype idColumn = books.column(u"ID");
    const qsizetype titleColumn = books.column(u"DVD");
    for (const catalog::DataRow& record : books.rows()) {
        if (ids.isEmpty())
            break;
        const QString id = record.text(idColumn);
        if (ids.remove(id))
            titles.insert(id, record.text(titleColumn));
    }
    return titles;
}

const QStringList& loanReportColumns() {
    static const QStringList columns = {u"Name"_s,  u"Address"_s,     u"City"_s,
                                        u"State"_s, u"Zip"_s,         u"ID"_s,
                                        u"Item"_s,  u"Loaned Date"_s, u"Returned"_s};
    return columns;
}

const QStringList& loanTermsReportColumns() {
    static const QStringList columns = {u"Due Date"_s, u"Late"_s};
    return columns;
}

const QStringList& overdueReportColumns() {
    static const QStringList columns = {u"Name"_s,     u"Address"_s,   u"City"_s, u"State"_s,
                                        u"Zip"_s,      u"ID"_s,        u"Item"_s, u"Loaned Date"_s,
                                        u"Due Date"_s, u"Days Late"_s, u"Note"_s};
    return columns;
}

catalog::DataSet buildLoanReport(const catalog::DataSet& catalog, LoanReport which, QDate today,
                                 const QLocale& locale) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    // The due and late columns are added only for the history report, and only when a "Loan Terms"
    // table exists. "Outstanding" never gets them.
    const bool withTerms = which == LoanReport::History && catalog.findTable(kLoanTerms) >= 0;
    LoanReportTable report(loans, withTerms ? loanReportColumns() + loanTermsReportColumns()
                                            : loanReportColumns());

    QList<qsizetype> listed;
    QSet<QString> ids;
    // The first pass picks the rows to list and gathers their IDs, so "Books" is read just once by
    // firstTitles rather than once per loan.
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        const catalog::DataRow& loan = loans.row(i);
        if (which == LoanReport::Outstanding &&
            loan.view(catalog::LoanReturned) != catalog::kStillOut)
            continue;
        listed.append(i);
        ids.insert(loan.text(catalog::LoanId));
    }
    const QHash<QString, QString> titles = firstTitles(catalog.table(catalog::kBooks), ids);
    // termsOfLoans is indexed by "Loaned to" row, the same `i` that `listed` holds, so terms[i]
    // belongs to that loan.
    const QList<std::optional<LoanTerms>> terms =
        withTerms ? termsOfLoans(catalog) : QList<std::optional<LoanTerms>>();

    report.table->reserveRows(listed.size());
    for (const qsizetype i : listed) {
        catalog::DataRow row = report.rowOf(loans.row(i), titles);
        if (withTerms) {
            // The terms columns come straight after the nine loan columns, so "Due Date" is column
            // 9 and "Late" is column 10.
            const qsizetype due = loanReportColumns().size();
            if (terms[i])
                row.setText(due, terms[i]->due);
            // "Late" is written even when the loan has no terms. lateText then gives an empty
            // cell.
            row.setText(due + 1, lateText(loans.row(i), terms[i], today, locale));
        }
        report.table->appendRow(std::move(row));
    }
    return std::move(report.set);
}

catalog::DataSet buildOverdueReport(const catalog::DataSet& catalog, QDate today) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    LoanReportTable report(loans, overdueReportColumns());
    // overdueLoans is already sorted latest first, and the report keeps that order rather than the
    // order of "Loaned to".
    const QList<OverdueLoan> overdue = overdueLoans(catalog, today);
    QSet<QString> ids;
    for (const OverdueLoan& late : overdue)
        ids.insert(loans.text(late.loan, catalog::LoanId));
    const QHash<QString, QString> titles = firstTitles(catalog.table(catalog::kBooks), ids);
    // "Due Date", "Days Late" and "Note" are adjacent in overdueReportColumns, so the next two
    // columns are reached as due + 1 and due + 2.
    const qsizetype due = report.table->column(u"Due Date");
    report.table->reserveRows(overdue.size());
    for (const OverdueLoan& late : overdue) {
        catalog::DataRow row = report.rowOf(loans.row(late.loan), titles);
        // The due date is written back in yyyy-MM-dd, the same form the terms table keeps.
        row.setText(due, isoDateText(late.due));
        row.setText(due + 1, QString::number(late.daysLate));
        row.setText(due + 2, late.note);
        report.table->appendRow(std::move(row));
    }
    return std::move(report.set);
}

} // namespace loans
