#include "catalog/culture_collation.h"

namespace catalog {

QLocale collationLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

CultureCollation::CultureCollation() : CultureCollation(QLocale()) {}

CultureCollation::CultureCollation(const QLocale& locale)
    : m_locale(collationLocale(locale)), m_collator(m_locale) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

QString cultureUpper(QStringView text, const QLocale& locale) {
    return locale.toUpper(text.toString());
}

QString trimText(QStringView text) {
    return text.trimmed().toString();
}

} // namespace catalog
