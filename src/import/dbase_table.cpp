#include "import/dbase_table.h"

#include "catalog/culture_dates.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;

quint32 byteAt(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint8>(bytes[at]);
}
quint32 le16(const QByteArray& bytes, qsizetype at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}
quint32 le32(const QByteArray& bytes, qsizetype at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

[[noreturn]] void fail(const QString& source, const QString& what) {
    throw TableError(u"Cannot read the table %1: %2"_s.arg(QDir::toNativeSeparators(source), what));
}

// What the header says, checked against the file's size before anything else reads it.
struct Layout {
    quint32 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    quint8 languageDriver = 0;
    QList<Field> fields;
    QList<QByteArray> names; // as stored, decoded once the code page is known
    QList<int> offsets;      // of each field within a record; the deleted flag is byte 0
};

Layout checkLayout(const QByteArray& bytes, const QString& source) {
    if (bytes.size() < kHeaderSize)
        fail(source, u"the file is too short for a dBASE header (%1 bytes)."_s.arg(bytes.size()));
    const quint32 version = byteAt(bytes, 0);
    if ((version & 0x07) != 3) {
        const QString kind = (version & 0x07) == 4 ? u"a dBASE 7 table"_s : u"not a dBASE table"_s;
        fail(source,
             u"it is %1 (version byte 0x%2); only dBASE III and IV tables can be read."_s.arg(kind)
                 .arg(version, 2, 16, QChar(u'0')));
    }
    Layout layout;
    layout.recordCount = le32(bytes, 4);
    layout.headerLength = static_cast<int>(le16(bytes, 8));
    layout.recordLength = static_cast<int>(le16(bytes, 10));
    layout.languageDriver = static_cast<quint8>(byteAt(bytes, 29));
    if (layout.headerLength > bytes.size())
        fail(source,
             u"its header claims %1 bytes, but the file holds only %2."_s.arg(layout.headerLength)
                 .arg(bytes.size()));

    // Field descriptors run up to the terminator or to the end of the header.
    int offset = 1;
    for (qsizetype at = kHeaderSize; at + kDescriptorSize <= layout.headerLength;
         at += kDescriptorSize) {
        if (bytes[at] == kHeaderEnd)
            break;
        Field field;
        QByteArray name = bytes.mid(at, 11);
        if (const qsizetype end = name.indexOf('\0'); end >= 0)
            name.truncate(end);
        field.name = QString::fromLatin1(name);
        field.type = bytes[at + 11];
        field.width = static_cast<int>(byteAt(bytes, at + 16));
        field.decimals = static_cast<int>(byteAt(bytes, at + 17));
        if (field.width == 0)
            fail(source,
                 u"field %1 (%2) has no width."_s.arg(layout.fields.size() + 1).arg(field.name));
        layout.offsets.append(offset);
        offset += field.width;
        layout.fields.append(field);
        layout.names.append(name);
    }
    if (layout.fields.isEmpty())
        fail(source, u"its header describes no fields."_s);
    if (offset > layout.recordLength)
        fail(source,
             u"its fields take %1 bytes, but its records are only %2 bytes long."_s.arg(offset).arg(
                 layout.recordLength));
    const qint64 needed =
        qint64(layout.headerLength) + qint64(layout.recordCount) * layout.recordLength;
    if (needed > bytes.size())
        fail(source,
             u"its header promises %1 rows of %2 bytes, but the file ends after %3 of them."_s
                 .arg(layout.recordCount)
                 .arg(layout.recordLength)
                 .arg((bytes.size() - layout.headerLength) / layout.recordLength));
    return layout;
}

// shapelib reads through these hooks from the bytes already in memory, so that what it reads
// is exactly what was checked, and the file's own name (in any case) needs no guessing.
struct MemoryFile {
    const QByteArray* bytes = nullptr;
    qsizetype position = 0;
};
thread_local MemoryFile* tFileToOpen = nullptr;
thread_local QString tLibraryError;

MemoryFile* memoryFile(SAFile file) {
    return reinterpret_cast<MemoryFile*>(file);
}

SAFile openHook(const char* name, const char* access) {
    const qsizetype length = qsizetype(std::strlen(name));
    const bool table = length >= 4 && QByteArray(name + length - 4).toLower() == ".dbf";
    if (!table || tFileToOpen == nullptr || access[0] != 'r' || std::strchr(access, '+'))
        return nullptr;
    return reinterpret_cast<SAFile>(std::exchange(tFileToOpen, nullptr));
}

SAOffset readHook(void* to, SAOffset size, SAOffset count, SAFile file) {
    MemoryFile* from = memoryFile(file);
    if (size == 0)
        return 0;
    const auto left = SAOffset(from->bytes->size() - from->position);
    const SAOffset items = std::min(count, left / size);
    std::memcpy(to, from->bytes->constData() + from->position, items * size);
    from->position += qsizetype(items * size);
    return items;
}

SAOffset writeHook(void*, SAOffset, SAOffset, SAFile) {
    return 0;
}

SAOffset seekHook(SAFile file, SAOffset offset, int whence) {
    MemoryFile* at = memoryFile(file);
    const auto base = SAOffset(whence == SEEK_CUR   ? at->position
                               : whence == SEEK_END ? at->bytes->size()
                                                    : 0);
    const SAOffset target = base + offset;
    if (target > SAOffset(at->bytes->size()))
        return SAOffset(-1);
    at->position = qsizetype(target);
    return 0;
}

SAOffset tellHook(SAFile file) {
    return SAOffset(memoryFile(file)->position);
}

int flushHook(SAFile) {
    return 0;
}

int closeHook(SAFile) {
    return 0;
}

int removeHook(const char*) {
    return -1;
}

void errorHook(const char* message) {
    tLibraryError = QString::fromLocal8Bit(message);
}

double atofHook(const char* text) {
    return std::strtod(text, nullptr);
}

SAHooks memoryHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openHook;
    hooks.FRead = readHook;
    hooks.FWrite = writeHook;
    hooks.FSeek = seekHook;
    hooks.FTell = tellHook;
    hooks.FFlush = flushHook;
    hooks.FClose = closeHook;
    hooks.Remove = removeHook;
    hooks.Error = errorHook;
    hooks.Atof = atofHook;
    return hooks;
}

