// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/html_catalog.h"

#include "catalog/catalog_schema.h"
#include "catalog/data_table.h"
#include "reports/field_match.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace reports {

namespace {

// Sorting compares numbers by value where every text of a column reads as one, else texts in
// the page's language, ignoring case; the filter looks for every typed word, ignoring case
// and accents, in a row's text.
constexpr auto kScript = uR"JS(
(function () {
  var table = document.getElementById('catalog');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var box = document.getElementById('filter');
  var count = document.getElementById('count');
  var total = rows.length;
  var lang = document.documentElement.lang || undefined;
  var collator = new Intl.Collator(lang, {sensitivity: 'accent', numeric: false});
  var formatter = new Intl.NumberFormat(lang);
  function fold(text) {
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLocaleLowerCase();
  }
  var texts = rows.map(function (row) { return fold(row.textContent); });
  function number(text) {
    var t = text.replace(/^[^\d.,+-]+|[^\d.,]+$/g, '');
    if (!/^[+-]?[\d.,]+$/.test(t)) return NaN;
    var comma = t.lastIndexOf(','), point = t.lastIndexOf('.');
    if (comma > point && t.length - comma <= 3) t = t.replace(/\./g, '').replace(',', '.');
    else t = t.replace(/,/g, '');
    return parseFloat(t);
  }
  function showCount(shown) {
    count.textContent = shown === total
      ? formatter.format(total) + (total === 1 ? ' DVD' : ' DVDs')
      : shown === 0 ? 'No DVD matches.'
      : formatter.format(shown) + ' of ' + formatter.format(total) + (total === 1 ? ' DVD' : ' DVDs');
  }
  box.hidden = false;
  box.parentNode.hidden = false;
  box.addEventListener('input', function () {
    var words = fold(box.value).split(/\s+/).filter(function (w) { return w.length > 0; });
    var shown = 0;
    rows.forEach(function (row, i) {
      var match = words.every(function (w) { return texts[i].indexOf(w) >= 0; });
      row.hidden = !match;
      if (match) shown++;
    });
    showCount(shown);
  });
  var headers = table.tHead.rows[0].cells;
  Array.prototype.forEach.call(headers, function (th, column) {
    if (!th.hasAttribute('data-sort')) return;
    th.tabIndex = 0;
    function sortBy() {
      var ascending = th.getAttribute('aria-sort') !== 'ascending';
      Array.prototype.forEach.call(headers, function (h) { h.removeAttribute('aria-sort'); });
      th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
      var cells = rows.map(function (row) { return row.cells[column].textContent; });
      var numeric = cells.every(function (t) { return t === '' || !isNaN(number(t)); });
      var order = rows.map(function (row, i) { return i; });
      order.sort(function (a, b) {
        var x = cells[a], y = cells[b], r;
        if (x === '' || y === '') r = (x === '' ? 0 : 1) - (y === '' ? 0 : 1);
        else r = numeric ? number(x) - number(y) : collator.compare(x, y);
        return (ascending ? r : -r) || a - b;
      });
      var fragment = document.createDocumentFragment();
      order.forEach(function (i) { fragment.appendChild(rows[i]); });
      body.appendChild(fragment);
    }
    th.addEventListener('click', sortBy);
    th.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); sortBy(); }
    });
  });
})();
)JS";

