// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the data-set reader needs from the parser beyond its events: how it hands over names
// and attributes, the index that matches element names to tables and columns, and its faults
// in our words. Private to the reader; never installed.

#include "catalog/xml_names.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <new>
#include <optional>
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

} // namespace catalog::detail
