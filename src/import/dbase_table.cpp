// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_table.h"

#include "catalog/culture_dates.h"
#include "import/dbase_code_pages.h"
#include "import/dbase_companions.h"
#include "import/dbase_fields.h"
#include "import/dbase_header.h"
#include "import/dbase_memo.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

// A '*' in byte 0 of a record marks it as deleted; any other byte means the row is live.
constexpr char kDeleted = '*';

std::unique_ptr<TextDecoder> textDecoder(quint8 languageDriver, const Companions& companions,
                                         const QString& source) {
    // A .cpg file takes precedence over the language-driver byte. An empty name from it fails,
    // naming the .cpg file. When the decoder cannot be made, the error names whichever file chose
    // the code page.
    QByteArray name = codePageName(languageDriver);
    if (companions.codePage) {
        name = cpgCodePage(*companions.codePage);
        if (name.isEmpty())
            failTable(companions.codePageName, u"it names no code page."_s);
    }
    try {
        return std::make_unique<TextDecoder>(name);
    } catch (const std::invalid_argument&) {
        failTable(
            companions.codePage ? companions.codePageName : source,
            u"its code page %1 is not available on this system."_s.arg(QString::fromLatin1(name)));
    }
}

} // namespace

QByteArray codePageName(quint8 languageDriver) {
    const QByteArray known = languageDriverCodePage(languageDriver);
    // languageDriverCodePage returning empty for a byte (0 or unknown) gives CP1252.
    return known.isEmpty() ? QByteArray("CP1252") : known;
}

struct TableReader::State {
    // The members are initialised in declaration order, and each step needs the ones before it.
    // The layout reads through `bytes` and names `source`, the decoder needs the layout and the
    // companions, and `record` is sized from the layout. Moving a member in the declaration list
    // would break this order.
    State(TableBytes tableBytes, const QString& sourceName, const QLocale& tableLocale,
          Companions tableCompanions)
        : bytes(std::move(tableBytes)), source(sourceName), locale(tableLocale),
          companions(std::move(tableCompanions)), layout(readLayout(bytes, source)),
          page(textDecoder(layout.languageDriver, companions, source)),
          record(layout.recordLength, Qt::Uninitialized) {
        // Version 0x83 forces 512-byte memo blocks.
        if (companions.memo)
            memos.emplace(*companions.memo, companions.memoName, layout.hasDbase3Memos());
        fields = layout.fields;
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields[i].name = page->decode(layout.names[i]);
        // This runs last because it needs the memo file, the decoded fields and the decoder. It
        // leaves nextRecord at 0, so next() still starts at the first record.
        checkMemos();
    }

    // Every memo a live row points to is there. Every row's bytes are there already: the
    // header's rows fit in the file.
    void checkMemos() {
        QList<qsizetype> memoFields;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].type == 'M')
                memoFields.append(i);
        }
        // A table with no memo fields skips the full pass over its records.
        if (memoFields.isEmpty())
            return;
        // Each live record's memo fields are read once here only for their checks, and the texts
        // are dropped, so a bad block fails when the reader is made rather than partway through
        // the rows.
        for (quint32 at = 0; at < layout.recordCount; ++at) {
            if (!readRecord(at))
                continue;
            for (const qsizetype i : memoFields)
                reader().memoText(record.constData() + layout.offsets[i], fields[i], int(at));
        }
    }

    // Reads record `at` into `record`; false when it is marked deleted. A record the file no
    // longer holds (it was cut short while it was read) fails.
    bool readRecord(quint32 at) {
        const qint64 got = bytes.read(layout.recordOffset(at), record.data(), record.size());
        // The message counts rows from 1.
        if (got < record.size())
            failTable(source, u"row %1 cannot be read."_s.arg(qint64(at) + 1));
        return record[0] != kDeleted;
    }

    FieldReader reader() const {
        return FieldReader{*page, locale, dateFormat, companions, memos, source};
    }

    TableBytes bytes;
    QString source;
    QLocale locale;
    // This reads `locale`, which is declared and initialised before it.
    QString dateFormat = catalog::shortDateFormatWithCentury(locale);
    Companions companions;
    Layout layout;
    std::unique_ptr<TextDecoder> page;
    std::optional<MemoFile> memos;
    QList<Field> fields;
    QByteArray record; // the bytes of the record read last
    // Index of the next record next() will look at; it stops at recordCount, so every call after
    // the last live row returns false.
    quint32 nextRecord = 0;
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
    return d->layout.recordCount;
}

bool TableReader::next(QStringList& row) {
    bool live = false;
    quint32 at = 0;
    // Deleted records are skipped. `at` ends as the index of the live record that was found.
    while (!live && d->nextRecord < d->layout.recordCount) {
        at = d->nextRecord++;
        live = d->readRecord(at);
    }
    if (!live)
        return false;
    const FieldReader reader = d->reader();
    // The row is resized to the field count, so earlier contents of `row` are overwritten.
    row.resize(d->fields.size());
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        row[i] =
            reader.fieldText(d->record.constData() + d->layout.offsets[i], d->fields[i], int(at));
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
    // Qt's implicit sharing makes passing `bytes` on cheap; the whole table is held in memory.
    TableReader reader(bytes, sourceName, locale, companions);
    return readAllRows(reader);
}

TableReader openTable(const QString& path, const QLocale& locale) {
    std::unique_ptr<QFile> file = openRegularFile(path);
    // The path serves as the source name in messages, and the companion files are looked up from
    // it.
    return TableReader(std::move(file), path, locale, companionsOf(path));
}

Table readTable(const QString& path, const QLocale& locale) {
    TableReader reader = openTable(path, locale);
    return readAllRows(reader);
}

} // namespace dbase
