// SPDX-License-Identifier: GPL-3.0-or-later
// xml-reader-compare FILE: the time of one pass over FILE by the streaming parsers the catalog
// reader could stand on, each reading every element name and text as the reader must, and
// the time of the catalog reader itself (libxml2's SAX parser behind its pre-pass). These
// figures chose the parser (see bench/compare.sh).

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstring>

namespace {

// Qt's stream reader over the file, a block at a time.
qint64 qtPass(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QXmlStreamReader xml(&file);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            chars += xml.name().size();
            break;
        case QXmlStreamReader::Characters:
            chars += xml.text().size();
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? -1 : chars;
}

// libxml2's pull reader, without network access or entity expansion.
qint64 libxmlPass(const QByteArray& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.constData(), nullptr, XML_PARSE_NONET);
    if (reader == nullptr)
        return -1;
    qint64 bytes = 0;
    int status = 0;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_ELEMENT) {
            bytes +=
                qint64(qstrlen(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader))));
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            // What the catalog would keep: the text as UTF-16.
            bytes +=
                QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)))
                    .size();
        }
    }
    xmlFreeTextReader(reader);
    return status == 0 ? bytes : -1;
}

// libxml2's SAX parser, as the catalog reader drives it but without the reader's work.
qint64 saxPass(const QByteArray& path) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void* context, const xmlChar* localName, const xmlChar*,
                                const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {
        *static_cast<qint64*>(context) += qint64(qstrlen(reinterpret_cast<const char*>(localName)));
    };
    handler.characters = [](void* context, const xmlChar*, int length) {
        *static_cast<qint64*>(context) += length;
    };
    qint64 bytes = 0;
    return xmlSAXUserParseFile(&handler, &bytes, path.constData()) == 0 ? bytes : -1;
}

template <typename Pass> void report(const char* what, Pass pass) {
    QElapsedTimer timer;
    timer.start();
    const qint64 result = pass();
    std::printf("%-40s %8.0f ms  (%lld)\n", what, double(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(result));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: xml-reader-compare FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (int round = 0; round < 3; ++round) {
        report("QXmlStreamReader pass", [&] { return qtPass(path); });
        report("libxml2 xmlTextReader pass", [&] { return libxmlPass(QByteArray(argv[1])); });
        report("libxml2 SAX pass", [&] { return saxPass(QByteArray(argv[1])); });
        report("catalog reader (libxml2 SAX + pre-pass)", [&] {
            return catalog::readDataSetXml(path, catalog::newCatalog()).table(0).rowCount();
        });
    }
    return 0;
}
