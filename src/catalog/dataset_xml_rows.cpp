// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set reader's handling of the parser's events of elements and text: the schema's
// elements gathered into its tree, and past it the rows.
#include "catalog/dataset_xml_reader_internal.h"
#include "catalog/xml_text_escapes.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace catalog::detail {

// Attributes that a document type's declarations add by default are left out: the component
// applies none.
void Reader::onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                     const xmlChar* namespaceUri, int, const xmlChar**, int attributeCount,
                     int defaultedCount, const xmlChar** attributes) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Document && reader.m_depth > 0)
            reader.m_schemaPrefix = textOf(prefix);
        reader.startElement(localName, namespaceUri, {attributeCount - defaultedCount, attributes});
    });
}

void Reader::onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.endElement(); });
}

void Reader::onText(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Schema)
            reader.schemaText(reinterpret_cast<const char*>(text), length, false);
        reader.cellText(reinterpret_cast<const char*>(text), length, false);
    });
}

void Reader::onCdata(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Schema)
            reader.schemaText(reinterpret_cast<const char*>(text), length, true);
        reader.cellText(reinterpret_cast<const char*>(text), length, true);
    });
}

void Reader::onComment(void* context, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.breakText(); });
}

void Reader::onInstruction(void* context, const xmlChar*, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.breakText(); });
}

void Reader::startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes) {
    if (m_skipping > 0) {
        ++m_skipping;
        checkSkipped(name);
        return;
    }
    switch (m_stage) {
    case Stage::Document:
        if (m_depth > 0) {
            // The document element's first child must be the schema.
            if (!sameText(namespaceUri, kSchemaNamespaceUtf8) || !sameText(name, "schema"))
                fail(u"it is not a data-set file: the inline schema is missing"_s);
            m_schema = schemaNode(name, namespaceUri, attributes);
            m_schemaPath.push_back(m_schema.get());
            m_stage = Stage::Schema;
        } else {
            bool nil = false;
            m_preserve.push_back(preserves(attributes, false, nil));
        }
        break;
    case Stage::Schema: {
        if (m_schemaPath.size() >= kMaxSchemaDepth)
            fail(u"its schema nests too deeply"_s);
        SchemaNode* parent = m_schemaPath.back();
        parent->children.push_back(schemaNode(name, namespaceUri, attributes));
        m_schemaPath.push_back(parent->children.back().get());
        break;
    }
    case Stage::Rows:
        startRowsElement(name, namespaceUri, attributes);
        return;
    }
    ++m_depth;
}

void Reader::endElement() {
    if (m_skipping > 0) {
        --m_skipping;
        return;
    }
    switch (m_stage) {
    case Stage::Document:
        fail(u"it is not a data-set file: the inline schema is missing"_s);
    case Stage::Schema:
        --m_depth;
        m_schemaPath.pop_back();
        if (m_schemaPath.empty())
            schemaRead();
        break;
    case Stage::Rows:
        endRowsElement();
        break;
    }
}

// ---- Rows: what the component reads of them -------------------------------------------------
//
// Under the document element, an element named like a table is a row; inside a row, an element
// named like one of its table's columns is a cell, wherever it stands, and the first given of
// a column counts. An element of no meaning inside a cell is passed through: its text is the
// cell's. A cell's text is its first run of text that is not empty; a comment, a processing
// instruction or an element ends a run. Where the component's reading is not certain, or
// would need the file read twice, the file is refused rather than read otherwise.

void Reader::startRowsElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes) {
    endTextNode();
    m_run = Run::None;
    bool nil = false;
    const bool preserve = preserves(attributes, m_preserve.back() != 0, nil);
    if (m_rows.empty())
        return startOuterElement(name, namespaceUri, preserve);
    const qsizetype column = m_columns[std::size_t(m_rows.back().table)].find(name);
    const qsizetype table = column < 0 ? m_tables->find(name) : -1;
    if (column >= 0 ? !admitsCell(column, name, namespaceUri) : table < 0 && m_cells.empty())
        return skip(name);
    if (table >= 0)
        checkInnerRow(table, name, namespaceUri);
    ++m_depth;
    m_preserve.push_back(preserve);
    if (column >= 0)
        startCell(column, nil);
    else if (table >= 0)
        startRow(table);
}