struct CloseTable {
    void operator()(DBFHandle handle) const { DBFClose(handle); }
};
using TableHandle = std::unique_ptr<DBFInfo, CloseTable>;

TableHandle openWithLibrary(MemoryFile& file, const Layout& layout, const QString& source) {
    SAHooks hooks = memoryHooks();
    tLibraryError.clear();
    tFileToOpen = &file;
    TableHandle handle(DBFOpenLL("table.dbf", "rb", &hooks));
    tFileToOpen = nullptr;
    if (!handle)
        fail(source, tLibraryError.isEmpty() ? u"the header cannot be read."_s : tLibraryError);
    // Both readings of the header must agree, or the field bytes would be taken from the
    // wrong places.
    bool agree = handle->nFields == layout.fields.size() &&
                 handle->nHeaderLength == layout.headerLength &&
                 handle->nRecordLength == layout.recordLength &&
                 quint32(handle->nRecords) == layout.recordCount;
    for (qsizetype i = 0; agree && i < layout.fields.size(); ++i)
        agree = handle->panFieldOffset[i] == layout.offsets[i] &&
                handle->panFieldSize[i] == layout.fields[i].width;
    if (!agree)
        fail(source, u"its field descriptors are damaged."_s);
    return handle;
}

using CodePage = std::array<char16_t, 256>;

CodePage codePage(quint8 languageDriver, const QString& source) {
    const char* name = codePageName(languageDriver);
    iconv_t converter = iconv_open("UTF-16LE", name);
    if (converter == reinterpret_cast<iconv_t>(-1))
        fail(source,
             u"its code page %1 is not available on this system."_s.arg(QLatin1StringView(name)));
    // Every code page we read is one byte per character, so one table of 256 answers serves.
    CodePage table;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char16_t out[2] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
        table[size_t(byte)] =
            done == size_t(-1) || outLeft != sizeof out - 2 ? char16_t(0xFFFD) : out[0];
    }
    iconv_close(converter);
    return table;
}

QString decode(const char* bytes, int width, const CodePage& page) {
    QString text(width, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < width; ++i)
        out[i] = QChar(page[static_cast<quint8>(bytes[i])]);
    return text;
}

bool isPadding(char c) {
    return c == ' ' || c == '\0';
}

// The field's bytes without padding on the right, and on the left where `bothEnds`.
std::pair<const char*, int> unpadded(const char* bytes, int width, bool bothEnds) {
    while (width > 0 && isPadding(bytes[width - 1]))
        --width;
    while (bothEnds && width > 0 && isPadding(bytes[0])) {
        ++bytes;
        --width;
    }
    return {bytes, width};
}

