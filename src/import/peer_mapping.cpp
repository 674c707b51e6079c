// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_mapping.h"

#include "catalog/catalog_schema.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace peer {

// The catalog's "Books" columns are followed by the four extra targets; the list is built once, on
// first use.
const QStringList& targetNames() {
    static const QStringList names =
        catalog::columnNames(catalog::CatalogTable::Books) +
        QStringList{kReviewTarget.toString(), kRatingTarget.toString(),
                    kStarAndCoStarTarget.toString(), kGenreAndSubgenreTarget.toString()};
    return names;
}

// Matched in any case; returns the catalog's own spelling, or an empty string when no target
// matches.
QString findTarget(QStringView name) {
    for (const QString& target : targetNames()) {
        if (target.compare(name, Qt::CaseInsensitive) == 0)
            return target;
    }
    return QString();
}

// The index of the source column mapped to the "Books" title column, or -1 when no column is.
qsizetype Mapping::titleColumn() const {
    return targets.indexOf(catalog::columnNames(catalog::CatalogTable::Books)[catalog::BookTitle]);
}

namespace {

struct Guess {
    QStringView source;
    QStringView target;
};

// Tellico's field titles in its English interface, as its CSV header and its XML's field
// declarations have them.
constexpr Guess kTellicoFields[] = {
    {u"Title", u"DVD"},
    {u"ID", u"ID"},
    {u"Cast", kStarAndCoStarTarget},
    {u"Genre", kGenreAndSubgenreTarget},
    {u"Director", u"Director"},
    {u"Producer", u"Producer"},
    {u"Studio", u"Studio"},
    {u"Production Year", u"Year Released"},
    {u"Running Time", u"Length"},
    {u"Purchase Price", u"Price"},
    {u"Purchase Date", u"Purchase Date"},
    {u"Nationality", u"Country"},
    {u"Cover", u"Cover Picture"},
    {u"Personal Rating", kRatingTarget},
    {u"Comments", kReviewTarget},
};

// GCstar's attribute and element names of a film.
constexpr Guess kGcstarFields[] = {
    {u"title", u"DVD"},
    {u"id", u"ID"},
    {u"actors", kStarAndCoStarTarget},
    {u"genre", kGenreAndSubgenreTarget},
    {u"director", u"Director"},
    {u"producer", u"Producer"},
    {u"date", u"Year Released"},
    {u"time", u"Length"},
    {u"purchaseprice", u"Price"},
    {u"acquisition", u"Purchase Date"},
    {u"country", u"Country"},
    {u"image", u"Cover Picture"},
    {u"rating", kRatingTarget},
    {u"comment", kReviewTarget},
};

// Names that spreadsheets and other programs give these fields (compared in any case); the
// catalog's own names are tried first.
constexpr Guess kCommonNames[] = {
    {u"Title", u"DVD"},
    {u"Film", u"DVD"},
    {u"Movie", u"DVD"},
    {u"Name", u"DVD"},
    {u"Year", u"Year Released"},
    {u"Release Year", u"Year Released"},
    {u"Released", u"Year Released"},
    {u"Runtime", u"Length"},
    {u"Running Time", u"Length"},
    {u"Duration", u"Length"},
    {u"Purchase Price", u"Price"},
    {u"Cost", u"Price"},
    {u"Purchased", u"Purchase Date"},
    {u"Date Purchased", u"Purchase Date"},
    {u"Cast", kStarAndCoStarTarget},
    {u"Actors", kStarAndCoStarTarget},
    {u"Starring", kStarAndCoStarTarget},
    {u"Genres", kGenreAndSubgenreTarget},
    {u"Directors", u"Director"},
    {u"Nationality", u"Country"},
    {u"Rating", kRatingTarget},
    {u"My Rating", kRatingTarget},
    {u"Personal Rating", kRatingTarget},
    {u"Comment", kReviewTarget},
    {u"Comments", kReviewTarget},
    {u"Notes", kReviewTarget},
    {u"Cover", u"Cover Picture"},
    {u"Image", u"Cover Picture"},
    {u"Publisher", u"Studio"},
    {u"Label", u"Studio"},
};

// The "Books" columns a target writes.
QStringList fieldsOf(const QString& target) {
    // The combined targets each write two columns; every other target writes the column of its own
    // name.
    if (target == kStarAndCoStarTarget)
        return {u"Star"_s, u"CoStar"_s};
    if (target == kGenreAndSubgenreTarget)
        return {u"Genre"_s, u"Subgenre"_s};
    return {target};
}

class Guesser {
public:
    // One empty target per source column means nothing is mapped yet.
    explicit Guesser(qsizetype columns) { m_mapping.targets = QStringList(columns); }

