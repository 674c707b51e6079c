// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Find as you type: the records in which every typed word shows in some field, compared the
// way the culture collation compares at primary strength, so that neither case nor accents
// count ("öz" finds "Öztürk"), while letters the culture tells apart stay apart.
//
// Each record's fields are folded once into the primary weights of their characters, written
// as short byte codes; a word then shows in a field exactly when its folded bytes are a
// substring of the field's, and a search is a byte search through one buffer per chunk of
// rows. The folded texts are kept per chunk of the table's rows and refolded only for chunks
// written since, so that a catalog of a million records pays for what changed.

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/data_table.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace records {

// A text as the primary weights of its characters under a collation, one short byte code per
// weight (codes never contain the byte kFieldEnd). Characters without a primary weight
// (accents written apart, for one) leave nothing.
class PrimaryFolding {
public:
    explicit PrimaryFolding(const catalog::CultureCollation& collation);
    ~PrimaryFolding();
    PrimaryFolding(const PrimaryFolding&) = delete;
    PrimaryFolding& operator=(const PrimaryFolding&) = delete;

    static constexpr char kFieldEnd = '\x01';

    void append(QStringView text, std::string& out);
    std::string fold(QStringView text) {
        std::string out;
        append(text, out);
        return out;
    }

private:
    struct Icu;
    // The codes of one character, or of a contraction the collation reads as one.
    const std::string& codesOf(QStringView characters);
    void appendCode(quint32 primary, std::string& out);

    std::unique_ptr<Icu> m_icu;
    std::vector<std::string> m_bmp;                           // per BMP code unit, once known
    std::vector<bool> m_bmpKnown;                             // whether m_bmp holds it
    std::vector<bool> m_startsContraction;                    // per BMP code unit
    std::unordered_map<std::u16string, std::string> m_others; // astral characters, contractions
    // Contractions by their first code unit, longest first.
    std::unordered_map<char16_t, std::vector<std::u16string>> m_contractions;
    std::unordered_map<quint32, quint32> m_codes; // primary weight -> code
};

class RecordFinder {
public:
    explicit RecordFinder(const catalog::CultureCollation& collation);
    ~RecordFinder();

    // Follows `books`: the folded texts of chunks of rows written since the last update are
    // made again, the others kept. The finder keeps a copy of the table that shares its rows,
    // so that it can tell which chunks changed; the catalog's next write to a shared chunk
    // copies that chunk.
    void update(const catalog::DataTable& books);
    qsizetype rowCount() const { return m_table.rowCount(); }
    // The table as last followed; it stays as it was whatever becomes of the catalog's.
    const catalog::DataTable& table() const { return m_table; }

    // The typed words: the query split at white space.
    static QStringList words(QStringView query);
    // The rows, in catalog order, whose fields hold every word of `query` (each in any of
    // them); an empty query holds no word, so every row.
    std::vector<qsizetype> find(QStringView query) const;
    // The columns of `row` that hold any word of `query`, in column order.
    QList<qsizetype> matchedColumns(qsizetype row, QStringView query) const;
    // Counts the updates that found the table changed, so that what was worked out from the
    // table as it was (an order of its rows) can tell it is out of date.
    quint64 generation() const { return m_generation; }

    // The record's own fields are searched; columns another program keeps are not.
    qsizetype searchedColumns() const { return m_columns; }

private:
    struct Chunk;
    std::vector<std::string> foldedWords(QStringView query) const;
    void foldChunk(const catalog::RowList& rows, qsizetype chunk, Chunk& into);

    mutable PrimaryFolding m_folding; // learns the codes of the characters it meets
    quint64 m_generation = 0;
    catalog::DataTable m_table; // the table as last followed, sharing the catalog's rows
    qsizetype m_columns = 0;
    std::vector<Chunk> m_chunks;
};

// The order of the results list for a click on the header of `column`: every row of the
// table ordered by the culture collation, or by value where every non-empty text of the
// column reads as a number (Length, Year, Price: "$14.99", "12,99 €"); equal keys keep
// catalog order, empty texts come first. The results list shows the rows it holds in this
// order, so that typing never sorts again.
std::vector<qsizetype> sortedRows(const catalog::DataTable& books, qsizetype column,
                                  const catalog::CultureCollation& collation);

// The number a text reads as, ignoring a currency sign or code before or after it.
std::optional<double> numberIn(QStringView text, const QLocale& locale);

} // namespace records
