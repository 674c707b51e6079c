// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace dbase {

namespace {

struct Driver {
    quint8 id;
    const char* codePage;
};

// The language-driver bytes that dBASE III, IV and 5 writers (and the programs that write
// their layout) store at offset 29 of the header.
constexpr Driver kDrivers[] = {
    {0x01, "CP437"},
    {0x02, "CP850"},
    {0x03, "CP1252"},
    {0x04, "MACINTOSH"},
    {0x08, "CP865"},
    {0x09, "CP437"},
    {0x0A, "CP850"},
    {0x0B, "CP437"},
    {0x0D, "CP437"},
    {0x0E, "CP850"},
    {0x0F, "CP437"},
    {0x10, "CP850"},
    {0x11, "CP437"},
    {0x12, "CP850"},
    {0x13, "CP932"},
    {0x14, "CP850"},
    {0x15, "CP437"},
    {0x16, "CP850"},
    {0x17, "CP865"},
    {0x18, "CP437"},
    {0x19, "CP437"},
    {0x1A, "CP850"},
    {0x1B, "CP437"},
    {0x1C, "CP863"},
    {0x1D, "CP850"},
    {0x1F, "CP852"},
    {0x22, "CP852"},
    {0x23, "CP852"},
    {0x24, "CP860"},
    {0x25, "CP850"},
    {0x26, "CP866"},
    {0x37, "CP850"},
    {0x40, "CP852"},
    {0x4D, "CP936"},
    {0x4E, "CP949"},
    {0x4F, "CP950"},
    {0x50, "CP874"},
    {0x57, "CP1252"},
    {0x58, "CP1252"},
    {0x59, "CP1252"},
    {0x64, "CP852"},
    {0x65, "CP866"},
    {0x66, "CP865"},
    {0x67, "CP861"},
    {0x68, "CP895"},
    {0x69, "CP620"},
    {0x6A, "CP737"},
    {0x6B, "CP857"},
    {0x6C, "CP863"},
    {0x78, "CP950"},
    {0x79, "CP949"},
    {0x7A, "CP936"},
    {0x7B, "CP932"},
    {0x7C, "CP874"},
    {0x7D, "CP1255"},
    {0x7E, "CP1256"},
    {0x86, "CP737"},
    {0x87, "CP852"},
    {0x88, "CP857"},
    {0x96, "MAC-CYRILLIC"},
    {0x97, "MAC-CENTRALEUROPE"},
    {0xC8, "CP1250"},
    {0xC9, "CP1251"},
    {0xCA, "CP1254"},
    {0xCB, "CP1253"},
    {0xCC, "CP1257"},
};

// Two Polish and Czech DOS pages that iconv does not carry: code page 437 with its upper
// half's first rows replaced by national letters.
constexpr char16_t kMazovia[] = u"ÇüéâäàąçêëèïîćÄĄĘęłôöĆûùŚÖÜ¢Ł¥śƒŹŻóÓńŃźż";           // 0x80-0xA7
constexpr char16_t kKamenicky[] = u"ČüéďäĎŤčěĚĹÍľĺÄÁÉžŽôöÓůÚýÖÜŠĽÝŘťáíóúňŇŮÔšřŕŔ¼§«»"; // 0x80-0xAF

struct CloseConverter {
    void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};
using ConverterHandle = std::unique_ptr<void, CloseConverter>;

ConverterHandle openConverter(const QByteArray& codePage) {
    iconv_t converter = iconv_open("UTF-8", codePage.constData());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return ConverterHandle(converter);
}

// One byte through the converter: the character, U+FFFD for a byte the page leaves
// undefined, or nothing when the byte only begins a longer sequence.
std::optional<char16_t> decodeByte(void* converter, char byte) {
    char in = byte;
    char out[8] = {};
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    auto* handle = static_cast<iconv_t>(converter);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return errno == EINVAL ? std::nullopt : std::optional<char16_t>(u'\uFFFD');
    // Pages with combining marks (Hebrew) hold a letter back until they see what follows.
    iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
    const QString text = QString::fromUtf8(out, qsizetype(sizeof out - outLeft));
    return text.size() == 1 ? text[0].unicode() : u'\uFFFD';
}

} // namespace

