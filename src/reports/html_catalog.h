// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalog as one web page to share: a plain HTML table of every DVD with the chosen
// fields and an on-loan mark, readable with scripts off; an inline script only sorts the table
// by a header click and filters it by the words typed. Nothing is fetched from the network,
// and every catalog value is escaped, so no value can add markup or script to the page.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace reports {

// The fields a page may show: the record's own fields by name ("Year" for "Year Released"),
// but the cover picture's path, which --covers shows as the picture.
const QStringList& htmlFields();
const QStringList& defaultHtmlFields();
// The names in a comma-separated list, any letter case taken; an unknown one throws
// UnknownFieldError naming the fields there are.
QStringList chosenHtmlFields(const QString& list);

// A cover picture as a thumbnail to embed ("data:image/jpeg;base64,..."), or nothing when the
// file cannot be read as a picture.
using CoverThumbnail = std::function<std::optional<QByteArray>(const QString& path)>;

struct HtmlPage {
    QByteArray bytes;            // UTF-8
    qsizetype coversLeftOut = 0; // pictures named by a record that could not be read
};

// With `covers`, each record's "Cover Picture" is shown through it; without, no pictures.
HtmlPage buildHtmlCatalog(const catalog::DataSet& catalog, const QStringList& fields,
                          const catalog::CultureCollation& collation,
                          const CoverThumbnail& covers = {});

// Text escaped for an HTML element's content or a quoted attribute value.
QString htmlEscaped(QStringView text);

} // namespace reports