    // Gives `column` the target unless it has one or one of the target's fields is taken.
    void offer(qsizetype column, QStringView target) {
        // -1 comes from a name that was not found; a column keeps the first target it is given.
        if (column < 0 || !m_mapping.targets[column].isEmpty())
            return;
        const QStringList fields = fieldsOf(target.toString());
        // A target is refused whole when any of its fields is already claimed, so no "Books"
        // column is written by two source columns.
        for (const QString& field : fields) {
            if (m_taken.contains(field))
                return;
        }
        for (const QString& field : fields)
            m_taken.insert(field);
        m_mapping.targets[column] = target.toString();
    }
    Mapping take() { return std::move(m_mapping); }

private:
    Mapping m_mapping;
    QSet<QString> m_taken;
};

// Column names are trimmed before the comparison; the first match wins, and -1 means none.
qsizetype columnNamed(const QStringList& columns, QStringView name, Qt::CaseSensitivity cs) {
    for (qsizetype column = 0; column < columns.size(); ++column) {
        if (columns[column].trimmed().compare(name, cs) == 0)
            return column;
    }
    return -1;
}

// Looked up in exact case; because offers never overwrite, the table's order decides between
// entries.
template <size_t N>
void offerTable(Guesser& guesser, const QStringList& columns, const Guess (&table)[N]) {
    for (const Guess& guess : table)
        guesser.offer(columnNamed(columns, guess.source, Qt::CaseSensitive), guess.target);
}

// Tellico's CSV header names its fields by their titles.
bool isTellicoHeader(const QStringList& columns) {
    return columnNamed(columns, u"Title", Qt::CaseSensitive) >= 0 &&
           columnNamed(columns, u"Production Year", Qt::CaseSensitive) >= 0;
}

} // namespace

// Format tables go first, then, for a CSV with a header, the catalog's own names and then the
// common names in any case. Since earlier offers win, a later guess never displaces one made
// before it. A CSV without a header gets no guesses: its column names are numbers, which match no
// entry.
Mapping guessMapping(const SourceFile& file) {
    const QStringList& columns = file.table.columns;
    Guesser guesser(columns.size());
    if (file.format == Format::Tellico || (file.format == Format::Csv && isTellicoHeader(columns)))
        offerTable(guesser, columns, kTellicoFields);
    else if (file.format == Format::Gcstar)
        offerTable(guesser, columns, kGcstarFields);
    if (file.format == Format::Csv && file.header) {
        for (qsizetype column = 0; column < columns.size(); ++column) {
            const QString target = findTarget(columns[column].trimmed());
            if (!target.isEmpty())
                guesser.offer(column, target);
        }
        for (const Guess& guess : kCommonNames)
            guesser.offer(columnNamed(columns, guess.source, Qt::CaseInsensitive), guess.target);
    }
    return guesser.take();
}

namespace {

// Tried in order: exact name, name in any case, 1-based position. With five columns, "3" gives
// index 2, while "0" and "6" give -1; a column actually named "3" wins over position 3.
qsizetype sourceColumn(const QStringList& columns, QStringView name) {
    if (const qsizetype exact = columnNamed(columns, name, Qt::CaseSensitive); exact >= 0)
        return exact;
    if (const qsizetype any = columnNamed(columns, name, Qt::CaseInsensitive); any >= 0)
        return any;
    bool numbered = false;
    const qsizetype number = name.toLongLong(&numbered);
    return numbered && number >= 1 && number <= columns.size() ? number - 1 : -1;
}

} // namespace

void applyMapping(Mapping& mapping, const QStringList& columns, QStringView assignment) {
    // The last '=' splits, so a source name that contains '=' still works; only the field side is
    // trimmed.
    const qsizetype equals = assignment.lastIndexOf(u'=');
    if (equals < 0)
        throw ImportError(u"\""_s + assignment + u"\" is not SOURCE=FIELD."_s);
    const QStringView source = assignment.first(equals);
    const QStringView field = assignment.sliced(equals + 1).trimmed();
    const qsizetype column = sourceColumn(columns, source);
    if (column < 0)
        throw ImportError(u"The file has no column \""_s + source + u"\"; its columns are: "_s +
                          columns.join(u", "_s) + u'.');
    QString target;
    // An empty field or "-" leaves the column unmapped.
    if (!field.isEmpty() && field != u"-") {
        target = findTarget(field);
        if (target.isEmpty())
            throw ImportError(u"There is no catalog field \""_s + field +
                              u"\"; the fields are: "_s + targetNames().join(u", "_s) + u'.');
    }
    // The mapping may be shorter than the columns, so it is widened before being indexed.
    mapping.targets.resize(columns.size());
    mapping.targets[column] = target;
}

// Joins the names with newlines and hashes them with SHA-256; identical column lists, in the same
// order, give the same hex key.
QString headerKey(const QStringList& columns) {
    return QString::fromLatin1(
        QCryptographicHash::hash(columns.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

// One "name=target" line per column, unmapped columns with an empty target, stopping at the
// shorter of the two lists.
QString mappingText(const Mapping& mapping, const QStringList& columns) {
    QStringList lines;
    for (qsizetype column = 0; column < columns.size() && column < mapping.targets.size(); ++column)
        lines.append(columns[column] + u'=' + mapping.targets[column]);
    return lines.join(u'\n');
}

// Lines without '=' are skipped; names must match exactly, untrimmed and in the same case. A
// target that is no longer known maps to empty, and columns the text does not mention stay
// unmapped.
Mapping mappingFromText(const QString& text, const QStringList& columns) {
    Mapping mapping;
    mapping.targets = QStringList(columns.size());
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype equals = line.lastIndexOf(u'=');
        if (equals < 0)
            continue;
        const qsizetype column = columns.indexOf(line.first(equals));
        if (column >= 0)
            mapping.targets[column] = findTarget(line.sliced(equals + 1));
    }
    return mapping;
}

} // namespace peer
