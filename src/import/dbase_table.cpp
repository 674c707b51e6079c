// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_table.h"

#include "catalog/culture_dates.h"
#include "catalog/regular_file.h"
#include "import/dbase_code_pages.h"
#include "import/dbase_memo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <algorithm>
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

// A table's bytes: the whole file given in memory, or the open file read through a window of
// a few hundred kilobytes, so that a long table is never held whole. The size is the file's
// when it was opened; a file cut short since then gives short reads, which fail the row.
class TableBytes {
public:
    explicit TableBytes(QByteArray bytes) : m_bytes(std::move(bytes)), m_size(m_bytes.size()) {}
    explicit TableBytes(std::unique_ptr<QFile> file)
        : m_file(std::move(file)), m_size(m_file->size()) {}

    qint64 size() const { return m_size; }

    // Copies up to `count` bytes from `offset` on into `to`; returns how many it copied.
    qint64 read(qint64 offset, char* to, qint64 count) {
        count = std::max<qint64>(0, std::min(count, m_size - offset));
        if (!m_file) {
            std::memcpy(to, m_bytes.constData() + offset, size_t(count));
            return count;
        }
        if (offset < m_windowStart || offset + count > m_windowStart + m_window.size()) {
            m_window.resize(std::max(count, kWindow));
            m_windowStart = offset;
            qint64 got = m_file->seek(offset) ? m_file->read(m_window.data(), m_window.size()) : -1;
            m_window.resize(std::max<qint64>(0, got));
        }
        count = std::max<qint64>(0, std::min(count, m_windowStart + m_window.size() - offset));
        std::memcpy(to, m_window.constData() + (offset - m_windowStart), size_t(count));
        return count;
    }
    QByteArray read(qint64 offset, qint64 count) {
        QByteArray bytes(count, Qt::Uninitialized);
        bytes.truncate(read(offset, bytes.data(), count));
        return bytes;
    }

private:
    static constexpr qint64 kWindow = 256 * 1024;
    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    QByteArray m_window;
    qint64 m_windowStart = 0;
};

// What the header says, checked against the file's size before anything else reads it.
struct Layout {
    quint8 version = 0;
    quint32 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    quint8 languageDriver = 0;
    QList<Field> fields;
    QList<QByteArray> names; // as stored, decoded once the code page is known
    QList<int> offsets;      // of each field within a record; the deleted flag is byte 0
};

Layout checkLayout(TableBytes& file, const QString& source) {
    const qint64 size = file.size();
    if (size < kHeaderSize)
        fail(source, u"the file is too short for a dBASE header (%1 bytes)."_s.arg(size));
    QByteArray bytes = file.read(0, kHeaderSize);
    if (bytes.size() < kHeaderSize)
        fail(source, u"its header cannot be read."_s);
    const quint32 version = byteAt(bytes, 0);
    if ((version & 0x07) != 3) {
        const QString kind = (version & 0x07) == 4 ? u"a dBASE 7 table"_s : u"not a dBASE table"_s;
        fail(source,
             u"it is %1 (version byte 0x%2); only dBASE III and IV tables can be read."_s.arg(kind)
                 .arg(version, 2, 16, QChar(u'0')));
    }
    Layout layout;
    layout.version = quint8(version);
    layout.recordCount = le32(bytes, 4);
    layout.headerLength = static_cast<int>(le16(bytes, 8));
    layout.recordLength = static_cast<int>(le16(bytes, 10));
    layout.languageDriver = static_cast<quint8>(byteAt(bytes, 29));
    if (layout.headerLength > size)
        fail(source,
             u"its header claims %1 bytes, but the file holds only %2."_s.arg(layout.headerLength)
                 .arg(size));
    bytes = file.read(0, layout.headerLength);
    if (bytes.size() < layout.headerLength)
        fail(source, u"its header cannot be read."_s);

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
    if (needed > size)
        fail(source,
             u"its header promises %1 rows of %2 bytes, but the file ends after %3 of them."_s
                 .arg(layout.recordCount)
                 .arg(layout.recordLength)
                 .arg((size - layout.headerLength) / layout.recordLength));
    return layout;
}

