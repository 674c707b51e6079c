// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The count wizard's count: how many DVD records hold a value in a field, or all of them.

#include "catalog/data_set.h"
#include "reports/field_match.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace reports {

// The 19 items of the count wizard's field list, in order.
const QStringList& countFields();

// "All" or "Select" (exactly) counts every record and ignores `value`. Any other field text
// names a "Books" column as fieldColumn() does, and the records whose trimmed, upper-cased
// value equals the trimmed, upper-cased `value` are counted. A field text that names no
// column throws UnknownFieldError, whether or not there are records.
qsizetype countRecords(const catalog::DataSet& catalog, const QString& field, const QString& value,
                       const QLocale& locale = QLocale());

// "3 cds are in your library that match."
QString countMessage(qsizetype count);

} // namespace reports