QByteArray languageDriverCodePage(quint8 languageDriver) {
    for (const Driver& driver : kDrivers) {
        if (driver.id == languageDriver)
            return QByteArray(driver.codePage);
    }
    return QByteArray();
}

QList<quint8> knownLanguageDrivers() {
    QList<quint8> ids;
    for (const Driver& driver : kDrivers)
        ids.append(driver.id);
    return ids;
}

QByteArray cpgCodePage(const QByteArray& cpgText) {
    QByteArray name = cpgText.trimmed().toUpper();
    if (name.startsWith("ANSI ") || name.startsWith("OEM "))
        name = name.mid(name.indexOf(' ') + 1).trimmed();
    bool number = false;
    name.toUInt(&number);
    if (number && name.startsWith("8859") && name.size() > 4)
        return "ISO-8859-" + name.mid(4); // "88591" and the like
    if (number)
        return "CP" + name;
    return name;
}

struct TextDecoder::Converter {
    ConverterHandle handle;
};

TextDecoder::TextDecoder(const QByteArray& codePage) : m_codePage(codePage) {
    if (codePage == "CP620" || codePage == "CP895") {
        const TextDecoder dos("CP437");
        std::array<char16_t, 256> table = *dos.m_singleByte;
        const std::u16string_view national = codePage == "CP620" ? kMazovia : kKamenicky;
        for (size_t i = 0; i < national.size(); ++i)
            table[0x80 + i] = national[i];
        m_singleByte = table;
        return;
    }
    ConverterHandle converter = openConverter(codePage);
    if (!converter)
        throw std::invalid_argument("no converter");
    std::array<char16_t, 256> table;
    bool singleByte = true;
    for (int byte = 0; byte < 256 && singleByte; ++byte) {
        const std::optional<char16_t> c = decodeByte(converter.get(), static_cast<char>(byte));
        singleByte = c.has_value();
        table[size_t(byte)] = c.value_or(u'\uFFFD');
    }
    if (singleByte)
        m_singleByte = table;
    else
        m_converter = std::make_unique<Converter>(Converter{std::move(converter)});
}

TextDecoder::~TextDecoder() = default;

QString TextDecoder::decode(const char* bytes, qsizetype size) const {
    if (m_singleByte) {
        QString text(size, Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QChar((*m_singleByte)[static_cast<quint8>(bytes[i])]);
        return text;
    }
    auto* handle = static_cast<iconv_t>(m_converter->handle.get());
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    QByteArray utf8(size * 4 + 16, Qt::Uninitialized);
    char* out = utf8.data();
    size_t outLeft = size_t(utf8.size());
    const auto makeRoom = [&](qsizetype room) {
        const qsizetype done = out - utf8.data();
        utf8.resize(done + room);
        out = utf8.data() + done;
        outLeft = size_t(room);
    };
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size_t(size);
    while (inLeft > 0) {
        if (iconv(handle, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            makeRoom(utf8.size() + qsizetype(inLeft) * 4 + 16);
            continue;
        }
        // A byte the page does not define, or a character cut off at the end: mark it and
        // go on with the next byte. Some converters take in the rest of a broken sequence
        // before they fail, so there may be no byte left to step past.
        if (outLeft < 3)
            makeRoom(qsizetype(inLeft) * 4 + 16);
        for (const char c : {'\xEF', '\xBF', '\xBD'})
            *out++ = c;
        outLeft -= 3;
        if (inLeft == 0)
            break;
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    if (outLeft < 16)
        makeRoom(16);
    iconv(handle, nullptr, nullptr, &out, &outLeft); // what the page still holds back
    return QString::fromUtf8(utf8.constData(), out - utf8.data());
}

} // namespace dbase