// An element outside any row: a row where it stands right under the document element.
void Reader::startOuterElement(ParserName name, const xmlChar* namespaceUri, bool preserve) {
    if (sameText(namespaceUri, kSchemaNamespaceUtf8) && sameText(name, "schema"))
        fail(u"it holds a second inline schema"_s);
    const qsizetype table = m_depth == 1 ? m_tables->find(name) : -1;
    if (table < 0)
        return skip(name);
    requireNoNamespace(name, namespaceUri);
    ++m_depth;
    m_preserve.push_back(preserve);
    startRow(table);
}

// Whether a cell of `column` begins here; false for a cell given twice, which keeps its first
// value. Whether a cell given as nil counts as given is not certain: one given again after it
// is refused.
bool Reader::admitsCell(qsizetype column, ParserName name, const xmlChar* namespaceUri) {
    requireNoNamespace(name, namespaceUri);
    for (const OpenCell& cell : m_cells) {
        if (cell.column == column)
            fail(u"the cell \""_s + columnName(column) + u"\" holds a cell of its own name"_s);
    }
    if (!row().isSet(column)) {
        if (!m_nilCells.empty() &&
            std::find(m_nilCells.begin(), m_nilCells.end(), std::pair(m_rows.size() - 1, column)) !=
                m_nilCells.end())
            fail(u"the cell \""_s + columnName(column) +
                 u"\" is given again after it was given as nil (xsi:nil=\"true\")"_s);
        return true;
    }
    if (!m_cells.empty())
        fail(u"the cell \""_s + columnName(m_cells.back().column) + u"\" holds a second cell \""_s +
             columnName(column) + u"\" of its row"_s);
    return false;
}

// A row inside another row stands outside any cell, and not inside a row of its own table.
void Reader::checkInnerRow(qsizetype table, ParserName name, const xmlChar* namespaceUri) const {
    requireNoNamespace(name, namespaceUri);
    if (!m_cells.empty())
        fail(u"the cell \""_s + columnName(m_cells.back().column) + u"\" holds a row of \""_s +
             tableName(table) + u'"');
    for (const OpenRow& open : m_rows) {
        if (open.table == table)
            fail(u"a row of \""_s + tableName(table) + u"\" holds a row of the same table"_s);
    }
}

void Reader::endRowsElement() {
    endTextNode();
    m_run = Run::None;
    if (!m_cells.empty() && m_cells.back().depth == m_depth) {
        endCell();
    } else if (!m_rows.empty() && m_rows.back().depth == m_depth) {
        m_set.table(m_rows.back().table).appendRow(row().finish());
        m_rows.pop_back();
        while (!m_nilCells.empty() && m_nilCells.back().first == m_rows.size())
            m_nilCells.pop_back();
    }
    --m_depth;
    m_preserve.pop_back();
}

// Whether white space alone is text inside an element: its xml:space, else its parent's; and
// whether xsi:nil marks it as holding no value.
bool Reader::markAttributes(Attributes attributes, bool inherited, bool& nil) const {
    bool preserve = inherited;
    for (int i = 0; i < attributes.count; ++i) {
        const ParserName local = attributes.localName(i);
        if (sameText(local, "space") && sameText(attributes.prefix(i), "xml")) {
            const QByteArrayView space = attributes.value(i);
            if (space != "preserve" && space != "default")
                fail(u"xml:space is \""_s + QString::fromUtf8(space) +
                     u"\", where only \"preserve\" or \"default\" means something"_s);
            preserve = space == "preserve";
        } else if (sameText(local, "nil") &&
                   sameText(attributes.namespaceUri(i), kInstanceNamespaceUtf8)) {
            const QByteArrayView value = attributes.value(i).trimmed();
            if (value != "true" && value != "false" && value != "1" && value != "0")
                fail(u"xsi:nil is \""_s + QString::fromUtf8(attributes.value(i)) +
                     u"\", where only \"true\" or \"false\" means something"_s);
            nil = value == "true" || value == "1";
        }
    }
    return preserve;
}

// Passes over an element of no meaning with all it holds. Should it hold what the component
// may take for rows or cells, the file is refused: whether it looks inside is not certain.
void Reader::skip(ParserName name) {
    m_skipping = 1;
    m_skipped = textOf(name);
}

