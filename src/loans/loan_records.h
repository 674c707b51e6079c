// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the loan commands do to and read from the "Loaned to" table, without the window:
// which loan Return closes, what Status says, and the time stamps both loans and returns get.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace loans {

// The loan Return closes: the first open loan, in table order, whose "ID" equals `id` under
// the culture collation; -1 when there is none.
qsizetype loanToReturn(const catalog::DataTable& loans, QStringView id,
                       const catalog::CultureCollation& collation);
// Sets that loan's "Returned" to `stamp`. Returns whether a loan came back.
bool returnLoan(catalog::DataTable& loans, QStringView id, const QString& stamp,
                const catalog::CultureCollation& collation);

// The first open loan, in table order, whose "ID" is exactly `id` (case-sensitive); -1 when
// there is none. Status asks this, not the culture's equality.
qsizetype openLoanOf(const catalog::DataTable& loans, QStringView id);

// Whether the "Books" row `record` has an "ID" of its own: not empty, and no other record's
// "ID" equal to it under the culture collation, as Return compares. A loan names its disc by
// "ID" alone, so only such a disc can be lent, returned or asked after without the command
// reaching another disc's loan.
bool hasOwnId(const catalog::DataTable& books, qsizetype record,
              const catalog::CultureCollation& collation);
// What the loan commands say of a disc without an "ID" of its own.
inline constexpr QStringView kOwnIdNeeded =
    u"Loans are kept by ID: give this DVD an ID of its own first.";
inline constexpr QStringView kOwnIdNeededCaption = u"ID Needed";

struct StatusMessage {
    QString text;
    QString caption;
};
// What Status tells for the disc `id`: who has it, or that it is in the library. An empty
// "Loaned to" table says the latter before any current record is needed; the window checks
// for a current record only after that.
StatusMessage loanStatus(const catalog::DataTable& loans, QStringView id);

// A loan or return stamp: the culture's short date with a four-digit year, then its long time
// with the seconds, without a time-zone name.
QString loanTimeText(const QDateTime& moment, const QLocale& locale = QLocale());

} // namespace loans
