#include "loans/loan_records.h"

#include "catalog/catalog_schema.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

qsizetype firstOpenLoan(const catalog::DataTable& loans,
                        const std::function<bool(QStringView)>& idMatches) {
    if (loans.rowCount() == 0)
        return -1;
    const qsizetype idColumn = loans.column(u"ID");
    const qsizetype returned = loans.column(u"Returned");
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        const catalog::DataRow& loan = loans.row(i);
        if (loan.view(returned) == catalog::kStillOut && idMatches(loan.view(idColumn)))
            return i;
    }
    return -1;
}

// The time format without its time-zone field ("t" in any length, outside quoted text) and
// the spaces and brackets that set it apart: "h:mm:ss AP t" and "H:mm:ss (t)" both keep only
// the time.
QString timeFormatWithoutZone(const QString& format) {
    const auto setsZoneApart = [](QChar c) {
        return c == u' ' || c == u'(' || c == u')' || c == u'[' || c == u']';
    };
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result.append(c);
            continue;
        }
        while (!result.isEmpty() && setsZoneApart(result.back()))
            result.chop(1);
        while (i + 1 < format.size() && (format[i + 1] == u't' || setsZoneApart(format[i + 1])))
            ++i;
        if (!result.isEmpty() && i + 1 < format.size())
            result.append(u' ');
    }
    return result;
}

} // namespace

qsizetype loanToReturn(const catalog::DataTable& loans, QStringView id,
                       const catalog::CultureCollation& collation) {
    return firstOpenLoan(loans, [&](QStringView loanId) { return collation.equal(loanId, id); });
}

bool returnLoan(catalog::DataTable& loans, QStringView id, const QString& stamp,
                const catalog::CultureCollation& collation) {
    const qsizetype loan = loanToReturn(loans, id, collation);
    if (loan < 0)
        return false;
    loans.setText(loan, loans.column(u"Returned"), stamp);
    return true;
}

qsizetype openLoanOf(const catalog::DataTable& loans, QStringView id) {
    return firstOpenLoan(loans, [&](QStringView loanId) { return loanId == id; });
}

StatusMessage loanStatus(const catalog::DataTable& loans, QStringView id) {
    const qsizetype loan = openLoanOf(loans, id);
    if (loan < 0)
        return {u"That cd is in your library"_s, u"CD Available"_s};
    return {loans.text(loan, loans.column(u"Name")) + u" has borrowed that cd"_s, u"CD on Loan"_s};
}

QString loanTimeText(const QDateTime& moment, const QLocale& locale) {
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(moment.time(),
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

} // namespace loans