void Reader::checkSkipped(ParserName name) {
    if (m_stage != Stage::Rows)
        return;
    const qsizetype table = m_tables->find(name);
    const qsizetype column =
        m_rows.empty() ? -1 : m_columns[std::size_t(m_rows.back().table)].find(name);
    if (table >= 0 || column >= 0)
        fail(u"the element \""_s + m_skipped +
             u"\", which means nothing here, holds an element \""_s + textOf(name) +
             u"\" named like a "_s + (column >= 0 ? u"cell"_s : u"row"_s));
}

void Reader::requireNoNamespace(ParserName name, const xmlChar* namespaceUri) const {
    if (namespaceUri != nullptr && *namespaceUri != 0)
        fail(u"the element \""_s + textOf(name) + u"\" is in the namespace \""_s +
             textOf(namespaceUri) + u"\", which the schema does not give its rows"_s);
}

QString Reader::tableName(qsizetype table) const {
    return m_set.table(table).name();
}

QString Reader::columnName(qsizetype column) const {
    return m_set.table(m_rows.back().table).columnNames().at(column);
}

void Reader::startRow(qsizetype table) {
    if (m_builders.size() <= m_rows.size())
        m_builders.push_back(std::make_unique<RowBuilder>());
    m_rows.push_back({table, m_depth});
    row().start(m_set.table(table).columnCount());
    m_columns[std::size_t(table)].restart();
}

void Reader::startCell(qsizetype column, bool nil) {
    if (!m_cells.empty()) {
        // The cell around stops gathering: its text is final unless it has none yet.
        OpenCell& outer = m_cells.back();
        if (outer.state == CellState::Gathering && row().cellLength() > 0) {
            finishCellText();
            row().endCell();
            outer.state = CellState::Done;
        } else if (outer.state == CellState::Gathering) {
            outer.state = CellState::Waiting;
        }
    }
    m_cells.push_back({column, m_depth, CellState::Waiting, nil});
}

void Reader::endCell() {
    const OpenCell cell = m_cells.back();
    m_cells.pop_back();
    if (cell.state == CellState::Done)
        return;
    if (cell.state == CellState::Gathering)
        finishCellText();
    // A cell given as nil that holds no text stays unset: the builder sets a cell only at its
    // end.
    if (cell.nil && (cell.state == CellState::Waiting || row().cellLength() == 0)) {
        m_nilCells.emplace_back(m_rows.size() - 1, cell.column);
        return;
    }
    if (cell.state == CellState::Waiting)
        row().beginCell(cell.column);
    row().endCell();
}

void Reader::finishCellText() {
    if (m_input.marked())
        row().truncateCell(unescapeCell(row().cellData(), row().cellLength()));
}

void Reader::cellText(const char* text, qsizetype length, bool cdata) {
    if (m_skipping > 0 || m_cells.empty() || m_cells.back().state == CellState::Done)
        return;
    if (!cdata && m_nodeStart >= 0) {
        row().appendUtf8(text, length);
        return;
    }
    if (cdata)
        endTextNode();
    OpenCell& cell = m_cells.back();
    const bool empty = cell.state == CellState::Waiting || row().cellLength() == 0;
    if (m_run == Run::Passed || (m_run == Run::None && !empty)) {
        if (cdata)
            m_run = Run::Passed;
        return;
    }
    if (cell.state == CellState::Waiting) {
        row().beginCell(cell.column);
        cell.state = CellState::Gathering;
    }
    if (cdata)
        m_run = Run::Taken;
    else
        m_nodeStart = row().cellLength();
    row().appendUtf8(text, length);
}

// A text node has ended: white space alone is no node, unless xml:space keeps it.
void Reader::takeTextNode() {
    const qsizetype start = std::exchange(m_nodeStart, -1);
    if (m_preserve.back() != 0) {
        m_run = Run::Taken;
        return;
    }
    RowBuilder& builder = row();
    switch (textKind(builder.cellData() + start, builder.cellLength() - start)) {
    case TextKind::Content:
        m_run = Run::Taken;
        break;
    case TextKind::Space:
        builder.truncateCell(start);
        break;
    case TextKind::SpaceByReference:
        fail(u"the cell \""_s + columnName(m_cells.back().column) +
             u"\" holds only white space, some of it written as character references such as "
             "&#x20;: write it as it is, or mark the cell xml:space=\"preserve\""_s);
    }
}

void Reader::breakText() {
    if (m_stage != Stage::Rows || m_skipping > 0)
        return;
    endTextNode();
    m_run = Run::None;
}

} // namespace catalog::detail
