// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set reader: libxml2's SAX parser over the rewritten input, its events turned into
// the schema's tree and then into rows. Its handlers stay in this one file, where the
// compiler folds the calls of the rows' events into one another.
#include "catalog/dataset_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/dataset_xml_reader_internal.h"
#include "catalog/regular_file.h"
#include "catalog/xml_input.h"
#include "catalog/xml_text_escapes.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

using namespace detail;

// Reads a data set from the parser's events as the file streams through it: the inline
// schema is gathered into a tree, and each row then goes straight into its table.
class Reader {
public:
    Reader(std::unique_ptr<QIODevice> source, const QString& sourceName, const DataSet* shape,
           PrepareTables prepare = {})
        : m_source(sourceName), m_shape(shape), m_prepare(std::move(prepare)),
          m_input(std::move(source)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (m_parser == nullptr)
            return;
        // An entity declaration, even one that is then refused, makes the parser keep a
        // document of its own, which is ours to free.
        if (m_parser->myDoc != nullptr)
            xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }

    DataSet read();

private:
    // Deeper than any schema the component writes (five levels) or anyone would write by hand.
    static constexpr std::size_t kMaxSchemaDepth = 256;
    enum class Stage { Document, Schema, Rows };

    // The parser's calls. Nothing may be thrown through the parser: what a handler throws is
    // kept, the parser is stopped, and read() throws it once the parser has returned.
    template <typename Handle> static void guarded(void* context, Handle handle);
    static int readInput(void* context, char* buffer, int size);
    static void onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                        const xmlChar* namespaceUri, int namespaceCount, const xmlChar** namespaces,
                        int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void onEnd(void* context, const xmlChar* localName, const xmlChar* prefix,
                      const xmlChar* namespaceUri);
    static void onText(void* context, const xmlChar* text, int length);
    static void onCdata(void* context, const xmlChar* text, int length);
    static void onReference(void* context, const xmlChar* name);
    static void onEntityDeclaration(void* context, const xmlChar* name, int type,
                                    const xmlChar* publicId, const xmlChar* systemId,
                                    xmlChar* content);
    static void onError(void* context, xmlErrorPtr error);

    static void onComment(void* context, const xmlChar* text);
    static void onInstruction(void* context, const xmlChar* target, const xmlChar* data);

    void startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    void endElement();
    void schemaRead();
    void requireNothingAfterDocument();
    // The rows part, as the component reads it (see the section on rows).
    void startRowsElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    void startOuterElement(ParserName name, const xmlChar* namespaceUri, bool preserve);
    bool admitsCell(qsizetype column, ParserName name, const xmlChar* namespaceUri);
    void checkInnerRow(qsizetype table, ParserName name, const xmlChar* namespaceUri) const;
    void endRowsElement();
    // Most elements have no attributes: those are decided here, without a call.
    bool preserves(Attributes attributes, bool inherited, bool& nil) const {
        return attributes.count == 0 ? inherited : markAttributes(attributes, inherited, nil);
    }
    bool markAttributes(Attributes attributes, bool inherited, bool& nil) const;
    void skip(ParserName name);
    void checkSkipped(ParserName name);
    void requireNoNamespace(ParserName name, const xmlChar* namespaceUri) const;
    QString tableName(qsizetype table) const;
    QString columnName(qsizetype column) const;
    RowBuilder& row() { return *m_builders[m_rows.size() - 1]; }
    void startRow(qsizetype table);
    void startCell(qsizetype column, bool nil);
    void endCell();
    void finishCellText();
    void cellText(const char* text, qsizetype length, bool cdata);
    // Called at every element's start and end: most have no text node open.
    void endTextNode() {
        if (m_nodeStart >= 0)
            takeTextNode();
    }
    void takeTextNode();
    void breakText();
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(const QString& what, int line, int column) const;
    [[noreturn]] void failAtParser() const;
    std::unique_ptr<SchemaNode> schemaNode(ParserName name, const xmlChar* namespaceUri,
                                           const Attributes& attributes) const;
    DatasetSchema schema() const;
    void schemaText(const char* text, qsizetype length, bool cdata) const;