// shapelib reads through these hooks from the table's bytes, so that it reads the file that
// was checked, and the file's own name (in any case) needs no guessing.
struct MemoryFile {
    TableBytes* bytes = nullptr;
    qint64 position = 0;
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
    const auto left = SAOffset(std::max<qint64>(0, from->bytes->size() - from->position));
    const SAOffset wanted = std::min(count, left / size) * size;
    const auto copied =
        SAOffset(from->bytes->read(from->position, static_cast<char*>(to), qint64(wanted)));
    const SAOffset items = copied / size;
    from->position += qint64(items * size);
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
    at->position = qint64(target);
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

std::unique_ptr<TextDecoder> textDecoder(quint8 languageDriver, const Companions& companions,
                                         const QString& source) {
    QByteArray name = codePageName(languageDriver);
    if (companions.codePage) {
        name = cpgCodePage(*companions.codePage);
        if (name.isEmpty())
            fail(companions.codePageName, u"it names no code page."_s);
    }
    try {
        return std::make_unique<TextDecoder>(name);
    } catch (const std::invalid_argument&) {
        fail(companions.codePage ? companions.codePageName : source,
             u"its code page %1 is not available on this system."_s.arg(QString::fromLatin1(name)));
    }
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

// `dateFormat` is the locale's short date format with the century, as catalog::shortDateText
// writes dates.
QString dateText(const char* bytes, int width, const TextDecoder& page, const QLocale& locale,
                 const QString& dateFormat) {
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
            return locale.toString(date, dateFormat);
    }
    // Not a date after all: keep what is there rather than lose it.
    return page.decode(start, length);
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

// The block number of a memo field: blank or 0 for no memo.
std::optional<quint32> memoBlock(const char* bytes, int width) {
    const auto [start, length] = unpadded(bytes, width, true);
    if (length == 0)
        return 0;
    if (length > 9 ||
        !std::all_of(start, start + length, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return quint32(digitsValue(start, length));
}

struct RowReader {
    const TextDecoder& page;
    const QLocale& locale;
    const QString& dateFormat;
    const Companions& companions;
    const std::optional<MemoFile>& memos;
    const QString& source;

    QString memoText(const char* bytes, const Field& field, int record) const {
        const std::optional<quint32> block = memoBlock(bytes, field.width);
        if (!block)
            fail(source, u"memo field %1 of row %2 holds no block number."_s.arg(field.name)
                             .arg(record + 1));
        if (*block == 0)
            return QString();
        if (!memos)
            throw TableError(u"Cannot read the table %1: its memo file %2 is missing."_s.arg(
                QDir::toNativeSeparators(source), QDir::toNativeSeparators(companions.memoName)));
        return page.decode(memos->memo(*block));
    }

    QString fieldText(const char* bytes, const Field& field, int record) const {
        switch (field.type) {
        case 'D':
            return dateText(bytes, field.width, page, locale, dateFormat);
        case 'L':
            return logicalText(bytes, field.width);
        case 'N':
        case 'F': {
            const auto [start, length] = unpadded(bytes, field.width, true);
            return page.decode(start, length);
        }
        case 'M':
            return memoText(bytes, field, record);
        default: {
            const auto [start, length] = unpadded(bytes, field.width, false);
            return page.decode(start, length);
        }
        }
    }
};

// The file beside `table` named like it with `extension`, in any case (exact first).
std::optional<QString> companionFile(const QString& table, const QString& extension) {
    const QFileInfo info(table);
    const QString name = info.completeBaseName() + extension;
    const QDir dir = info.dir();
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return std::nullopt;
}

} // namespace

QByteArray codePageName(quint8 languageDriver) {
    const QByteArray known = languageDriverCodePage(languageDriver);
    return known.isEmpty() ? QByteArray("CP1252") : known;
}

namespace {

TableError cannotRead(const QString& path, const QString& why) {
    return TableError(u"Cannot read %1: %2."_s.arg(QDir::toNativeSeparators(path), why));
}

} // namespace

QByteArray readRegularFile(const QString& path) {
    QFile file;
    if (const QString why = catalog::openRegularFile(file, path); !why.isEmpty())
        throw cannotRead(path, why);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotRead(path, file.errorString());
    return bytes;
}

struct TableReader::State {
    State(TableBytes tableBytes, const QString& sourceName, const QLocale& tableLocale,
          Companions tableCompanions)
        : bytes(std::move(tableBytes)), source(sourceName), locale(tableLocale),
          companions(std::move(tableCompanions)), layout(checkLayout(bytes, source)),
          page(textDecoder(layout.languageDriver, companions, source)) {
        if (companions.memo)
            memos.emplace(*companions.memo, companions.memoName, layout.version == 0x83);
        handle = openWithLibrary(file, layout, source);
        fields = layout.fields;
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields[i].name = page->decode(layout.names[i]);
        checkRows();
    }

    // Every memo a row points to is there. Every row's bytes are there already: the header's
    // rows fit in the file.
    void checkRows() {
        QList<qsizetype> memoFields;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].type == 'M')
                memoFields.append(i);
        }
        if (memoFields.isEmpty())
            return;
        for (int record = 0; record < handle->nRecords; ++record) {
            if (DBFIsRecordDeleted(handle.get(), record))
                continue;
            const char* tuple = DBFReadTuple(handle.get(), record);
            if (tuple == nullptr)
                fail(source, u"row %1 cannot be read."_s.arg(record + 1));
            for (const qsizetype i : memoFields)
                reader().memoText(tuple + layout.offsets[i], fields[i], record);
        }
    }

