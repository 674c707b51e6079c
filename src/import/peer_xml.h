// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The XML documents of other cataloguers, parsed whole by libxml2 (they are a few megabytes
// at most, and a tree is what their readers walk): without entities, without loading any DTD
// and without the network. Private to the readers of src/import.

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>

namespace peer::xml {

struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

// Parses `bytes`; throws ImportError naming `path` and the line for a document that is not
// well-formed or declares entities.
Document parse(const QByteArray& bytes, const QString& path);

// Whether `bytes` begin (after a byte-order mark and white space) as an XML or HTML document.
bool looksLikeMarkup(QByteArrayView bytes);
// Whether they begin as an HTML page: <!DOCTYPE html ...> or <html>.
bool looksLikeHtml(QByteArrayView bytes);

// The element's local name.
QString name(const xmlNode* node);
bool isElement(const xmlNode* node, const char* localName);
// The first child element named `localName`, or null.
xmlNode* child(const xmlNode* node, const char* localName);
// The element's own text: the texts and CDATA of its children, entities as written.
QString text(const xmlNode* node);
// The attribute's value, or "" when there is none.
QString attribute(const xmlNode* node, const char* name);
// The next element at or after `node` among its siblings, or null.
xmlNode* elementFrom(xmlNode* node);

} // namespace peer::xml