// The value of `count` ASCII digits.
int digitsValue(const char* digits, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (digits[i] - '0');
    return value;
}

QString dateText(const char* bytes, int width, const CodePage& page, const QLocale& locale) {
    const auto [start, length] = unpadded(bytes, width, true);
    const bool allZero = std::all_of(start, start + length, [](char c) { return c == '0'; });
    if (allZero)
        return QString();
    const bool digits = length == 8 && std::all_of(start, start + length,
                                                   [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const QDate date(digitsValue(start, 4), digitsValue(start + 4, 2),
                         digitsValue(start + 6, 2));
        if (date.isValid())
            return catalog::shortDateText(date, locale);
    }
    // Not a date after all: keep what is there rather than lose it.
    return decode(start, length, page);
}

QString logicalText(const char* bytes, int width) {
    const auto [start, length] = unpadded(bytes, width, true);
    if (length == 0)
        return QString();
    switch (start[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return u"True"_s;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return u"False"_s;
    default:
        return QString(); // "?" and anything else: not set
    }
}

QString fieldText(const char* bytes, const Field& field, const CodePage& page,
                  const QLocale& locale) {
    switch (field.type) {
    case 'D':
        return dateText(bytes, field.width, page, locale);
    case 'L':
        return logicalText(bytes, field.width);
    case 'N':
    case 'F': {
        const auto [start, length] = unpadded(bytes, field.width, true);
        return decode(start, length, page);
    }
    case 'M':
        // The block number of a memo in a separate file, which we do not read.
        return QString();
    default: {
        const auto [start, length] = unpadded(bytes, field.width, false);
        return decode(start, length, page);
    }
    }
}

} // namespace

const char* codePageName(quint8 languageDriver) {
    switch (languageDriver) {
    case 0x01:
        return "CP437";
    case 0x02:
        return "CP850";
    case 0x64:
        return "CP852";
    case 0x65:
        return "CP866";
    case 0xC8:
        return "CP1250";
    case 0xC9:
        return "CP1251";
    case 0xCA:
        return "CP1254";
    case 0xCB:
        return "CP1253";
    default: // 0x03, 0x57, 0x58, 0x59, none and the ones we do not know
        return "CP1252";
    }
}

Table parseTable(const QByteArray& bytes, const QString& sourceName, const QLocale& locale) {
    const Layout layout = checkLayout(bytes, sourceName);
    const CodePage page = codePage(layout.languageDriver, sourceName);
    MemoryFile file{&bytes, 0};
    const TableHandle handle = openWithLibrary(file, layout, sourceName);

    Table table;
    table.source = sourceName;
    table.languageDriver = layout.languageDriver;
    table.fields = layout.fields;
    for (qsizetype i = 0; i < table.fields.size(); ++i)
        table.fields[i].name =
            decode(layout.names[i].constData(), int(layout.names[i].size()), page);
    const int count = handle->nRecords;
    table.rows.reserve(count);
    for (int record = 0; record < count; ++record) {
        if (DBFIsRecordDeleted(handle.get(), record))
            continue;
        const char* tuple = DBFReadTuple(handle.get(), record);
        if (tuple == nullptr)
            fail(sourceName, u"row %1 cannot be read."_s.arg(record + 1));
        QStringList row;
        row.reserve(layout.fields.size());
        for (qsizetype i = 0; i < layout.fields.size(); ++i)
            row.append(fieldText(tuple + layout.offsets[i], layout.fields[i], page, locale));
        table.rows.append(std::move(row));
    }
    return table;
}

Table readTable(const QString& path, const QLocale& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(path, file.errorString());
    return parseTable(bytes, path, locale);
}

QString findTableFile(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw TableError(u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)));
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList matches;
    for (const QString& name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            matches.append(name);
    }
    if (matches.isEmpty())
        throw TableError(
            u"The folder %1 holds no table %2."_s.arg(QDir::toNativeSeparators(folder), fileName));
    if (matches.size() > 1)
        throw TableError(u"The folder %1 holds several tables named %2: %3."_s.arg(
            QDir::toNativeSeparators(folder), fileName, matches.join(u", "_s)));
    return dir.filePath(matches.first());
}

} // namespace dbase
