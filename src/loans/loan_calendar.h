// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reminders for a calendar program: one all-day event on the due date of every open loan
// that has one, as an iCalendar file.

#include "catalog/data_set.h"

#include <QByteArray>
#include <QDateTime>

namespace loans {

// The iCalendar text (CRLF lines, folded and escaped as calendars read them) of the open loans
// with a due date: "Return TITLE (Name)" on that day, the ID, the loan's date and its note in
// the description, and a UID made of the loan's name, ID and date, so that a calendar which
// reads the file again updates its events instead of doubling them. `stamp` is the moment the
// file is made.
QByteArray loanCalendar(const catalog::DataSet& catalog, const QDateTime& stamp);

// An event's UID for the loan named by these three values.
QString loanEventUid(const QString& name, const QString& id, const QString& loanedDate);

} // namespace loans
