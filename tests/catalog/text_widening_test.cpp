// SPDX-License-Identifier: GPL-3.0-or-later
// Both forms of the reader's UTF-8 widening, the vector one and the portable one that other
// processors build, decode every text as Qt's own decoder does.

#include "catalog/text_widening.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace catalog;

namespace {

template <bool kVector> QString widened(const QByteArray& utf8) {
    std::vector<char16_t> out(std::size_t(utf8.size()) + 1, u'\xFFFF');
    const char16_t* end = widening::widenUtf8<kVector>(
        reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size(), out.data());
    // Nothing is written past what the text decodes to.
    EXPECT_EQ(out[std::size_t(end - out.data())], u'\xFFFF');
    return QString(reinterpret_cast<const QChar*>(out.data()), end - out.data());
}

// Plain runs of every length across the word and sixteen-byte steps, with a character of each
// UTF-8 length at every place in them; and a long mixed text.
std::vector<QByteArray> texts() {
    std::vector<QByteArray> all;
    const QByteArray wide[] = {"\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x8E\xAC"};
    for (int length = 0; length <= 40; ++length) {
        QByteArray plain;
        for (int i = 0; i < length; ++i)
            plain += char('a' + i % 26);
        all.push_back(plain);
        for (const QByteArray& character : wide) {
            for (int at = 0; at <= length; ++at)
                all.push_back(plain.left(at) + character + plain.mid(at));
        }
    }
    QByteArray mixed;
    for (int i = 0; i < 500; ++i)
        mixed += "plain text run " + wide[i % 3] + "\x7F\x01";
    all.push_back(mixed);
    return all;
}

} // namespace

TEST(TextWidening, BothFormsDecodeAsQtDoes) {
    for (const QByteArray& text : texts()) {
        SCOPED_TRACE(text.toStdString());
        const QString expected = QString::fromUtf8(text);
        EXPECT_EQ(widened<false>(text), expected);
        if constexpr (widening::kHaveVector) {
            EXPECT_EQ(widened<true>(text), expected);
        }
    }
}
