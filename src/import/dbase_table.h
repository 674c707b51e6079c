// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a dBASE III or IV table (the layout whose version byte ends in the bits 011) into
// memory: its fields in order and the rows that are not marked deleted, every value as text.
//
// Text comes from the code page that a .cpg file beside the table names, else from the one
// its language-driver byte names (cp1252 for none or an unknown byte). Character fields lose
// their trailing padding, numbers stay as stored, dates (YYYYMMDD) become the locale's short
// date with a four-digit year, logical values "True" or "False", memo fields the text in the
// memo file beside the table. The whole file is checked against its header before any row is
// handed out, so a truncated or damaged table fails at once.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

class QFile;

namespace dbase {

// A table that cannot be read; what() names the file and what is wrong with it.
class TableError : public std::runtime_error {
public:
    explicit TableError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct Field {
    QString name;
    char type = 'C'; // C, N, F, D, L, M; anything else reads as character text
    int width = 0;
    int decimals = 0;
};

struct Table {
    QString source; // the file name used in messages
    quint8 languageDriver = 0;
    QList<Field> fields;
    QList<QStringList> rows; // live rows in file order, one text per field
};

// The files that may sit beside a table, with the table's base name: its memo file (.dbt)
// and a .cpg file naming its code page. Names are kept for messages.
struct Companions {
    QString memoName; // the memo file, or where it would be
    std::optional<QByteArray> memo;
    QString codePageName;
    std::optional<QByteArray> codePage;
};

// A table's live rows, read one at a time so that a long table need not be held as texts all
// at once. Everything that can fail (the header, the file's length, every memo field's block)
// is checked when the reader is made: once it exists, every row reads.
class TableReader {
public:
    TableReader(QByteArray bytes, const QString& sourceName, const QLocale& locale = QLocale(),
                Companions companions = {});
    // The same, reading the open `file` a block at a time instead of holding it whole.
    TableReader(std::unique_ptr<QFile> file, const QString& sourceName,
                const QLocale& locale = QLocale(), Companions companions = {});
    TableReader(TableReader&&) noexcept;
    ~TableReader();

    const QString& source() const;
    quint8 languageDriver() const;
    const QList<Field>& fields() const;
    // The records the header counts, deleted ones included: next() gives at most this many.
    qsizetype recordCount() const;
    // The next live row, one text per field, into `row`; false after the last.
    bool next(QStringList& row);

private:
    struct State;
    std::unique_ptr<State> d;
};

// A reader of the file at `path` and its companions (their names in any case, as
// findTableFile finds names); see readTable.
TableReader openTable(const QString& path, const QLocale& locale = QLocale());

// The reader's remaining rows, with its fields.
Table readAllRows(TableReader& reader);

// Reads the file at `path` and its companions (their names in any case). Dates are written
// in `locale`'s short format. Only regular files are read: a folder, pipe, device or socket
// is refused at once.
Table readTable(const QString& path, const QLocale& locale = QLocale());
// The same from the file's bytes; `sourceName` names it in messages.
Table parseTable(const QByteArray& bytes, const QString& sourceName,
                 const QLocale& locale = QLocale(), const Companions& companions = {});

// The file in `folder` whose name is `fileName` (an exact match first, else the single one
// that differs only in case; its memo and .cpg files are found by the same rule). Throws
// TableError when the folder or the file is missing or the name is ambiguous.
QString findTableFile(const QString& folder, const QString& fileName);

// The code page that a language-driver byte stands for; cp1252 for 0 and for the bytes we
// do not know.
QByteArray codePageName(quint8 languageDriver);

// The whole content of the regular file at `path`. Throws TableError naming it when it cannot
// be read or is a folder, pipe, device or socket (which is never waited on).
QByteArray readRegularFile(const QString& path);

} // namespace dbase
