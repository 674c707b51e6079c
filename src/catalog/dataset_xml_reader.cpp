// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set reader: libxml2's SAX parser over the rewritten input, its events turned into
// the schema's tree and then into rows. The events of elements and text, and the rows, are
// handled in dataset_xml_rows.cpp.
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

namespace detail {

// The parser pulls its bytes through this callback, asking for at most `size`; whatever count the
// input reports is handed back unchanged, so the input's end (0) and its failure (below 0) reach
// the parser as libxml2 expects them.
int Reader::readInput(void* context, char* buffer, int size) {
    return static_cast<int>(static_cast<Reader*>(context)->m_input.read(buffer, size));
}

// An entity reference the parser could not resolve refuses the file. Through guarded, the
// FileFormatError is kept and the parser stopped, and read() rethrows it once xmlParseDocument
// returns.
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

// Only the first error counts: once one is kept, or a handler has thrown, later reports are
// dropped, and so are warnings.
void Reader::onError(void* context, xmlErrorPtr error) {
    auto* reader = static_cast<Reader*>(context);
    if (error == nullptr || error->level == XML_ERR_WARNING || reader->m_error || reader->m_thrown)
        return;
    // Any text names a namespace, as far as reading is concerned.
    if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE)
        return;
    // The parser's report is copied in full because the message is built later, in failAtParser,
    // after the parser has stopped.
    ParserError found;
    found.code = error->code;
    found.message = QString::fromUtf8(error->message).simplified();
    found.first = QString::fromUtf8(error->str1);
    found.second = QString::fromUtf8(error->str2);
    found.number = error->int1;
    found.line = error->line;
    found.column = error->int2;
    // The ending only counts as "too early" once the input is used up, so a fault in the middle of
    // a file is never reported as a cut-short file.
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

// The checks run in order of cause. Memory comes first, then a failure of the input itself, and
// only then the parser's own report, since a failing input can also make the parser complain.
void Reader::failAtParser() const {
    if (m_input.outOfMemory())
        throw std::bad_alloc();
    if (!m_input.failure().isEmpty())
        throw FileFormatError(u"Cannot read \""_s + m_source + u"\": "_s + m_input.failure() +
                              u'.');
    // The parser may mark the document ill-formed without reporting an error here; the message
    // then gives only the parser's current place.
    if (!m_error)
        fail(u"it is not a well-formed XML document"_s);
    if (m_error->code == XML_ERR_NO_MEMORY)
        throw std::bad_alloc();
    if (m_error->entity)
        failAt(u"it refers to the undeclared entity \""_s + *m_error->entity + u'"', m_error->line,
               m_error->column);
    // Example: a file cut off inside an open row ends while elements are still open, so the user
    // sees "the file ends too early" rather than libxml2's wording.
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
    // The place is taken now, while the parser stands at this element, so schema faults found
    // after the tree is complete still point at it.
    auto node = std::make_unique<SchemaNode>();
    node->inSchemaNamespace = sameText(namespaceUri, kSchemaNamespaceUtf8);
    node->name = textOf(name);
    node->line = xmlSAX2GetLineNumber(m_parser);
    node->column = xmlSAX2GetColumnNumber(m_parser);
    const DatasetSchema schema = this->schema();
    for (int i = 0; i < attributes.count; ++i) {
        const xmlChar* space = attributes.namespaceUri(i);
        // Attributes are sorted by namespace: none, the data namespace, or any other. The schema
        // decides what each may mean.
        const AttributeSpace where = space == nullptr                      ? AttributeSpace::None
                                     : sameText(space, kDataNamespaceUtf8) ? AttributeSpace::Data
                                                                           : AttributeSpace::Other;
        schema.addAttribute(*node, where,
                            QByteArrayView(reinterpret_cast<const char*>(attributes.localName(i))),
                            QString::fromUtf8(attributes.value(i)));
    }
    return node;
}

// A fault with a node is placed at that node's element; without one it is placed where the parser
// stands. Since failAt never returns, the second call runs only when there is no node.
DatasetSchema Reader::schema() const {
    return DatasetSchema(
        [this](const SchemaNode* node, const QString& what) {
            if (node != nullptr)
                failAt(u"its schema "_s + what, node->line, node->column);
            fail(u"its schema "_s + what);
        },
        m_schemaPrefix);
}

// The gathered tree is turned into tables and then freed.
void Reader::schemaRead() {
    // Read even when a shape is given, to check it.
    SchemaReading reading = schema().dataSet(*m_schema);
    m_schema.reset();
    DataSet set = std::move(reading.set);
    m_numbered = std::move(reading.numbered);
    // With a shape, its tables (without rows) replace those the file declares, and only the file's
    // constraints that fit within them are kept. The file's schema has still been read and checked
    // above.
    if (m_shape != nullptr) {
        DataSet fromShape(m_shape->name());
        fromShape.setLocale(m_shape->locale());
        // Each table is taken by value, so clearing its rows leaves the caller's shape as it was.
        for (DataTable table : m_shape->tables()) {
            table.clearRows();
            fromShape.addTable(std::move(table));
        }
        fromShape.setConstraints(constraintsWithin(set.constraints(), fromShape));
        set = std::move(fromShape);
    }
    m_set = std::move(set);
    // prepare sees the final tables before the first row is read, as the header promises.
    if (m_prepare)
        m_prepare(m_set);
    QStringList tableNames;
    for (const DataTable& table : m_set.tables()) {
        tableNames.append(table.name());
        // Column index i belongs to table i of m_set, in the same order as tableNames. Columns are
        // matched in sequence, and tables in runs of one name.
        m_columns.emplace_back(m_parser->dict, table.columnNames(), true);
    }
    m_tables.emplace(m_parser->dict, tableNames, false);
    m_stage = Stage::Rows;
}

// A schema holds no text but white space, outside its documentation.
void Reader::schemaText(const char* text, qsizetype length, bool cdata) const {
    // Anything goes inside xs:annotation, at whatever depth below it.
    for (const SchemaNode* open : m_schemaPath) {
        if (open->isXs(u"annotation"))
            return;
    }
    if (cdata || !isSchemaSpace(QByteArrayView(text, length)))
        fail(u"its schema holds text inside <xs:"_s + m_schemaPath.back()->name +
             u">, where only declarations may stand"_s);
}

DataSet Reader::read() {
    // Zeroing the handler leaves every event not set here ignored. The SAX2 magic value makes the
    // parser call the namespace-aware element handlers.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onText;
    // White space the parser deems ignorable goes the same way as other text, since xml:space may
    // keep it as a cell's text.
    handler.ignorableWhitespace = onText;
    handler.cdataBlock = onCdata;
    handler.comment = onComment;
    handler.processingInstruction = onInstruction;
    handler.reference = onReference;
    handler.entityDecl = onEntityDeclaration;
    handler.serror = onError;
    // This reader is both the input's context and the handlers' context.
    m_parser =
        xmlCreateIOParserCtxt(&handler, this, readInput, nullptr, this, XML_CHAR_ENCODING_NONE);
    if (m_parser == nullptr)
        throw std::bad_alloc();
    // No limit on the size of a text or a name, since entities are refused; nothing is ever
    // fetched from the network.
    xmlCtxtUseOptions(m_parser, XML_PARSE_HUGE | XML_PARSE_NONET);
    xmlParseDocument(m_parser);
    // A handler's exception comes first, because it is what stopped the parser and any parser
    // error after it is only a result.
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
    // What the parser has buffered but not consumed is looked at first. Only when that is used up
    // is one more byte read from the input.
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
    // For example, a file padded with zero bytes after its closing tag is refused with the NUL
    // message.
    fail(next == 0 ? u"a NUL character follows the end of its document element"_s
                   : u"something follows the end of its document element"_s);
}

} // namespace detail

namespace {

using namespace detail;

// Running out of memory is told as what it means for the file: it is too big to open here.
template <typename Read> DataSet readGuarded(const QString& sourceName, Read read) {
    // Only bad_alloc and length_error become the "too large" message; any other exception, a
    // FileFormatError included, passes through unchanged.
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw FileFormatError(u"\""_s + sourceName +
                          u"\" is too large to open: there is not enough memory."_s);
}

DataSet parseBytes(const QByteArray& bytes, const QString& sourceName, const DataSet* shape) {
    // Empty bytes are refused before any parser exists, with a plainer message than the parser's.
    if (bytes.isEmpty())
        throw FileFormatError(u"Cannot read \""_s + sourceName + u"\": the file is empty."_s);
    return readGuarded(sourceName, [&] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        // The reader lives only for this call; read() moves the set out of it.
        return Reader(std::move(buffer), sourceName, shape).read();
    });
}

DataSet readFile(const QString& path, const DataSet* shape, const PrepareTables& prepare = {}) {
    auto file = std::make_unique<QFile>();
    // openRegularFile answers with an empty string on success, or otherwise with the reason the
    // file cannot be opened.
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

// Unlike bytes and paths, a device is not checked for emptiness first, so an empty device is left
// to the parser.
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
