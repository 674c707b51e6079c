// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's input on its own: what it hands the parser does not depend on where the blocks
// of the file end, and each request is filled whole until the file ends.

#include "catalog/xml_input.h"

#include <QBuffer>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>

using namespace catalog::detail;
using namespace Qt::StringLiterals;

namespace {

// All the input hands over, asked for `request` bytes at a time.
QByteArray drain(const QByteArray& file, qint64 blockBytes, qint64 request) {
    auto device = std::make_unique<QBuffer>();
    device->setData(file);
    device->open(QIODevice::ReadOnly);
    XmlInput input(std::move(device), blockBytes);
    QByteArray out;
    QByteArray chunk(request, '\0');
    bool shortPiece = false;
    for (;;) {
        const qint64 got = input.read(chunk.data(), request);
        EXPECT_GE(got, 0) << input.failure().toStdString();
        if (got <= 0)
            break;
        EXPECT_FALSE(shortPiece) << "a short piece before " << out.size() << " bytes";
        shortPiece = got < request;
        out.append(chunk.constData(), got);
    }
    EXPECT_TRUE(input.exhausted());
    return out;
}

} // namespace

// Every construct the rewriting must see whole (a character reference, a raw CR, a multi-byte
// character, the marker, CDATA, a comment, a processing instruction, a quoted '>' in a tag and
// in the document type, an empty element's "/>" with and without attributes, which decides
// whether text after the document element is rewritten) stands across a block's end at every
// offset, in small files and in files of many blocks, in UTF-8 and in UTF-16: the bytes handed over
// are those of one block.
TEST(XmlInput, WhereBlocksEndChangesNothing) {
    const QString head =
        u"<!DOCTYPE r [<!-- it's --><!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\"><?p ]> ?>]>\r\n<r>"_s;
    const QString body =
        u"<c q=\"a>b\" s='&#x1;'>&#x1;\r é\U0010FFFD&#x10FFFD;&#x20;<![CDATA[c\rd]]]]>"
        "<!-- c\r --><?p \r?><e a=\"x\" b=\"y\"/><f/>x&amp;y</c>\n"_s;
    for (const char* encoding : {"UTF-8", "UTF-16LE"}) {
        for (const int copies : {1, 60}) {
            QString text = head;
            for (int i = 0; i < copies; ++i)
                text += body;
            text += u"</r>\r\n"_s;
            // UTF-16 is told by its byte-order mark.
            const bool wide = std::string(encoding) != "UTF-8";
            QStringEncoder encoder(encoding, wide ? QStringEncoder::Flag::WriteBom
                                                  : QStringEncoder::Flag::Default);
            const QByteArray file = encoder.encode(text);
            const QByteArray whole = drain(file, file.size() + 1, 4000);
            ASSERT_TRUE(whole.startsWith("<!DOCTYPE r [")) << encoding;
            ASSERT_TRUE(whole.contains("q=\"a>b\" s='&#x1;'")) << "no rewriting inside a tag";
            ASSERT_FALSE(whole.contains("&#x1;\r")) << "the text's reference and CR rewritten";
            ASSERT_TRUE(whole.endsWith("</r>\r\n")) << "a CR outside the document kept";
            for (const qint64 block : {2, 3, 5, 7, 13, 61, 4096}) {
                for (const qint64 request : {3, 4000})
                    EXPECT_EQ(drain(file, block, request), whole)
                        << encoding << ", " << copies << " copies, blocks of " << block
                        << ", requests of " << request;
            }
        }
    }
}
