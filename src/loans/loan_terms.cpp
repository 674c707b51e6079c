// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_terms.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_dates.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

// The three values that name a loan, as one text: no XML text holds a NUL.
QString loanKey(QStringView name, QStringView id, QStringView loaned) {
    // The NUL separators keep ("ab", "c") and ("a", "bc") from making the same key.
    return name + QChar(0) + id + QChar(0) + loaned;
}

QString loanKeyText(const catalog::DataTable& loans, qsizetype loan) {
    const catalog::DataRow& row = loans.row(loan);
    return loanKey(row.view(catalog::LoanName), row.view(catalog::LoanId),
                   row.view(catalog::LoanDate));
}

// The terms table's columns by name, as another program may have ordered them; -1 for one
// it lacks.
struct TermsColumns {
    // Column indexes in the terms table are found by name. An index stays -1 when the table has no
    // column of that name.
    qsizetype name, id, loaned, due, note;
    explicit TermsColumns(const catalog::DataTable& terms)
        : name(terms.findColumn(loanTermsColumns()[0])),
          id(terms.findColumn(loanTermsColumns()[1])),
          loaned(terms.findColumn(loanTermsColumns()[2])),
          due(terms.findColumn(loanTermsColumns()[3])),
          note(terms.findColumn(loanTermsColumns()[4])) {}
    // A missing column reads as an empty view, so terms without "Note", for instance, give an
    // empty note rather than failing.
    static QStringView cell(const catalog::DataRow& row, qsizetype column) {
        return column < 0 ? QStringView() : row.view(column);
    }
};

// Each loan key of the terms table and its last row.
QHash<QString, qsizetype> termsRows(const catalog::DataTable& terms) {
    // QHash::insert replaces an earlier value, so when two terms rows name one loan the last row's
    // index is kept.
    const TermsColumns columns(terms);
    QHash<QString, qsizetype> rows;
    rows.reserve(terms.rowCount());
    for (qsizetype i = 0; i < terms.rowCount(); ++i) {
        const catalog::DataRow& row = terms.row(i);
        rows.insert(loanKey(TermsColumns::cell(row, columns.name),
                            TermsColumns::cell(row, columns.id),
                            TermsColumns::cell(row, columns.loaned)),
                    i);
    }
    return rows;
}

} // namespace

const QStringList& loanTermsColumns() {
    static const QStringList columns = {u"Name"_s, u"ID"_s, u"Loaned Date"_s, u"Due Date"_s,
                                        u"Note"_s};
    return columns;
}

std::optional<QDate> isoDate(QStringView text) {
    // The text must be exactly ten characters, with dashes at positions 4 and 7 and digits
    // everywhere else, so "2024-3-09" and "2024/03/09" are rejected.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    // The shape check alone lets "2024-02-30" through; QDate rejects it here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString isoDateText(QDate date) {
    return date.toString(u"yyyy-MM-dd");
}

QList<std::optional<LoanTerms>> termsOfLoans(const catalog::DataSet& catalog) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    // The list starts with one empty entry per loan row and is returned like that when the catalog
    // has no terms table.
    QList<std::optional<LoanTerms>> result(loans.rowCount());
    const qsizetype found = catalog.findTable(kLoanTerms);
    if (found < 0)
        return result;
    const catalog::DataTable& terms = catalog.table(found);
    const TermsColumns columns(terms);
    const QHash<QString, qsizetype> rows = termsRows(terms);
    for (qsizetype loan = 0; loan < loans.rowCount(); ++loan) {
        // The loan's three values are matched as exact text, so a terms row whose "Loaned Date"
        // differs by even a space does not attach.
        const auto row = rows.constFind(loanKeyText(loans, loan));
        if (row == rows.cend())
            continue;
        const catalog::DataRow& cells = terms.row(*row);
        result[loan] = LoanTerms{TermsColumns::cell(cells, columns.due).toString(),
                                 TermsColumns::cell(cells, columns.note).toString()};
    }
    return result;
}

LoanKey loanKeyOf(const catalog::DataTable& loans, qsizetype loan) {
    const catalog::DataRow& row = loans.row(loan);
    return {row.text(catalog::LoanName), row.text(catalog::LoanId), row.text(catalog::LoanDate)};
}

void storeLoanTerms(catalog::DataSet& catalog, const LoanKey& loan, const LoanTerms& terms) {
    const QStringList key = {loan.name, loan.id, loan.loanedDate};
    qsizetype found = catalog.findTable(kLoanTerms);
    std::optional<qsizetype> existing;
    if (found >= 0) {
        const QHash<QString, qsizetype> rows = termsRows(std::as_const(catalog).table(found));
        if (const auto row = rows.constFind(loanKey(key[0], key[1], key[2])); row != rows.cend())
            existing = *row;
    }
    // When there is nothing to store and no row to clear, no table is created. A catalog without
    // terms keeps its tables unchanged.
    if (!existing && terms.isEmpty())
        return;
    if (found < 0) {
        catalog::DataTable& made = catalog.addTable(kLoanTerms.toString());
        for (const QString& column : loanTermsColumns())
            made.addColumn(column);
        // addTable appends, so the new table is the last one.
        found = catalog.tableCount() - 1;
    }
    catalog::DataTable& table = catalog.table(found);
    // A table of another program may lack a column: it gets one after its own.
    const auto columnOf = [&table](qsizetype index) {
        const qsizetype column = table.findColumn(loanTermsColumns()[index]);
        return column >= 0 ? column : table.addColumn(loanTermsColumns()[index]);
    };
    const qsizetype due = columnOf(3), note = columnOf(4);
    // A loan with no terms row gets a new row at the end, holding its name, ID and loan date.
    if (!existing) {
        catalog::DataRow row = table.newRow();
        for (qsizetype i = 0; i < 3; ++i)
            row.setText(columnOf(i), key[i]);
        table.appendRow(std::move(row));
        existing = table.rowCount() - 1;
    }
    // Both cells are overwritten, so empty terms on an existing row clear its due date and note
    // but keep the row.
    table.setText(*existing, due, terms.due);
    table.setText(*existing, note, terms.note);
}

