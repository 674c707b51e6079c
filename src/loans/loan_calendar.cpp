// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_calendar.h"

#include "catalog/catalog_schema.h"
#include "loans/loan_reports.h"
#include "loans/loan_terms.h"

#include <QCryptographicHash>

#include <libical/ical.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

// Owns the calendar. Each event added to it is owned by the calendar from then on and is freed
// with it.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Starts from libical's null date, so the value is date-only and the event it marks is all-day.
icaltimetype dayOf(QDate date) {
    icaltimetype day = icaltime_null_date();
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

} // namespace

// The UID depends only on these three texts, so the same loan gets the same UID in every export.
// The NUL separators keep ("ab", "c") apart from ("a", "bc"), and 32 hex digits keep the first 16
// bytes of the digest.
QString loanEventUid(const QString& name, const QString& id, const QString& loanedDate) {
    QByteArray key = name.toUtf8();
    key += '\0' + id.toUtf8() + '\0' + loanedDate.toUtf8();
    return QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
           u"@loans.reelkeeper"_s;
}

QByteArray loanCalendar(const catalog::DataSet& catalog, const QDateTime& stamp) {
    const catalog::DataTable& loans = catalog.table(catalog::kLoanedTo);
    // terms[i] is read as the terms of loan row i.
    const QList<std::optional<LoanTerms>> terms = termsOfLoans(catalog);
    QSet<QString> ids;
    for (const catalog::DataRow& loan : loans.rows())
        ids.insert(loan.text(catalog::LoanId));
    // Titles are looked up only for the IDs that are on loan.
    const QHash<QString, QString> titles = firstTitles(catalog.table(catalog::kBooks), ids);

    const Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Reelkeeper//Loans//EN"));
    // DTSTAMP is the given moment, expressed in UTC.
    const icaltimetype made =
        icaltime_from_timet_with_zone(stamp.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        const catalog::DataRow& loan = loans.row(i);
        const std::optional<QDate> due = terms[i] ? terms[i]->dueDate() : std::nullopt;
        // Only loans with a due date that are still out become events.
        if (!due || loan.view(catalog::LoanReturned) != catalog::kStillOut)
            continue;
        const QString name = loan.text(catalog::LoanName);
        const QString id = loan.text(catalog::LoanId);
        const QString loaned = loan.text(catalog::LoanDate);
        // Falls back to the ID when the book has no title.
        const QString title = titles.value(id, id);
        QString description = u"ID: "_s + id + u"\nLoaned: "_s + loaned;
        if (!terms[i]->note.isEmpty())
            description += u"\nNote: "_s + terms[i]->note;

        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_add_property(
            event, icalproperty_new_uid(loanEventUid(name, id, loaned).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(made));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dayOf(*due)));
        // An all-day DTEND is exclusive in iCalendar, so due day D ends on D+1, giving a one-day
        // event.
        icalcomponent_add_property(event, icalproperty_new_dtend(dayOf(due->addDays(1))));
        icalcomponent_add_property(
            event, icalproperty_new_summary(
                       QString(u"Return "_s + title + u" ("_s + name + u')').toUtf8().constData()));
        icalcomponent_add_property(event,
                                   icalproperty_new_description(description.toUtf8().constData()));
        // From here the calendar owns `event`.
        icalcomponent_add_component(calendar.get(), event);
    }
    // The _r form returns a buffer the caller owns. It is copied into the QByteArray before being
    // freed.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

} // namespace loans
