// SPDX-License-Identifier: GPL-3.0-or-later
// Reminders of the loans: the overdue list for cron to mail, and a calendar of due dates.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "loans/loan_calendar.h"
#include "loans/loan_reports.h"
#include "loans/loan_terms.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// The status with which `overdue` tells that a loan is late, apart from failures (1) and
// command lines it does not understand (2).
constexpr int kSomeOverdue = 3;

// One value of a line: its tabs and line breaks would split the line.
QString field(QString text) {
    // Replaces each tab, carriage return and line feed with a space, so a borrower typed as
    // "Ann\tLee" prints as "Ann Lee" and the line keeps exactly five tab-separated columns.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// Takes either CATALOG alone or CATALOG --on DATE with "--on" second; a malformed date is a
// failure (status 1), not a usage error, and names the text that was given.
int runOverdue(const QStringList& args, std::FILE* out) {
    QDate today = QDate::currentDate();
    if (args.size() == 3 && args[1] == u"--on") {
        const std::optional<QDate> on = loans::isoDate(args[2]);
        if (!on)
            throw std::runtime_error(
                QString(u"\""_s + args[2] + u"\" is not a date of the form yyyy-MM-dd."_s)
                    .toStdString());
        today = *on;
    } else if (args.size() != 1) {
        throw UsageError();
    }
    const catalog::DataSet catalog = catalog::readCatalogFile(args[0]);
    const catalog::DataTable& loaned = catalog.table(catalog::kLoanedTo);
    const QList<loans::OverdueLoan> overdue = loans::overdueLoans(catalog, today);
    // The IDs of all late loans are gathered first, so firstTitles looks up the titles in one pass
    // for the whole list.
    QSet<QString> ids;
    for (const loans::OverdueLoan& late : overdue)
        ids.insert(loaned.text(late.loan, catalog::LoanId));
    const QHash<QString, QString> titles = loans::firstTitles(catalog.table(catalog::kBooks), ids);
    QString lines;
    for (const loans::OverdueLoan& late : overdue) {
        const QString id = loaned.text(late.loan, catalog::LoanId);
        // Columns: borrower, title, ID, due date, days late; an ID with no title in Books gives an
        // empty title column, since QHash::value returns an empty QString.
        lines += QStringList{field(loaned.text(late.loan, catalog::LoanName)),
                             field(titles.value(id)), field(id), loans::isoDateText(late.due),
                             loans::dayCount(late.daysLate) + u" late"_s}
                     .join(u'\t') +
                 u'\n';
    }
    // The list always goes to standard output through Output, whose finish flushes it; nothing is
    // printed when no loan is late.
    Output output(kStandardOutput.toString(), out);
    output.write(lines.toUtf8());
    output.finish();
    // Returned rather than thrown, since overdue is registered with runWithStatus; run passes it
    // on as the exit status.
    return overdue.isEmpty() ? 0 : kSomeOverdue;
}

void runCalendar(const QStringList& args, std::FILE* out) {
    // Exactly the catalog and the output path; "-" writes the calendar to standard output.
    if (args.size() != 2)
        throw UsageError();
    const QByteArray calendar =
        loans::loanCalendar(catalog::readCatalogFile(args[0]), QDateTime::currentDateTimeUtc());
    Output output(args[1], out);
    output.write(calendar);
    output.finish();
}

} // namespace

// overdue has no run function (nullptr) and puts runOverdue in the last slot, runWithStatus, so
// that run returns its status instead of 0.
QList<Command> loanCommands() {
    return {
        {u"overdue"_s,
         u"overdue CATALOG [--on yyyy-MM-dd]"_s,
         u"print the loans past their due date, one a line; exit 3 when there is one"_s,
         nullptr,
         {{u"--on"_s, u"yyyy-MM-dd"_s, u"the day to count from instead of today"_s}},
         u"Each line holds, apart by tabs: the borrower, the title, the ID, the due date and "
         u"how many days late, the latest first.\n"
         u"Exit status: 0 when no loan is overdue, 3 when one is, 1 when the catalog cannot be "
         u"read, 2 for a command line that is not understood."_s,
         runOverdue},
        {u"calendar"_s,
         u"calendar CATALOG OUT.ics"_s,
         u"write an iCalendar file with an all-day event on the due date of every open loan"_s,
         runCalendar,
         {},
         u"Each event is \"Return TITLE (NAME)\" and keeps its UID from run to run, so a "
         u"calendar that reads the file again updates its events. "_s +
             kStandardOutputHelp.toString()},
    };
}

} // namespace tool
