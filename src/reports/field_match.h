// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the report filter and the count wizard share: the "Books" column a field text names,
// and the comparison of a record's value with a typed one.

#include "catalog/data_set.h"

#include <QLocale>
#include <QString>

#include <stdexcept>

namespace reports {

// A field text that names nothing the operation can use; what() names the field.
class UnknownFieldError : public std::runtime_error {
public:
    explicit UnknownFieldError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The "Books" column that a filter or count field names: "Year" (exactly) names "Year
// Released", any other text the column of that name, exact first, else the one column whose
// name differs only in letter case. -1 when it names none.
qsizetype fieldColumn(const catalog::DataTable& books, QStringView field);

// A typed value against records' values: both trimmed and upper-cased by the culture, then
// compared character by character, so " drama " matches "Drama" but "dra" does not.
class CultureValueMatch {
public:
    CultureValueMatch(QStringView value, const QLocale& locale);
    bool matches(QStringView cell) const;

private:
    QLocale m_locale;
    QString m_key;
};

} // namespace reports
