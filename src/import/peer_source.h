// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an import from another cataloguer's file reads before anything is mapped: the file's
// format and how it was read, and its records as one table of texts with named columns, as a
// spreadsheet would show them. Every reader (CSV, Tellico, GCstar) gives the same shape, so the
// mapping, the preview and the import never ask which format a value came from.
//
// The texts are those the peers write in their own CSV: values of a multi-value field joined
// with "; ", the rows of a table field (a cast) joined with "|" and their columns with ":".

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace peer {

// A file that cannot be imported: the message says why, naming the file and where in it.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class Format { Csv, Tellico, Gcstar };
QString formatName(Format format); // "CSV", "Tellico", "GCstar"
// "csv", "tellico" or "gcstar" (any case); nothing for another text.
std::optional<Format> formatFromName(QStringView name);

// A loan that the file records (Tellico's borrowers).
struct SourceLoan {
    QString borrower;
    qsizetype row = -1; // the source row of the lent entry
    QString loanDate;   // as the file has it, YYYY-MM-DD
    QString dueDate;    // "" when there is none
    QString note;
};

struct SourceTable {
    QStringList columns;     // names: the header's texts, the peer's field titles, or "1", "2"...
    QList<QStringList> rows; // each as long as `columns`
    // Where each row stands in the file: its first line (CSV) or its entry's id (XML).
    QList<qsizetype> places;
    QString placeWord; // "line", "entry" or "item"
    QList<SourceLoan> loans;

    QString placeOf(qsizetype row) const { return placeWord + u' ' + QString::number(places[row]); }
};

// How to read a file; anything left unset is detected.
struct ReadOptions {
    std::optional<Format> format;
    QString delimiter;  // CSV: one character; "" detects it from the first lines
    QString encoding;   // CSV: a name iconv knows; "" detects UTF-8, UTF-16 or Windows-1252
    bool header = true; // CSV: the first record names the columns
};

struct SourceFile {
    QString path;
    Format format = Format::Csv;
    QString encoding;    // how the text was decoded, e.g. "UTF-8", "UTF-16LE", "Windows-1252"
    QChar delimiter;     // CSV only
    bool header = false; // CSV only
    QString title;       // the collection's title, when the file names one
    SourceTable table;
    QStringList notes; // what the reader passed over, for the import's report
};

// The largest file an import reads, and the largest text a zip member may unpack to: far
// beyond any collection (100,000 discs make about 40 MB of Tellico XML).
inline constexpr qint64 kMaxImportBytes = qint64(512) << 20;

// Reads `path` as `options` say, detecting what they leave open. Throws ImportError for a file
// that cannot be read or imported, naming it.
SourceFile readSourceFile(const QString& path, const ReadOptions& options = {});
// The same from bytes already read; `path` names them in messages.
SourceFile readSourceBytes(const QByteArray& bytes, const QString& path,
                           const ReadOptions& options = {});

} // namespace peer