    RowReader reader() const {
        return RowReader{*page, locale, dateFormat, companions, memos, source};
    }

    TableBytes bytes;
    QString source;
    QLocale locale;
    QString dateFormat = catalog::shortDateFormatWithCentury(locale);
    Companions companions;
    Layout layout;
    std::unique_ptr<TextDecoder> page;
    std::optional<MemoFile> memos;
    MemoryFile file{&bytes, 0};
    TableHandle handle;
    QList<Field> fields;
    int nextRecord = 0;
};

TableReader::TableReader(QByteArray bytes, const QString& sourceName, const QLocale& locale,
                         Companions companions)
    : d(std::make_unique<State>(TableBytes(std::move(bytes)), sourceName, locale,
                                std::move(companions))) {}

TableReader::TableReader(std::unique_ptr<QFile> file, const QString& sourceName,
                         const QLocale& locale, Companions companions)
    : d(std::make_unique<State>(TableBytes(std::move(file)), sourceName, locale,
                                std::move(companions))) {}

TableReader::TableReader(TableReader&&) noexcept = default;
TableReader::~TableReader() = default;

const QString& TableReader::source() const {
    return d->source;
}

quint8 TableReader::languageDriver() const {
    return d->layout.languageDriver;
}

const QList<Field>& TableReader::fields() const {
    return d->fields;
}

qsizetype TableReader::recordCount() const {
    return d->handle->nRecords;
}

bool TableReader::next(QStringList& row) {
    DBFInfo* handle = d->handle.get();
    while (d->nextRecord < handle->nRecords && DBFIsRecordDeleted(handle, d->nextRecord))
        ++d->nextRecord;
    if (d->nextRecord >= handle->nRecords)
        return false;
    const int record = d->nextRecord++;
    const char* tuple = DBFReadTuple(handle, record);
    if (tuple == nullptr) // the file was cut short while it was read
        fail(d->source, u"row %1 cannot be read."_s.arg(record + 1));
    const RowReader reader = d->reader();
    row.resize(d->fields.size());
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        row[i] = reader.fieldText(tuple + d->layout.offsets[i], d->fields[i], record);
    return true;
}

Table readAllRows(TableReader& reader) {
    Table table;
    table.source = reader.source();
    table.languageDriver = reader.languageDriver();
    table.fields = reader.fields();
    QStringList row;
    while (reader.next(row))
        table.rows.append(std::exchange(row, {}));
    return table;
}

Table parseTable(const QByteArray& bytes, const QString& sourceName, const QLocale& locale,
                 const Companions& companions) {
    TableReader reader(bytes, sourceName, locale, companions);
    return readAllRows(reader);
}

TableReader openTable(const QString& path, const QLocale& locale) {
    auto file = std::make_unique<QFile>();
    if (const QString why = catalog::openRegularFile(*file, path); !why.isEmpty())
        throw cannotRead(path, why);
    Companions companions;
    const QFileInfo info(path);
    companions.memoName = info.dir().filePath(info.completeBaseName() + u".dbt"_s);
    if (const std::optional<QString> memo = companionFile(path, u".dbt"_s)) {
        companions.memoName = *memo;
        companions.memo = readRegularFile(*memo);
    }
    if (const std::optional<QString> cpg = companionFile(path, u".cpg"_s)) {
        companions.codePageName = *cpg;
        companions.codePage = readRegularFile(*cpg);
    }
    return TableReader(std::move(file), path, locale, std::move(companions));
}

Table readTable(const QString& path, const QLocale& locale) {
    TableReader reader = openTable(path, locale);
    return readAllRows(reader);
}

QString findTableFile(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw TableError(u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)));
    // Anything of the name counts, so that a folder or pipe called dvd.dbf is refused by name
    // when it is read rather than reported missing.
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
