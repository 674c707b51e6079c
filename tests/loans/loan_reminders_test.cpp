// SPDX-License-Identifier: GPL-3.0-or-later
// Reminders of loans: the calendar file read back by libical's own parser, and the tool's
// overdue and calendar commands as cron and a calendar program run them.

#include "loans/loan_calendar.h"

#include "catalog/dataset_xml.h"
#include "loan_test_catalog.h"
#include "loans/loan_records.h"
#include "loans/loan_terms.h"
#include "tool_run.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace catalog;
using namespace loans;
using namespace loans_test;
using namespace Qt::StringLiterals;

namespace {

const QString kTricky = u"M\u00fcller-L\u00fcdenscheidt, Zo\u00eb; \\ the elder"_s;
const QString kLongTitle = u"Lock, Stock; and Two Smoking Barrels \u2014 \u00dcberl\u00e4nge "
                           u"mit \u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc und "
                           u"noch viel mehr Text"_s;

QString stamp(QDate day) {
    return loanTimeText(QDateTime(day, QTime(10, 0)), QLocale(u"en_US"_s));
}

void lend(DataSet& set, const QString& name, const QString& id, QDate loaned, const QString& due,
          const QString& note = {}) {
    addLoan(set, name, id, stamp(loaned));
    storeLoanTerms(set, {name, id, stamp(loaned)}, {due, note});
}

// Two open loans with due dates (one with a long, tricky title and name, and a note of two
// lines), one open loan without a date, one returned.
DataSet reminderCatalog() {
    DataSet set = newCatalog();
    addRecord(set, kLongTitle, u"L1"_s);
    addRecord(set, u"Alien"_s, u"A1"_s);
    addRecord(set, u"Brazil"_s, u"B2"_s);
    lend(set, kTricky, u"L1"_s, QDate(2024, 2, 1), u"2024-03-01"_s,
         u"call first, then ring;\nsecond line"_s);
    lend(set, u"Ann"_s, u"A1"_s, QDate(2024, 3, 1), u"2024-03-20"_s);
    lend(set, u"Bob"_s, u"B2"_s, QDate(2024, 3, 1), u"someday"_s);
    lend(set, u"Cleo"_s, u"B2"_s, QDate(2024, 1, 1), u"2024-01-10"_s);
    set.table(kLoanedTo).setText(2, LoanReturned, stamp(QDate(2024, 1, 12))); // Cleo
    return set;
}

struct Event {
    QString uid, summary, description;
    QDate start, end;
};

// The events of an iCalendar text as libical's parser reads them.
QList<Event> parsedEvents(const QByteArray& text) {
    QList<Event> events;
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    if (!calendar) {
        ADD_FAILURE() << "not an iCalendar text";
        return events;
    }
    const auto day = [](icaltimetype t) {
        EXPECT_TRUE(t.is_date);
        return QDate(t.year, t.month, t.day);
    };
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        events.append({QString::fromUtf8(icalcomponent_get_uid(event)),
                       QString::fromUtf8(icalcomponent_get_summary(event)),
                       QString::fromUtf8(icalcomponent_get_description(event)),
                       day(icalcomponent_get_dtstart(event)), day(icalcomponent_get_dtend(event))});
    }
    icalcomponent_free(calendar);
    return events;
}

} // namespace

