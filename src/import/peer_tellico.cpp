// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_tellico.h"

#include "import/peer_xml.h"

#include <QDir>
#include <QHash>

using namespace Qt::StringLiterals;

namespace peer {

bool isTellicoDocument(const xmlNode* root) {
    return xml::isElement(root, "tellico");
}

namespace {

// Tellico's type number of a table field (the cast: actor and role in each row).
constexpr QStringView kTableType = u"8";

// A date field holds <year>, <month> and <day>.
QString dateText(const xmlNode* node) {
    // A part that is missing gives "", and a short part is padded with zeros. Example: year 1999,
    // month 3, day 7 gives "1999-03-07"; a year with no month or day gives "1999--".
    const auto part = [&](const char* name, int width) {
        const xmlNode* found = xml::child(node, name);
        return found != nullptr ? xml::text(found).trimmed().rightJustified(width, u'0')
                                : QString();
    };
    return part("year", 4) + u'-' + part("month", 2) + u'-' + part("day", 2);
}

// A value of a field that is not a list: its text, or a date's parts.
QString scalarValue(const xmlNode* node) {
    // A value counts as a date when it has a <year> child.
    if (xml::child(node, "year") != nullptr)
        return dateText(node);
    return xml::text(node);
}

// A row of a table field: its <column>s joined with ":", empty ones at its end left out.
QString tableRow(const xmlNode* row) {
    QStringList columns;
    for (xmlNode* c = xml::elementFrom(row->children); c != nullptr; c = xml::elementFrom(c->next))
        columns.append(xml::text(c));
    // Example: the columns "Actor", "Role", "" give "Actor:Role". Empty columns in the middle are
    // kept, so a later column keeps its position.
    while (!columns.isEmpty() && columns.last().isEmpty())
        columns.removeLast();
    return columns.join(u':');
}

// The values inside a plural wrapper (<genres><genre>...), joined as Tellico's CSV joins them.
QString listValue(const xmlNode* wrapper, bool table) {
    QStringList values;
    for (xmlNode* v = xml::elementFrom(wrapper->children); v != nullptr;
         v = xml::elementFrom(v->next))
        values.append(table ? tableRow(v) : scalarValue(v));
    return values.join(table ? u"|"_s : u"; "_s);
}

class TellicoReader {
public:
    TellicoReader(const QString& path, SourceFile& file) : m_path(path), m_file(file) {}

    // Each declared field adds a column, titled by its title, or by its name when it has none.
    // Fields of type 8 are remembered as tables, for listValue.
    void readFields(const xmlNode* fields) {
        if (fields == nullptr)
            return;
        for (xmlNode* f = xml::elementFrom(fields->children); f != nullptr;
             f = xml::elementFrom(f->next)) {
            if (!xml::isElement(f, "field"))
                continue;
            const QString name = xml::attribute(f, "name");
            const QString title = xml::attribute(f, "title");
            const qsizetype column = addColumn(name, title.isEmpty() ? name : title);
            if (xml::attribute(f, "type") == kTableType)
                m_tables.insert(column);
        }
    }

    void readEntry(const xmlNode* entry) {
        QStringList row(m_file.table.columns.size());
        for (xmlNode* e = xml::elementFrom(entry->children); e != nullptr;
             e = xml::elementFrom(e->next)) {
            const QString name = xml::name(e);
            qsizetype column = m_columns.value(name, -1);
            QString value;
            if (column >= 0) {
                value = scalarValue(e);
            } else if (name.endsWith(u's') && m_columns.contains(name.chopped(1))) {
                column = m_columns.value(name.chopped(1));
                value = listValue(e, m_tables.contains(column));
            } else {
                // A field the header does not declare: kept under its own name.
                column = addColumn(name, name);
                value = scalarValue(e);
            }
            // The row may be shorter than a column added by this entry or by a later one; finish
            // pads the rest.
            if (row.size() <= column)
                row.resize(column + 1);
            row[column] = value;
        }
        // The place is the entry's id when it is a number, else its 1-based position in the file.
        // Entries are found by the id text, and a repeated id refers to the last entry that has
        // it.
        const QString id = xml::attribute(entry, "id");
        bool numbered = false;
        const qsizetype place = id.toLongLong(&numbered);
        m_rowOfEntry.insert(id, m_file.table.rows.size());
        m_file.table.places.append(numbered ? place : m_file.table.rows.size() + 1);
        m_file.table.rows.append(row);
    }

    void readBorrowers(const xmlNode* borrowers) {
        if (borrowers == nullptr)
            return;
        for (xmlNode* b = xml::elementFrom(borrowers->children); b != nullptr;
             b = xml::elementFrom(b->next)) {
            if (!xml::isElement(b, "borrower"))
                continue;
            const QString borrower = xml::attribute(b, "name");
            for (xmlNode* l = xml::elementFrom(b->children); l != nullptr;
                 l = xml::elementFrom(l->next)) {
                if (!xml::isElement(l, "loan"))
                    continue;
                const QString entry = xml::attribute(l, "entryRef");
                // A loan of an entry the file lacks is left out and noted, so the import's report
                // can tell of it.
                const qsizetype row = m_rowOfEntry.value(entry, -1);
                if (row < 0) {
                    m_file.notes.append(u"The loan to "_s + borrower + u" of entry "_s + entry +
                                        u" was not imported: the file holds no such entry."_s);
                    continue;
                }
                m_file.table.loans.append({borrower, row, xml::attribute(l, "loanDate"),
                                           xml::attribute(l, "dueDate"), xml::text(l)});
            }
        }
    }

    // Must run after the last entry: it pads earlier rows to the final column count, so every row
    // is as long as `columns`.
    void finish() {
        for (QStringList& row : m_file.table.rows)
            row.resize(m_file.table.columns.size());
    }

private:
    // A repeated name points the lookup at the newest column; the older column stays and keeps its
    // values.
    qsizetype addColumn(const QString& name, const QString& title) {
        const qsizetype column = m_file.table.columns.size();
        m_file.table.columns.append(title);
        m_columns.insert(name, column);
        return column;
    }

    QString m_path;
    SourceFile& m_file;
    QHash<QString, qsizetype> m_columns; // by the field's internal name
    QSet<qsizetype> m_tables;
    QHash<QString, qsizetype> m_rowOfEntry; // by the entry's id
};

} // namespace

void readTellico(const xmlNode* root, const QString& path, SourceFile& file) {
    // Without a collection nothing can be read. A missing <fields> only means every column comes
    // from the entries' own elements.
    const xmlNode* collection = xml::child(root, "collection");
    if (collection == nullptr)
        throw ImportError(u'"' + QDir::toNativeSeparators(path) +
                          u"\" is a Tellico file without a collection."_s);
    file.title = xml::attribute(collection, "title");
    file.table.placeWord = u"entry"_s;
    TellicoReader reader(path, file);
    reader.readFields(xml::child(collection, "fields"));
    for (xmlNode* e = xml::elementFrom(collection->children); e != nullptr;
         e = xml::elementFrom(e->next)) {
        if (xml::isElement(e, "entry"))
            reader.readEntry(e);
    }
    // Rows are padded before the loans are read, which only need each entry's row number.
    reader.finish();
    // <borrowers> is a child of the document element, not of the collection.
    reader.readBorrowers(xml::child(root, "borrowers"));
}

} // namespace peer