    QString m_source;
    const DataSet* m_shape;
    PrepareTables m_prepare;
    XmlInput m_input;
    xmlParserCtxtPtr m_parser = nullptr;
    std::exception_ptr m_thrown;
    std::optional<ParserError> m_error;

    Stage m_stage = Stage::Document;
    int m_depth = 0;       // elements open and not skipped
    qint64 m_skipping = 0; // elements open inside one being skipped, itself included
    std::unique_ptr<SchemaNode> m_schema;
    QString m_schemaPrefix; // the prefix the schema's own elements bear, for its type names
    std::vector<SchemaNode*> m_schemaPath; // the schema's open elements
    DataSet m_set;
    NumberedColumns m_numbered;
    std::optional<NameIndex> m_tables;
    std::vector<NameIndex> m_columns;
    QString m_skipped; // the element being skipped, for messages
    // xml:space of each element open in the rows part: bytes, not bits, since it is pushed and
    // popped for every element.
    std::vector<char> m_preserve;

    struct OpenRow {
        qsizetype table;
        int depth;
    };
    std::vector<OpenRow> m_rows;                         // a row may hold a row of another table
    std::vector<std::unique_ptr<RowBuilder>> m_builders; // one per open row, kept for the next
    // A cell gathers straight into its row's builder, which gathers one cell at a time: a cell
    // holding another stops gathering while the inner one is read.
    enum class CellState : char {
        Waiting,   // empty so far, and not begun in the builder
        Gathering, // begun in the builder
        Done,      // its text is final and handed to the builder
    };
    struct OpenCell {
        qsizetype column;
        int depth;
        CellState state;
        bool nil; // marked xsi:nil: without text it stays unset
    };
    std::vector<OpenCell> m_cells; // of the innermost row
    // The cells given as nil, and so left unset, in the rows open: (row, column), innermost last.
    std::vector<std::pair<std::size_t, qsizetype>> m_nilCells;
    // A cell's text is its first run of text that is not empty: consecutive text and CDATA
    // nodes, white space alone being no node unless kept by xml:space.
    enum class Run { None, Taken, Passed };
    Run m_run = Run::None;
    qsizetype m_nodeStart = -1; // where the text node being taken began in its cell, or -1
};

template <typename Handle> void Reader::guarded(void* context, Handle handle) {
    auto* reader = static_cast<Reader*>(context);
    if (reader->m_thrown)
        return;
    try {
        handle(*reader);
    } catch (...) {
        reader->m_thrown = std::current_exception();
        xmlStopParser(reader->m_parser);
    }
}

int Reader::readInput(void* context, char* buffer, int size) {
    return static_cast<int>(static_cast<Reader*>(context)->m_input.read(buffer, size));
}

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

void Reader::onReference(void* context, const xmlChar* name) {
    guarded(context, [&](Reader& reader) {
        reader.fail(u"it refers to the undeclared entity \""_s + textOf(name) + u'"');
    });
}

void Reader::onEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*,
                                 xmlChar*) {
    // A bare document type is harmless; entities could expand without end.
    guarded(context, [](Reader& reader) {
        reader.fail(u"its document type declares entities, which data-set files never use"_s);
    });
}

void Reader::onError(void* context, xmlErrorPtr error) {
    auto* reader = static_cast<Reader*>(context);
    if (error == nullptr || error->level == XML_ERR_WARNING || reader->m_error || reader->m_thrown)
        return;
    // Any text names a namespace, as far as reading is concerned.
    if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE)
        return;
    ParserError found;
    found.code = error->code;
    found.message = QString::fromUtf8(error->message).simplified();
    found.first = QString::fromUtf8(error->str1);
    found.second = QString::fromUtf8(error->str2);
    found.number = error->int1;
    found.line = error->line;
    found.column = error->int2;
    found.atEnd = reader->m_input.exhausted() && endedTooEarly(*reader->m_parser, *error);
    if (error->code == XML_ERR_UNDECLARED_ENTITY || error->code == XML_WAR_UNDECLARED_ENTITY)
        found.entity = QString::fromUtf8(error->str1);
    reader->m_error = std::move(found);
    xmlStopParser(reader->m_parser);
}

