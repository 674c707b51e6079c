// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_xml.h"

#include "import/peer_source.h"

#include <QDir>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstring>

using namespace Qt::StringLiterals;

namespace peer::xml {

namespace {

// parse and the SAX callback share this through parser->_private. The callback sets it during
// xmlParseDocument, and parse reads it afterwards.
struct ParseState {
    bool entityDeclared = false;
    int entityLine = 0;
};

// An entity declaration stops the parse: no peer declares any, and expanding them is how a
// small file becomes a huge one.
void onEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*,
                         xmlChar*) {
    // The context libxml2 gives this SAX callback is the parser context itself, whose _private
    // points at parse's ParseState.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<ParseState*>(parser->_private);
    state->entityDeclared = true;
    state->entityLine = xmlSAX2GetLineNumber(parser);
    xmlStopParser(parser);
}

// Also frees a document still held when parse throws. After a success myDoc is null, so only the
// context is freed.
struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const {
        if (parser->myDoc != nullptr)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
};

QString quoted(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// Skips a UTF-8 mark, then ASCII white space. UTF-16 marks are not skipped.
QByteArrayView afterSpace(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    qsizetype at = 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
        ++at;
    return bytes.sliced(at);
}

} // namespace

Document parse(const QByteArray& bytes, const QString& path) {
    // xmlCreateMemoryParserCtxt takes its size as an int.
    if (bytes.size() > INT_MAX)
        throw ImportError(quoted(path) + u" is too large to read."_s);
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
        xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size())));
    if (!parser)
        throw std::bad_alloc();
    ParseState state;
    parser->_private = &state;
    // Installed before parsing so that declarations in the internal subset reach the hook.
    parser->sax->entityDecl = onEntityDeclaration;
    // Not XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: the DOCTYPE Tellico
    // writes names a DTD on the web, and it is never fetched nor read.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
    xmlParseDocument(parser.get());
    // Tested before well-formedness, because the stopped parse also leaves the document not
    // well-formed, and the error should name the entity.
    if (state.entityDeclared)
        throw ImportError(quoted(path) + u", line "_s + QString::number(state.entityLine) +
                          u": the document declares an entity, which no collection file does."_s);
    // The line and message come from libxml2's last error. The message is trimmed of its trailing
    // white space, and a generic reason is used when there is no error.
    if (parser->wellFormed == 0 || parser->myDoc == nullptr) {
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        QString where;
        QString what = u"it is not well-formed XML"_s;
        if (error != nullptr) {
            where = u", line "_s + QString::number(error->line);
            if (error->message != nullptr)
                what = QString::fromUtf8(error->message).trimmed();
        }
        throw ImportError(quoted(path) + where + u": "_s + what + u'.');
    }
    // Ownership moves to Document. Clearing myDoc keeps ParserDeleter from freeing the tree a
    // second time.
    Document document(parser->myDoc);
    parser->myDoc = nullptr;
    return document;
}

bool looksLikeMarkup(QByteArrayView bytes) {
    return afterSpace(bytes).startsWith('<');
}

bool looksLikeHtml(QByteArrayView bytes) {
    // Compares case-insensitively within the first 512 bytes after the leading space. An XML
    // declaration followed by an HTML doctype also counts.
    const QByteArray start = afterSpace(bytes)
                                 .first(std::min<qsizetype>(afterSpace(bytes).size(), 512))
                                 .toByteArray()
                                 .toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           (start.startsWith("<?xml") && start.contains("<!doctype html"));
}

QString name(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// Compares the name alone; any namespace is not looked at.
bool isElement(const xmlNode* node, const char* localName) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

xmlNode* child(const xmlNode* node, const char* localName) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (isElement(c, localName))
            return c;
    }
    return nullptr;
}

// Only direct text and CDATA children are joined. For <a>x<b>y</b>z</a> this gives "xz".
QString text(const xmlNode* node) {
    QByteArray bytes;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) &&
            c->content != nullptr)
            bytes += reinterpret_cast<const char*>(c->content);
    }
    return QString::fromUtf8(bytes);
}

QString attribute(const xmlNode* node, const char* attributeName) {
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), attributeName) != 0)
            continue;
        // libxml2 keeps an attribute's value as text children of the xmlAttr, so text() reads them
        // through the cast. No children gives a null QString.
        return a->children != nullptr ? text(reinterpret_cast<const xmlNode*>(a)) : QString();
    }
    return QString();
}

// Returns `node` itself when it is already an element.
xmlNode* elementFrom(xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

} // namespace peer::xml
