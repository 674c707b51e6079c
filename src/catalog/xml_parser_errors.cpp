// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's faults in words a user can act on.
#include "catalog/dataset_xml_reader_internal.h"

using namespace Qt::StringLiterals;

namespace catalog::detail {

// Turns a parser error into a reason a user can act on. Codes whose wording needs the error's own
// details (a character number, attribute or tag names, a line) are handled first, then the table,
// and otherwise the parser's own message is used.
QString parserReason(const ParserError& error) {
    // Several codes share one wording. The loop below returns at the first entry whose code
    // matches.
    static const std::pair<int, const char16_t*> kReasons[] = {
        {XML_ERR_DOCUMENT_EMPTY, u"it holds no element"},
        {XML_ERR_DOCUMENT_END, u"something follows the end of its document element"},
        {XML_ERR_INVALID_CHARREF, u"a character reference is malformed"},
        {XML_ERR_CHARREF_AT_EOF, u"a character reference is malformed"},
        {XML_ERR_ENTITYREF_NO_NAME,
         u"an '&' in text starts no reference closed by ';' (write it as &amp;)"},
        {XML_ERR_ENTITYREF_SEMICOL_MISSING,
         u"an '&' in text starts no reference closed by ';' (write it as &amp;)"},
        {XML_ERR_INVALID_ENCODING,
         u"it holds bytes that are not UTF-8 text, and names no other encoding"},
        {XML_ERR_UNKNOWN_ENCODING, u"it names an encoding this program cannot read"},
        {XML_ERR_UNSUPPORTED_ENCODING, u"it names an encoding this program cannot read"},
        {XML_ERR_LT_IN_ATTRIBUTE, u"an attribute's value holds a '<'"},
        {XML_ERR_ATTRIBUTE_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, u"a value is not in quotes"},
        {XML_ERR_STRING_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_LITERAL_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_ATTRIBUTE_NOT_FINISHED, u"a quoted value is not closed"},
        {XML_ERR_STRING_NOT_CLOSED, u"a quoted value is not closed"},
        {XML_ERR_LITERAL_NOT_FINISHED, u"a quoted value is not closed"},
        {XML_ERR_EQUAL_REQUIRED, u"an attribute's name is not followed by '='"},
        {XML_ERR_SPACE_REQUIRED,
         u"white space is missing between two parts of a tag or declaration"},
        {XML_ERR_COMMENT_NOT_FINISHED, u"a comment is not closed"},
        {XML_ERR_HYPHEN_IN_COMMENT, u"a comment holds \"--\""},
        {XML_ERR_PI_NOT_STARTED, u"a processing instruction is not closed"},
        {XML_ERR_PI_NOT_FINISHED, u"a processing instruction is not closed"},
        {XML_ERR_XMLDECL_NOT_STARTED, u"the XML declaration is malformed"},
        {XML_ERR_XMLDECL_NOT_FINISHED, u"the XML declaration is malformed"},
        {XML_ERR_RESERVED_XML_NAME, u"an XML declaration stands after the start of the file"},
        {XML_ERR_DOCTYPE_NOT_FINISHED, u"the document type declaration is not closed"},
        {XML_ERR_CDATA_NOT_FINISHED, u"a CDATA section is not closed"},
        {XML_ERR_NAME_REQUIRED, u"a '<' is not followed by a name (write a '<' in text as &lt;)"},
        {XML_ERR_GT_REQUIRED, u"a tag is not closed by '>'"},
        {XML_ERR_TAG_NOT_FINISHED, u"a tag is not closed by '>'"},
        {XML_ERR_LTSLASH_REQUIRED, u"an element is not closed"},
        {XML_ERR_NOT_WELL_BALANCED, u"an element is not closed"},
        {XML_NS_ERR_UNDEFINED_NAMESPACE, u"a name uses a namespace prefix that is not declared"},
        {XML_NS_ERR_QNAME, u"a name holds a misplaced ':'"},
        {XML_NS_ERR_COLON, u"a name holds a misplaced ':'"},
    };
    switch (error.code) {
    // This one code covers three faults, told apart by how the parser's message starts: a
    // character reference to a number that is no character, bytes that are not UTF-8, and any
    // other character XML does not allow.
    case XML_ERR_INVALID_CHAR:
        // A character reference to what is no character: the parser names its number.
        if (error.message.startsWith(u"xmlParseCharRef"_s) && error.number > 0) {
            // The number as upper-case hex padded to four digits, so 0xB gives "000B" and 0x1FFFE
            // gives "1FFFE".
            const QString code =
                QString::number(error.number, 16).toUpper().rightJustified(4, u'0');
            // A surrogate code point is named as one, in the same words the input's own character
            // check uses.
            if (error.number >= 0xD800 && error.number <= 0xDFFF)
                return u"it refers to U+"_s + code +
                       u", a lone surrogate, which is not a character"_s;
            return u"it refers to U+"_s + code + u", which is not a character XML allows"_s;
        }
        if (error.message.startsWith(u"Input is not proper UTF-8"_s))
            return u"it holds bytes that are not UTF-8 text, and names no other encoding"_s;
        return u"it holds a character that XML does not allow"_s;
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return u"an element gives the attribute \""_s + error.first + u"\" twice"_s;
    // error.first is the open element's name, error.second the end tag's, and error.number the
    // line given for the open element.
    case XML_ERR_TAG_NAME_MISMATCH:
        return u"the end tag </"_s + error.second + u"> does not close <"_s + error.first +
               u"> of line "_s + QString::number(error.number);
    default:
        break;
    }
    for (const auto& [code, words] : kReasons) {
        if (code == error.code)
            return QString::fromUtf16(words);
    }
    // An unknown code falls back to the parser's message with every trailing '.' chopped, so that
    // "Parse failed.." becomes "Parse failed" and reads like the other reasons.
    QString message = error.message;
    while (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

// The error stands at the very end (a keyword or name cut short is not consumed yet), and it is not
// one that the last bytes themselves make.
bool endedTooEarly(const xmlParserCtxt& parser, const xmlError& error) {
    // Any position within 16 bytes of the input's end counts as at the end, since a name or
    // keyword cut short is not consumed yet.
    constexpr std::ptrdiff_t kSlack = 16;
    // With no current input there is no position to judge, so the error is not taken as an early
    // end.
    const xmlParserInputPtr input = parser.input;
    if (input == nullptr || input->end - input->cur > kSlack)
        return false;
    // These faults come from bytes already read, such as a mismatched end tag, a repeated
    // attribute or a bad character, so they stand as they are even near the end.
    switch (error.code) {
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_UNDECLARED_ENTITY:
        return false;
    default:
        // Any other error this near the end is taken as the file stopping before its document was
        // finished.
        return true;
    }
}

} // namespace catalog::detail