void Reader::fail(const QString& what) const {
    failAt(what, m_parser != nullptr ? xmlSAX2GetLineNumber(m_parser) : 0,
           m_parser != nullptr ? xmlSAX2GetColumnNumber(m_parser) : 0);
}

void Reader::failAt(const QString& what, int line, int column) const {
    QString message = u"Cannot read \""_s + m_source + u"\": "_s + what;
    if (line > 0)
        message +=
            u" (line "_s + QString::number(line) + u", column "_s + QString::number(column) + u')';
    throw FileFormatError(message + u'.');
}

void Reader::failAtParser() const {
    if (m_input.outOfMemory())
        throw std::bad_alloc();
    if (!m_input.failure().isEmpty())
        throw FileFormatError(u"Cannot read \""_s + m_source + u"\": "_s + m_input.failure() +
                              u'.');
    if (!m_error)
        fail(u"it is not a well-formed XML document"_s);
    if (m_error->code == XML_ERR_NO_MEMORY)
        throw std::bad_alloc();
    if (m_error->entity)
        failAt(u"it refers to the undeclared entity \""_s + *m_error->entity + u'"', m_error->line,
               m_error->column);
    const QString why = m_error->atEnd ? u"the file ends too early; it is empty or cut short"_s
                                       : parserReason(*m_error);
    throw FileFormatError(u"Cannot read \""_s + m_source +
                          u"\": it is not a well-formed XML document (line "_s +
                          QString::number(m_error->line) + u", column "_s +
                          QString::number(m_error->column) + u"): "_s + why + u'.');
}

// One element of the schema, with the attributes reading needs; values that cannot mean
// anything refuse the file at once, with their place.
std::unique_ptr<SchemaNode> Reader::schemaNode(ParserName name, const xmlChar* namespaceUri,
                                               const Attributes& attributes) const {
    auto node = std::make_unique<SchemaNode>();
    node->inSchemaNamespace = sameText(namespaceUri, kSchemaNamespaceUtf8);
    node->name = textOf(name);
    node->line = xmlSAX2GetLineNumber(m_parser);
    node->column = xmlSAX2GetColumnNumber(m_parser);
    const DatasetSchema schema = this->schema();
    for (int i = 0; i < attributes.count; ++i) {
        const xmlChar* space = attributes.namespaceUri(i);
        const AttributeSpace where = space == nullptr                      ? AttributeSpace::None
                                     : sameText(space, kDataNamespaceUtf8) ? AttributeSpace::Data
                                                                           : AttributeSpace::Other;
        schema.addAttribute(*node, where,
                            QByteArrayView(reinterpret_cast<const char*>(attributes.localName(i))),
                            QString::fromUtf8(attributes.value(i)));
    }
    return node;
}

