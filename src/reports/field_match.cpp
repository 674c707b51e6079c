// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/field_match.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"

using namespace Qt::StringLiterals;

namespace reports {

qsizetype fieldColumn(const catalog::DataTable& books, QStringView field) {
    return books.findColumn(catalog::booksColumnOfField(field));
}

// The typed value is trimmed and upper-cased once, here, and kept. Each call to matches then only
// folds the cell the same way, so equal keys decide the match.
CultureValueMatch::CultureValueMatch(QStringView value, const QLocale& locale)
    : m_locale(locale), m_key(catalog::cultureUpper(value.trimmed(), locale)) {}

bool CultureValueMatch::matches(QStringView cell) const {
    return catalog::cultureUpper(cell.trimmed(), m_locale) == m_key;
}

} // namespace reports