QList<OverdueLoan> overdueLoans(const catalog::DataSet& catalog, QDate today) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    const QList<std::optional<LoanTerms>> terms = termsOfLoans(catalog);
    QList<OverdueLoan> overdue;
    for (qsizetype loan = 0; loan < loans.rowCount(); ++loan) {
        // Only loans with terms whose "Returned" is exactly "Still Out" are considered.
        if (!terms[loan] || loans.row(loan).view(catalog::LoanReturned) != catalog::kStillOut)
            continue;
        const std::optional<QDate> due = terms[loan]->dueDate();
        // The comparison is strict: a loan due on `today` is not late, and an unreadable due date
        // never counts.
        if (due && *due < today)
            overdue.append({loan, *due, due->daysTo(today), terms[loan]->note});
    }
    // stable_sort on descending days late keeps table order among loans that are equally late.
    std::stable_sort(
        overdue.begin(), overdue.end(),
        [](const OverdueLoan& a, const OverdueLoan& b) { return a.daysLate > b.daysLate; });
    return overdue;
}

QString overdueSummary(const catalog::DataSet& catalog, const QList<OverdueLoan>& overdue) {
    if (overdue.isEmpty())
        return {};
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    QStringList names;
    for (const OverdueLoan& late : overdue) {
        const QString name = loans.text(late.loan, catalog::LoanName);
        // Each name is listed at its first, most-late appearance. With three overdue loans, two of
        // them held by one person, the result is "3 DVDs are overdue — A, B".
        if (!names.contains(name))
            names.append(name);
    }
    const QString count =
        overdue.size() == 1 ? u"1 DVD is overdue"_s : u"%1 DVDs are overdue"_s.arg(overdue.size());
    return count + u" \u2014 "_s + names.join(u", "_s);
}

QString dayCount(qint64 days) {
    return days == 1 ? u"1 day"_s : u"%1 days"_s.arg(days);
}

QString dueSentence(const std::optional<LoanTerms>& terms, QDate today) {
    // Without terms, or with an empty due text, Status adds nothing. An unreadable due text is
    // shown as it stands, not judged late.
    if (!terms || terms->due.isEmpty())
        return {};
    const std::optional<QDate> due = terms->dueDate();
    if (!due)
        return u"Due back: "_s + terms->due;
    if (*due < today)
        return u"Due back %1: %2 late."_s.arg(terms->due, dayCount(due->daysTo(today)));
    return u"Due back %1."_s.arg(terms->due);
}

QList<Borrower> earlierBorrowers(const catalog::DataTable& loans, const QLocale& locale) {
    struct Loan {
        qsizetype row;
        std::optional<QDateTime> when;
    };
    QList<Loan> order;
    order.reserve(loans.rowCount());
    // Each loan stamp is read back in `locale`. A stamp that does not read leaves `when` empty.
    for (qsizetype i = 0; i < loans.rowCount(); ++i)
        order.append({i, catalog::dateTimeFromText(loans.text(i, catalog::LoanDate), locale)});
    std::stable_sort(order.begin(), order.end(), [](const Loan& a, const Loan& b) {
        // Loans with a readable stamp sort ahead of those without one. Among readable stamps the
        // newest comes first.
        if (a.when.has_value() != b.when.has_value())
            return a.when.has_value();
        // Two unreadable stamps compare as equal, so the stable sort leaves them in table order.
        return a.when && *a.when > *b.when;
    });
    QList<Borrower> borrowers;
    QSet<QString> seen;
    for (const Loan& loan : order) {
        const catalog::DataRow& row = loans.row(loan.row);
        const QString name = row.text(catalog::LoanName);
        // Names that are blank once trimmed are skipped. Because loans are now newest first, the
        // first loan kept for a name supplies that name's latest address.
        if (name.trimmed().isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        borrowers.append({name, row.text(catalog::LoanAddress), row.text(catalog::LoanCity),
                          row.text(catalog::LoanState), row.text(catalog::LoanZip)});
    }
    return borrowers;
}

} // namespace loans

namespace loans {

std::function<bool(const catalog::DataRow& loan)> overdueTest(const catalog::DataSet& catalog,
                                                              QDate today) {
    // Without a terms table the result is an empty std::function, which the caller must test
    // before calling.
    if (catalog.findTable(kLoanTerms) < 0)
        return {};
    // Builds the same NUL-separated key as loanKey, from the row's name, ID and loan date.
    const auto keyOf = [](const catalog::DataRow& loan) -> QString {
        return loan.text(catalog::LoanName) + QChar(0) + loan.text(catalog::LoanId) + QChar(0) +
               loan.text(catalog::LoanDate);
    };
    QSet<QString> late;
    const catalog::DataTable& loaned = catalog.table(catalog::kLoanedTo);
    for (const OverdueLoan& loan : overdueLoans(catalog, today))
        late.insert(keyOf(loaned.row(loan.loan)));
    return [late = std::move(late), keyOf](const catalog::DataRow& loan) {
        // With nothing overdue, every row answers false without a lookup.
        return !late.isEmpty() && late.contains(keyOf(loan));
    };
}

} // namespace loans