// One all-day event per open loan with a due date; names, titles and notes come back exactly
// through folding and escaping.
TEST(LoanCalendar, ReadsBackWithItsEventsAndTexts) {
    const QDateTime made(QDate(2024, 3, 9), QTime(8, 0), Qt::UTC);
    const QByteArray text = loanCalendar(reminderCatalog(), made);
    const QList<Event> events = parsedEvents(text);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].summary, u"Return Alien (Ann)"_s);
    EXPECT_EQ(events[0].start, QDate(2024, 3, 20));
    EXPECT_EQ(events[0].end, QDate(2024, 3, 21));
    EXPECT_EQ(events[1].summary, u"Return "_s + kLongTitle + u" ("_s + kTricky + u')');
    EXPECT_EQ(events[1].start, QDate(2024, 3, 1));
    EXPECT_EQ(events[1].description, u"ID: L1\nLoaned: "_s + stamp(QDate(2024, 2, 1)) +
                                         u"\nNote: call first, then ring;\nsecond line"_s);
    EXPECT_NE(events[0].uid, events[1].uid);
    EXPECT_EQ(events[1].uid, loanEventUid(kTricky, u"L1"_s, stamp(QDate(2024, 2, 1))));
    EXPECT_TRUE(text.contains("DTSTAMP:20240309T080000Z"));

    // The lines as the standard has them: CRLF ends, at most 75 octets, continuation lines
    // starting with a space and never splitting a character; text escapes.
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends in CRLF";
    bool folded = false;
    for (const QByteArray& line : text.chopped(2).split('\n')) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_LE(line.size() - 1, 75);
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(line));
        EXPECT_FALSE(utf8.hasError());
        folded = folded || line.startsWith(' ');
    }
    EXPECT_TRUE(folded) << "the long summary is folded";
    const QByteArray unfolded = QByteArray(text).replace("\r\n ", "");
    EXPECT_TRUE(unfolded.contains("SUMMARY:Return Lock\\, Stock\\; and Two"));
    EXPECT_TRUE(unfolded.contains("then ring\\;\\nsecond line"));
    EXPECT_TRUE(unfolded.contains("Zo\xc3\xab\\; \\\\ the elder)"));

    // No open loan with a date: a calendar without events.
    EXPECT_TRUE(parsedEvents(loanCalendar(newCatalog(), made)).isEmpty());
}

// cron mails what the command prints when it exits with 3.
TEST(LoanTool, OverdueLinesAndExitStatus) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"loans.dvd"_s);
    writeDataSetXml(reminderCatalog(), path);
    const QString tricky = kTricky + u'\t' + kLongTitle + u"\tL1\t2024-03-01\t"_s;
    const struct {
        QString on;
        int status;
        QString out;
    } cases[] = {
        {u"2024-03-01"_s, 0, {}},
        {u"2024-03-02"_s, 3, tricky + u"1 day late\n"_s},
        {u"2024-03-21"_s, 3,
         tricky + u"20 days late\n"_s + u"Ann\tAlien\tA1\t2024-03-20\t1 day late\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on.toStdString());
        const ToolRun run = runTool({u"overdue"_s, path, u"--on"_s, c.on});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, QString());
    }

    const ToolRun badDay = runTool({u"overdue"_s, path, u"--on"_s, u"2024-02-30"_s});
    EXPECT_EQ(badDay.status, 1);
    EXPECT_EQ(badDay.err, u"\"2024-02-30\" is not a date of the form yyyy-MM-dd.\n"_s);
    EXPECT_EQ(runTool({u"overdue"_s, dir.filePath(u"none.dvd"_s)}).status, 1);
    EXPECT_EQ(runTool({u"overdue"_s, path, u"--on"_s}).status, 2);
    // Today, whatever day that is: the loans of 2024 are long overdue.
    EXPECT_EQ(runTool({u"overdue"_s, path}).status, 3);
}

TEST(LoanTool, CalendarFileKeepsItsUidsFromRunToRun) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"loans.dvd"_s);
    writeDataSetXml(reminderCatalog(), path);
    QList<Event> runs[2];
    for (QList<Event>& events : runs) {
        const QString ics = dir.filePath(u"loans.ics"_s);
        const ToolRun run = runTool({u"calendar"_s, path, ics});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QFile file(ics);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        events = parsedEvents(file.readAll());
    }
    ASSERT_EQ(runs[0].size(), 2);
    for (qsizetype i = 0; i < 2; ++i)
        EXPECT_EQ(runs[0][i].uid, runs[1][i].uid);
    const ToolRun toStandardOutput = runTool({u"calendar"_s, path, u"-"_s});
    EXPECT_EQ(parsedEvents(toStandardOutput.out.toUtf8()).size(), 2);
    EXPECT_EQ(runTool({u"calendar"_s, path}).status, 2);
}
