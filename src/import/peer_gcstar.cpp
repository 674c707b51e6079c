// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_gcstar.h"

#include "import/peer_xml.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace peer {

// Any type beginning with "GC" is accepted here; readGcstar adds a note when the type is not a
// film collection.
bool isGcstarDocument(const xmlNode* root) {
    return xml::isElement(root, "collection") && xml::attribute(root, "type").startsWith(u"GC");
}

namespace {

// A child element's value: its <line>s, each its <col>s joined with ":" (empty ones at the end
// left out), joined with "|" when any line has two columns and with "; " otherwise; or its
// text when it has no lines.
QString elementValue(const xmlNode* element) {
    // For lines [Actor, Role] and [B, ""], the result is "Actor:Role|B"; single-column lines
    // [Drama] and [Comedy] give "Drama; Comedy".
    QStringList lines;
    bool table = false;
    bool hasLines = false;
    for (xmlNode* line = xml::elementFrom(element->children); line != nullptr;
         line = xml::elementFrom(line->next)) {
        if (!xml::isElement(line, "line"))
            continue;
        hasLines = true;
        QStringList columns;
        for (xmlNode* col = xml::elementFrom(line->children); col != nullptr;
             col = xml::elementFrom(col->next))
            columns.append(xml::text(col));
        // Trailing empty columns are dropped before the line is judged, so a name with an empty
        // role still counts as one column.
        while (!columns.isEmpty() && columns.last().isEmpty())
            columns.removeLast();
        table = table || columns.size() > 1;
        lines.append(columns.join(u':'));
    }
    if (!hasLines)
        return xml::text(element);
    return lines.join(table ? u"|"_s : u"; "_s);
}

class GcstarReader {
public:
    explicit GcstarReader(SourceTable& table) : m_table(table) {}

    void readItem(const xmlNode* item) {
        // The row starts as wide as the columns known so far; `set` widens it when this item
        // brings a new name.
        QStringList row(m_table.columns.size());
        const auto set = [&](const QString& name, const QString& value) {
            const qsizetype column = columnOf(name);
            if (row.size() <= column)
                row.resize(column + 1);
            row[column] = value;
        };
        for (const xmlAttr* a = item->properties; a != nullptr; a = a->next) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(a->name));
            QString value = xml::attribute(item, reinterpret_cast<const char*>(a->name));
            if (name == u"image" && (value.endsWith(u'/') || value.endsWith(u'\\')))
                value.clear();
            set(name, value);
        }
        for (xmlNode* e = xml::elementFrom(item->children); e != nullptr;
             e = xml::elementFrom(e->next))
            set(xml::name(e), elementValue(e));
        bool numbered = false;
        // An id that parses as an integer becomes the place; otherwise the item's 1-based position
        // is used.
        const qsizetype place = xml::attribute(item, "id").toLongLong(&numbered);
        m_table.places.append(numbered ? place : m_table.rows.size() + 1);
        m_table.rows.append(row);
    }

    // Items read before a column first appeared are shorter; this pads every row to the final
    // width, so it must run after the last item.
    void finish() {
        for (QStringList& row : m_table.rows)
            row.resize(m_table.columns.size());
    }

private:
    // An attribute and a child element of the same name share one column, and the element's value,
    // set later, replaces the attribute's.
    qsizetype columnOf(const QString& name) {
        if (const auto found = m_columns.constFind(name); found != m_columns.cend())
            return *found;
        m_table.columns.append(name);
        m_columns.insert(name, m_table.columns.size() - 1);
        return m_table.columns.size() - 1;
    }

    SourceTable& m_table;
    QHash<QString, qsizetype> m_columns;
};

} // namespace

// Only <item> children are read; other elements of the collection are passed over.
void readGcstar(const xmlNode* root, const QString&, SourceFile& file) {
    file.table.placeWord = u"item"_s;
    GcstarReader reader(file.table);
    for (xmlNode* e = xml::elementFrom(root->children); e != nullptr;
         e = xml::elementFrom(e->next)) {
        if (xml::isElement(e, "item"))
            reader.readItem(e);
    }
    reader.finish();
    if (!xml::attribute(root, "type").startsWith(u"GCfilms"))
        file.notes.append(u"The file is a GCstar collection of type "_s +
                          xml::attribute(root, "type") +
                          u", not of films; its fields are offered as they are."_s);
}

} // namespace peer