DatasetSchema Reader::schema() const {
    return DatasetSchema(
        [this](const SchemaNode* node, const QString& what) {
            if (node != nullptr)
                failAt(u"its schema "_s + what, node->line, node->column);
            fail(u"its schema "_s + what);
        },
        m_schemaPrefix);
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

void Reader::schemaRead() {
    // Read even when a shape is given, to check it.
    SchemaReading reading = schema().dataSet(*m_schema);
    m_schema.reset();
    DataSet set = std::move(reading.set);
    m_numbered = std::move(reading.numbered);
    if (m_shape != nullptr) {
        DataSet fromShape(m_shape->name());
        fromShape.setLocale(m_shape->locale());
        for (DataTable table : m_shape->tables()) {
            table.clearRows();
            fromShape.addTable(std::move(table));
        }
        fromShape.setConstraints(constraintsWithin(set.constraints(), fromShape));
        set = std::move(fromShape);
    }
    m_set = std::move(set);
    if (m_prepare)
        m_prepare(m_set);
    QStringList tableNames;
    for (const DataTable& table : m_set.tables()) {
        tableNames.append(table.name());
        m_columns.emplace_back(m_parser->dict, table.columnNames(), true);
    }
    m_tables.emplace(m_parser->dict, tableNames, false);
    m_stage = Stage::Rows;
}

// A schema holds no text but white space, outside its documentation.
void Reader::schemaText(const char* text, qsizetype length, bool cdata) const {
    for (const SchemaNode* open : m_schemaPath) {
        if (open->isXs(u"annotation"))
            return;
    }
    if (cdata || !isSchemaSpace(QByteArrayView(text, length)))
        fail(u"its schema holds text inside <xs:"_s + m_schemaPath.back()->name +
             u">, where only declarations may stand"_s);
}

DataSet Reader::read() {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onText;
    handler.ignorableWhitespace = onText;
    handler.cdataBlock = onCdata;
    handler.comment = onComment;
    handler.processingInstruction = onInstruction;
    handler.reference = onReference;
    handler.entityDecl = onEntityDeclaration;
    handler.serror = onError;
    m_parser =
        xmlCreateIOParserCtxt(&handler, this, readInput, nullptr, this, XML_CHAR_ENCODING_NONE);
    if (m_parser == nullptr)
        throw std::bad_alloc();
    // No limit on the size of a text or a name, since entities are refused; nothing is ever
    // fetched from the network.
    xmlCtxtUseOptions(m_parser, XML_PARSE_HUGE | XML_PARSE_NONET);
    xmlParseDocument(m_parser);
    if (m_thrown)
        std::rethrow_exception(m_thrown);
    if (m_error || m_parser->wellFormed == 0 || !m_input.failure().isEmpty() ||
        m_input.outOfMemory())
        failAtParser();
    requireNothingAfterDocument();
    requireNumberedCells(m_set, m_numbered, [this](const QString& what) { failAt(what, 0, 0); });
    return std::move(m_set);
}

// The parser takes a NUL byte for the end of its input: what stands from there on, a file's
// zero padding say, it never sees.
void Reader::requireNothingAfterDocument() {
    const xmlParserInputPtr input = m_parser->input;
    char next = 0;
    if (input != nullptr && input->cur < input->end) {
        next = static_cast<char>(*input->cur);
    } else {
        const qint64 got = m_input.read(&next, 1);
        if (got < 0)
            failAtParser();
        if (got == 0)
            return;
    }
    fail(next == 0 ? u"a NUL character follows the end of its document element"_s
                   : u"something follows the end of its document element"_s);
}

// Running out of memory is told as what it means for the file: it is too big to open here.
template <typename Read> DataSet readGuarded(const QString& sourceName, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw FileFormatError(u"\""_s + sourceName +
                          u"\" is too large to open: there is not enough memory."_s);
}

DataSet parseBytes(const QByteArray& bytes, const QString& sourceName, const DataSet* shape) {
    if (bytes.isEmpty())
        throw FileFormatError(u"Cannot read \""_s + sourceName + u"\": the file is empty."_s);
    return readGuarded(sourceName, [&] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return Reader(std::move(buffer), sourceName, shape).read();
    });
}

DataSet readFile(const QString& path, const DataSet* shape, const PrepareTables& prepare = {}) {
    auto file = std::make_unique<QFile>();
    if (const QString why = openRegularFile(*file, path); !why.isEmpty())
        throw FileFormatError(u"Cannot open \""_s + path + u"\": "_s + why + u'.');
    if (file->size() == 0)
        throw FileFormatError(u"Cannot read \""_s + path + u"\": the file is empty."_s);
    return readGuarded(path, [&] { return Reader(std::move(file), path, shape, prepare).read(); });
}

} // namespace

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName) {
    return parseBytes(bytes, sourceName, nullptr);
}

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName, const DataSet& shape) {
    return parseBytes(bytes, sourceName, &shape);
}

DataSet readDataSetXml(std::unique_ptr<QIODevice> device, const QString& sourceName) {
    return readGuarded(sourceName,
                       [&] { return Reader(std::move(device), sourceName, nullptr).read(); });
}

DataSet readDataSetXml(const QString& path) {
    return readFile(path, nullptr);
}

DataSet readDataSetXml(const QString& path, const PrepareTables& prepare) {
    return readFile(path, nullptr, prepare);
}

DataSet readDataSetXml(const QString& path, const DataSet& shape) {
    return readFile(path, &shape);
}

} // namespace catalog
