// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the parts of the data-set reader share: how the parser hands over names and
// attributes, the index that matches element names to tables and columns, the parser's faults
// in our words, and the reader itself, whose handling of elements and rows stands in a file of
// its own. Private to the reader; never installed.

#include "catalog/data_set.h"
#include "catalog/dataset_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/xml_input.h"
#include "catalog/xml_names.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace catalog::detail {

inline constexpr const char* kSchemaNamespaceUtf8 = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kDataNamespaceUtf8 = "urn:schemas-microsoft-com:xml-msdata";
inline constexpr const char* kInstanceNamespaceUtf8 = "http://www.w3.org/2001/XMLSchema-instance";

// A name as the parser hands it over: held once in the parser's dictionary, so that two equal
// names are the same pointer and a name is matched without reading its characters.
using ParserName = const xmlChar*;

inline bool sameText(const xmlChar* text, const char* expected) {
    return text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), expected) == 0;
}

inline QString textOf(const xmlChar* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The attributes the parser gives an element: five pointers each (local name, prefix,
// namespace, value, end of value).
struct Attributes {
    int count = 0;
    const xmlChar** at = nullptr;

    ParserName localName(int i) const { return at[5 * i]; }
    const xmlChar* prefix(int i) const { return at[5 * i + 1]; }
    const xmlChar* namespaceUri(int i) const { return at[5 * i + 2]; }
    QByteArrayView value(int i) const {
        const auto* begin = reinterpret_cast<const char*>(at[5 * i + 3]);
        return {begin, reinterpret_cast<const char*>(at[5 * i + 4]) - begin};
    }
};

// Element names of one level (tables, or the columns of one table) as they stand in a file.
// Rows match only the spelling our encoding gives a name, as the component's reader does. The
// expected next name is tried first, since files hold columns in order and rows in runs; any
// other name is found through a hash, so that no order of cells costs more than another.
class NameIndex {
public:
    // `inSequence`: names come in list order (columns), else in runs of one name (tables).
    NameIndex(xmlDictPtr dictionary, const QStringList& names, bool inSequence)
        : m_dictionary(dictionary), m_step(inSequence ? 1 : 0) {
        m_names.reserve(std::size_t(names.size()));
        for (const QString& name : names) {
            const QByteArray encoded = encodeXmlName(name).toUtf8();
            const ParserName interned =
                xmlDictLookup(dictionary, reinterpret_cast<const xmlChar*>(encoded.constData()),
                              static_cast<int>(encoded.size()));
            if (interned == nullptr)
                throw std::bad_alloc();
            m_names.push_back(interned);
            if (!m_index.contains(interned))
                m_index.insert(interned, qsizetype(m_names.size()) - 1);
        }
    }

    qsizetype find(ParserName name) {
        const auto count = qsizetype(m_names.size());
        if (count == 0)
            return -1;
        qsizetype found = m_next;
        if (m_names[std::size_t(m_next)] != name) {
            auto it = m_index.constFind(name);
            if (it == m_index.cend()) {
                // A name the dictionary does not hold as this pointer: its held twin, if any.
                const ParserName held = xmlDictExists(m_dictionary, name, -1);
                if (held == nullptr || held == name)
                    return -1;
                it = m_index.constFind(held);
                if (it == m_index.cend())
                    return -1;
            }
            found = *it;
        }
        m_next = (found + m_step) % count;
        return found;
    }
    void restart() { m_next = 0; }

private:
    xmlDictPtr m_dictionary;
    std::vector<ParserName> m_names;
    QHash<ParserName, qsizetype> m_index;
    qsizetype m_step;
    qsizetype m_next = 0;
};

// What the parser found wrong first.
struct ParserError {
    int code = 0;
    QString message; // libxml2's own words, on one line
    QString first;   // the names or values the message is about, where there are any
    QString second;
    int number = 0;
    int line = 0;
    int column = 0;
    bool atEnd = false;            // the input ended while the document was still open
    std::optional<QString> entity; // the undeclared entity referred to
};

// What the parser found wrong, in words a user can act on; libxml2's own text only where
// there are none of ours.
QString parserReason(const ParserError& error);

// Whether the parser stopped because the document ended while it was still open.
bool endedTooEarly(const xmlParserCtxt& parser, const xmlError& error);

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
    //
    // The events of elements and text come for every cell, so each is flattened: every handler
    // it calls is folded into it, as the compiler did on its own while the reader was one file
    // and its handlers were local to it. The handlers they call are declared inline (only
    // dataset_xml_rows.cpp defines and calls them), since the code is position independent
    // and a function that is not inline might be interposed, and so is never folded. Split
    // across the two files without this, an open took 6 % more instructions.
    template <typename Handle> static void guarded(void* context, Handle handle);
    static int readInput(void* context, char* buffer, int size);
    [[gnu::flatten]] static void onStart(void* context, const xmlChar* localName,
                                         const xmlChar* prefix, const xmlChar* namespaceUri,
                                         int namespaceCount, const xmlChar** namespaces,
                                         int attributeCount, int defaultedCount,
                                         const xmlChar** attributes);
    [[gnu::flatten]] static void onEnd(void* context, const xmlChar* localName,
                                       const xmlChar* prefix, const xmlChar* namespaceUri);
    [[gnu::flatten]] static void onText(void* context, const xmlChar* text, int length);
    [[gnu::flatten]] static void onCdata(void* context, const xmlChar* text, int length);
    static void onReference(void* context, const xmlChar* name);
    static void onEntityDeclaration(void* context, const xmlChar* name, int type,
                                    const xmlChar* publicId, const xmlChar* systemId,
                                    xmlChar* content);
    static void onError(void* context, xmlErrorPtr error);

    static void onComment(void* context, const xmlChar* text);
    static void onInstruction(void* context, const xmlChar* target, const xmlChar* data);

    inline void startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    inline void endElement();
    void schemaRead();
    void requireNothingAfterDocument();
    // The rows part, as the component reads it (see the section on rows); inline, to be folded
    // into the events.
    inline void startRowsElement(ParserName name, const xmlChar* namespaceUri,
                                 Attributes attributes);
    inline void startOuterElement(ParserName name, const xmlChar* namespaceUri, bool preserve);
    inline bool admitsCell(qsizetype column, ParserName name, const xmlChar* namespaceUri);
    void checkInnerRow(qsizetype table, ParserName name, const xmlChar* namespaceUri) const;
    inline void endRowsElement();
    // Most elements have no attributes: those are decided here, without a call.
    bool preserves(Attributes attributes, bool inherited, bool& nil) const {
        return attributes.count == 0 ? inherited : markAttributes(attributes, inherited, nil);
    }
    bool markAttributes(Attributes attributes, bool inherited, bool& nil) const;
    void skip(ParserName name);
    void checkSkipped(ParserName name);
    inline void requireNoNamespace(ParserName name, const xmlChar* namespaceUri) const;
    QString tableName(qsizetype table) const;
    QString columnName(qsizetype column) const;
    RowBuilder& row() { return *m_builders[m_rows.size() - 1]; }
    inline void startRow(qsizetype table);
    inline void startCell(qsizetype column, bool nil);
    inline void endCell();
    inline void finishCellText();
    inline void cellText(const char* text, qsizetype length, bool cdata);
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

} // namespace catalog::detail