constexpr auto kStyle = uR"CSS(
body { font-family: sans-serif; margin: 1em; color: #222; background: #fff; }
h1 { font-size: 1.4em; margin: 0 0 .4em; }
#tools { margin: .5em 0; }
#filter { font-size: 1em; padding: .2em .4em; width: 20em; max-width: 90%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: .25em .5em; text-align: left; vertical-align: top; }
th { background: #eee; position: sticky; top: 0; }
th[data-sort] { cursor: pointer; user-select: none; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
tbody tr:nth-child(even) { background: #f7f7f7; }
tr.out td.loan { color: #a00; font-weight: bold; }
td.cover img { display: block; max-width: 96px; max-height: 96px; }
)CSS";

// The IDs of the discs out now: a loan not yet returned names its disc by ID.
QSet<QString> idsOut(const DataSet& catalog) {
    QSet<QString> out;
    // A catalog without a loans table has no disc out, and the table is looked up only once it is
    // known to exist.
    if (catalog.findTable(kLoanedTo) < 0)
        return out;
    const DataTable& loans = catalog.table(kLoanedTo);
    for (const DataRow& loan : loans.rows()) {
        // Only loans still out are kept. A loan with a blank ID names no disc, so it adds nothing.
        if (loan.view(LoanReturned) == kStillOut && !loan.view(LoanId).isEmpty())
            out.insert(loan.text(LoanId));
    }
    return out;
}

} // namespace

const QStringList& htmlFields() {
    // Built on the first call and kept. It holds the Books columns before BookCoverPicture, in
    // schema order, with BookYear listed as "Year". The cover path and any column after it never
    // appear as a text field.
    static const QStringList fields = [] {
        QStringList names;
        for (qsizetype column = 0; column < BookCoverPicture; ++column) {
            const QString& name = columnNames(CatalogTable::Books).at(column);
            names.append(column == BookYear ? u"Year"_s : name);
        }
        return names;
    }();
    return fields;
}

const QStringList& defaultHtmlFields() {
    static const QStringList fields = {u"DVD"_s,   u"Star"_s,   u"Director"_s, u"Year"_s,
                                       u"Genre"_s, u"Length"_s, u"ID"_s};
    return fields;
}

// Each comma-separated part is trimmed and looked up in htmlFields. The result keeps the spelling
// from htmlFields, not the typed one. A name typed twice appears twice, so its column is shown
// twice. The first unknown part stops the loop with the error.
QStringList chosenHtmlFields(const QString& list) {
    QStringList fields;
    for (const QString& part : list.split(u',')) {
        const QString name = part.trimmed();
        const qsizetype index = findName(htmlFields(), name);
        if (index < 0)
            throw UnknownFieldError(u"There is no field \""_s + name + u"\"; the fields are: "_s +
                                    htmlFields().join(u", "_s) + u'.');
        fields.append(htmlFields()[index]);
    }
    return fields;
}

// Both quote characters are escaped, so the result fits element text and attribute values in
// either kind of quotes. Other characters pass through unchanged, so the output is never shorter
// than the input. The reserve is only a first size; appending entities grows the string past it.
QString htmlEscaped(QStringView text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += u"&#39;"_s;
            break;
        // A NUL in HTML text is a parse error, so it becomes U+FFFD instead of being passed on.
        case u'\0':
            escaped += QChar::ReplacementCharacter;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

namespace {

// The "Books" column of each field, in order; an unknown field is refused.
QList<qsizetype> htmlColumns(const DataTable& books, const QStringList& fields) {
    // The match here is exact, unlike chosenHtmlFields, so fields must already be spelled as
    // htmlFields spells them. A field whose column the table lacks keeps the -1 from findColumn.
    // buildHtmlCatalog then writes an empty cell for it.
    QList<qsizetype> columns;
    for (const QString& field : fields) {
        if (!htmlFields().contains(field))
            throw UnknownFieldError(u"There is no field \""_s + field + u"\"."_s);
        columns.append(books.findColumn(booksColumnOfField(field)));
    }
    return columns;
}

// The cover cell of a record whose picture is at `path`: its thumbnail, read once for every
// disc that shares it, or nothing (and counted) when it cannot be read.
void appendCoverCell(QString& html, const QString& path, const CoverThumbnail& covers,
                     QHash<QString, std::optional<QByteArray>>& pictures, HtmlPage& page) {
    // The cell is written even when empty, so every row keeps one cell under the Cover header. A
    // blank or whitespace-only path is neither read nor counted. A path seen before reuses its
    // stored result, failure included. So a picture shared by three discs is read once, and if
    // unreadable it adds three to coversLeftOut.
    html += u"<td class=\"cover\">"_s;
    if (!path.trimmed().isEmpty()) {
        auto picture = pictures.find(path);
        if (picture == pictures.end())
            picture = pictures.insert(path, covers(path));
        // The data address is base64 text, which is plain ASCII. Latin-1 keeps it unchanged, and
        // it needs no escaping inside the quoted src.
        if (*picture)
            html += u"<img alt=\"\" src=\""_s + QString::fromLatin1(**picture) + u"\">"_s;
        else
            ++page.coversLeftOut;
    }
    html += u"</td>"_s;
}

} // namespace

// The page is built as one string in document order: the head with its style, the count line, the
// hidden filter, the header row, one row per Books record in table order, then the script.
// htmlColumns runs first, so an unknown field throws before any HTML is built. Example: with
// covers and the fields DVD and Year, the headers are Cover, DVD, Year, On loan. Cover has no
// data-sort, so only the other three sort.
HtmlPage buildHtmlCatalog(const DataSet& catalog, const QStringList& fields,
                          const CultureCollation& collation, const CoverThumbnail& covers) {
    const DataTable& books = catalog.table(kBooks);
    const QList<qsizetype> columns = htmlColumns(books, fields);
    const QSet<QString> out = idsOut(catalog);
    const QLocale& culture = collation.locale();
    const qsizetype total = books.rowCount();
    const QString counted = dvdCount(total, culture);

    QString html;
    // A size hint only: about 160 characters per row plus a fixed amount. Appending grows the
    // string past it when needed.
    html.reserve(total * 160 + 8192);
    // The lang attribute is the culture's BCP 47 name. The script reads it to choose its Intl
    // collator and number format, so sorting and its count follow the same culture as the first
    // count line.
    html += u"<!DOCTYPE html>\n<html lang=\""_s + htmlEscaped(culture.bcp47Name()) +
            u"\">\n<head>\n<meta charset=\"utf-8\">\n"
            u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            u"<title>DVD catalog</title>\n<style>"_s +
            QStringView(kStyle) + u"</style>\n</head>\n<body>\n<h1>DVD catalog</h1>\n"_s;
    // The script changes this line only once something is typed in the filter, and then in its own
    // English wording.
    html += u"<p id=\"count\">"_s + htmlEscaped(counted) + u"</p>\n"_s;
    // The filter shows only where the script runs to make it work.
    html += u"<p id=\"tools\" hidden><label>Filter: <input id=\"filter\" type=\"search\" "
            u"autocomplete=\"off\" hidden></label></p>\n"_s;
    html += u"<table id=\"catalog\">\n<thead><tr>"_s;
    if (covers)
        html += u"<th>Cover</th>"_s;
    for (const QString& field : fields)
        html += u"<th data-sort>"_s + htmlEscaped(field) + u"</th>"_s;
    html += u"<th data-sort>On loan</th></tr></thead>\n<tbody>\n"_s;

    HtmlPage page;
    QHash<QString, std::optional<QByteArray>> pictures; // a picture shared by discs, read once
    for (const DataRow& row : books.rows()) {
        // A book is on loan when its ID is among the IDs of loans still out. A book with a blank
        // ID is never marked.
        const bool isOut = !row.view(BookId).isEmpty() && out.contains(row.text(BookId));
        html += isOut ? u"<tr class=\"out\">"_s : u"<tr>"_s;
        // The cover cell is added only when the Cover header is. Each row then has exactly one
        // cell per header, which the script's column indexes rely on.
        if (covers)
            appendCoverCell(html, row.text(BookCoverPicture), covers, pictures, page);
        for (const qsizetype column : columns) {
            html += u"<td>"_s;
            // A column of -1 still gets its empty cell, so the row stays aligned with the headers.
            if (column >= 0)
                html += htmlEscaped(row.view(column));
            html += u"</td>"_s;
        }
        // "On loan" is cell text, so the script sorts and filters on it like any other field. The
        // row's out class colours it through the style sheet.
        html += isOut ? u"<td class=\"loan\">On loan</td></tr>\n"_s : u"<td></td></tr>\n"_s;
    }
    // The script comes after the table so the table, filter and count exist when it runs. It
    // unhides the filter itself.
    html += u"</tbody>\n</table>\n<script>"_s + QStringView(kScript) +
            u"</script>\n</body>\n</html>\n"_s;
    // The page is encoded once, at the end. coversLeftOut has already been counted along the way
    // by appendCoverCell.
    page.bytes = html.toUtf8();
    return page;
}

} // namespace reports
