// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_reports.h"

#include "catalog/catalog_schema.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

// The title of the first record, in table order, holding each of `ids` (exact text).
// One walk over the records instead of one per loan.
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

} // namespace

const QStringList& loanReportColumns() {
    static const QStringList columns = {u"Name"_s,  u"Address"_s,     u"City"_s,
                                        u"State"_s, u"Zip"_s,         u"ID"_s,
                                        u"Item"_s,  u"Loaned Date"_s, u"Returned"_s};
    return columns;
}

catalog::DataSet buildLoanReport(const catalog::DataSet& catalog, LoanReport which) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    catalog::DataSet result;
    catalog::DataTable& report = result.addTable(catalog::DataTable());
    // Per report column the loan column it copies; "Item" (-1) comes from "Books".
    QList<qsizetype> from;
    for (const QString& name : loanReportColumns()) {
        report.addColumn(name);
        from.append(name == u"Item" ? -1 : loans.column(name));
    }
    const qsizetype loanId = loans.column(u"ID");
    const qsizetype returned = loans.column(u"Returned");

    QList<qsizetype> listed;
    QSet<QString> ids;
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        const catalog::DataRow& loan = loans.row(i);
        if (which == LoanReport::Outstanding && loan.view(returned) != catalog::kStillOut)
            continue;
        listed.append(i);
        ids.insert(loan.text(loanId));
    }
    const QHash<QString, QString> titles = firstTitles(catalog.table(catalog::kBooks), ids);

    report.reserveRows(listed.size());
    for (const qsizetype i : listed) {
        const catalog::DataRow& loan = loans.row(i);
        catalog::DataRow row = report.newRow();
        for (qsizetype c = 0; c < from.size(); ++c) {
            if (from[c] >= 0) {
                row.setText(c, loan.view(from[c]));
                continue;
            }
            const auto title = titles.constFind(loan.text(loanId));
            if (title != titles.cend())
                row.setText(c, *title);
        }
        report.appendRow(std::move(row));
    }
    return result;
}

} // namespace loans
