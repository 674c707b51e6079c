// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a field's bytes never reads past the field, whatever its last bytes are: a damaged
// table ends a field in the middle of a character as easily as anywhere else.

#include "import/dbase_code_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using dbase::TextDecoder;
using namespace Qt::StringLiterals;

namespace {

// The field's bytes in a heap block of exactly their size, so that the sanitizers see any
// byte read beyond it.
QString decodeExactly(const TextDecoder& decoder, const std::string& bytes) {
    const auto field = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field.get());
    return decoder.decode(field.get(), qsizetype(bytes.size()));
}

} // namespace

TEST(DbaseCodePages, EveryLastByteOfAFieldDecodesWithinTheField) {
    // The multi-byte pages the language-driver bytes name, and stateful or wide ones a .cpg
    // file may name.
    const char* const pages[] = {"CP932",       "CP936",       "CP949",  "CP950",  "UTF-8",
                                 "ISO-2022-JP", "ISO-2022-KR", "UTF-7",  "UTF-16", "GB18030",
                                 "BIG5-HKSCS",  "EUC-JP",      "CP1255", "CP1258"};
    // What stands before the last byte: nothing, plain text, lead bytes of double-byte pages
    // (CP949 took in "\xA2\xE8" whole before it failed, which left no byte to step past),
    // a started shift sequence, a started UTF-7 run, half of a UTF-8 character.
    const std::string before[] = {"", "ab", "a\x82", "\xA2", "x\xC9", "\x1B$", "+AG", "\xE6\x97"};
    for (const char* page : pages) {
        std::unique_ptr<TextDecoder> decoder;
        try {
            decoder = std::make_unique<TextDecoder>(page);
        } catch (const std::invalid_argument&) {
            ADD_FAILURE() << page << " cannot be decoded on this system";
            continue;
        }
        for (const std::string& prefix : before) {
            for (int last = 0; last < 256; ++last) {
                const std::string field = prefix + char(last);
                const QString text = decodeExactly(*decoder, field);
                // No byte becomes more than one UTF-16 unit; four bytes may become two.
                ASSERT_LE(text.size(), qsizetype(field.size()))
                    << page << " with last byte " << last << " after \"" << prefix << '"';
            }
        }
    }
}

TEST(DbaseCodePages, AnUndefinedOrCutCharacterBecomesAReplacementAndTheTextGoesOn) {
    const struct {
        const char* page;
        std::string bytes;
        QString text;
    } cases[] = {
        {"CP932", "ab\x82", u"ab\uFFFD"_s},         // a lead byte cut off at the end
        {"CP932", "\x82\xA0x", u"\u3042x"_s},       // a whole double-byte character
        {"UTF-8", "a\xE6\x97", u"a\uFFFD\uFFFD"_s}, // two bytes of a three-byte one
        {"UTF-8", "\xFFok", u"\uFFFDok"_s},
    };
    for (const auto& c : cases) {
        const TextDecoder decoder(c.page);
        EXPECT_EQ(decodeExactly(decoder, c.bytes), c.text) << c.page << ' ' << c.bytes;
    }
}
