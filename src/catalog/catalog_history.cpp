// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_history.h"

#include <QHash>

#include <algorithm>

namespace catalog {

namespace {

// Above this many rows changed, and a sizeable part of the table, a step keeps the table
// before and after whole: a reference per chunk is then less than a reference per row, and
// putting the table back is a swap instead of moving rows one by one.
constexpr qsizetype kWholeTableRows = 4096;

bool sameShape(const DataSet& a, const DataSet& b) {
    if (a.name() != b.name() || a.locale() != b.locale() || a.tableCount() != b.tableCount())
        return false;
    for (qsizetype t = 0; t < a.tableCount(); ++t) {
        const DataTable& x = a.table(t);
        const DataTable& y = b.table(t);
        if (x.name() != y.name() || x.columnNames() != y.columnNames())
            return false;
    }
    return true;
}

QList<DataRow> rowsOf(const RowList& rows, qsizetype from, qsizetype to) {
    QList<DataRow> taken;
    taken.reserve(to - from);
    for (auto it = rows.begin() + from, end = rows.begin() + to; it != end; ++it)
        taken.append(*it);
    return taken;
}

// The rows from `aFrom` to `aTo` of `a` became those from `bFrom` to `bTo` of `b`: what is left
// once the rows both keep at either end are set aside. A row that moved within the stretch (an
// edited record gone from its old place and back at its title's) makes two splices, so that a
// step keeps the record and not the rows it moved past. False, and nothing kept, once the
// splices would hold more than `budget` rows all told.
bool spliceStretch(const RowList& a, qsizetype aFrom, qsizetype aTo, const RowList& b,
                   qsizetype bFrom, qsizetype bTo, qsizetype& budget,
                   std::vector<RowSplice>& splices) {
    while (aFrom < aTo && bFrom < bTo && a[aFrom] == b[bFrom]) {
        ++aFrom;
        ++bFrom;
    }
    while (aTo > aFrom && bTo > bFrom && a[aTo - 1] == b[bTo - 1]) {
        --aTo;
        --bTo;
    }
    if (aFrom == aTo && bFrom == bTo)
        return true;
    budget -= (aTo - aFrom) + (bTo - bFrom);
    if (budget < 0)
        return false;
    const qsizetype n = aTo - aFrom;
    if (n >= 2 && n == bTo - bFrom) {
        const auto aBegin = a.begin() + aFrom;
        const auto bBegin = b.begin() + bFrom;
        // Taken from the front of the stretch, another put in at its end.
        if (std::equal(aBegin + 1, aBegin + n, bBegin)) {
            splices.push_back({aFrom, bFrom, {*aBegin}, {}});
            splices.push_back({aFrom + n, bFrom + n - 1, {}, {bBegin[n - 1]}});
            return true;
        }
        // Taken from its end, another put in at its front.
        if (std::equal(aBegin, aBegin + n - 1, bBegin + 1)) {
            splices.push_back({aFrom, bFrom, {}, {*bBegin}});
            splices.push_back({aFrom + n - 1, bFrom + n, {aBegin[n - 1]}, {}});
            return true;
        }
    }
    splices.push_back({aFrom, bFrom, rowsOf(a, aFrom, aTo), rowsOf(b, bFrom, bTo)});
    return true;
}

// Walks the chunks of both lists together: chunks they share hold the same rows, and only the
// stretches between shared chunks are compared row by row. Nothing when the splices would
// hold more than `budget` rows.
std::optional<std::vector<RowSplice>> spliceRows(const RowList& a, const RowList& b,
                                                 qsizetype budget) {
    std::vector<RowSplice> splices;
    if (a.constData() == b.constData())
        return splices;
    QHash<const void*, qsizetype> chunksOfB;
    chunksOfB.reserve(b.chunkCount());
    for (qsizetype c = 0; c < b.chunkCount(); ++c)
        chunksOfB.insert(b.chunkIdentity(c), c);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.chunkCount() || j < b.chunkCount()) {
        if (i < a.chunkCount() && j < b.chunkCount() && a.chunkIdentity(i) == b.chunkIdentity(j)) {
            ++i;
            ++j;
            continue;
        }
        qsizetype nextI = i;
        qsizetype nextJ = b.chunkCount();
        for (; nextI < a.chunkCount(); ++nextI) {
            const auto found = chunksOfB.constFind(a.chunkIdentity(nextI));
            if (found != chunksOfB.cend() && *found >= j) {
                nextJ = *found;
                break;
            }
        }
        if (!spliceStretch(a, a.chunkStart(i), a.chunkStart(nextI), b, b.chunkStart(j),
                           b.chunkStart(nextJ), budget, splices))
            return std::nullopt;
        i = nextI;
        j = nextJ;
    }
    return splices;
}

// Splices are taken back, or made again, from the last to the first: each one's place then
// counts only rows before it, which are as that place expects.
void applySplices(DataTable& table, const std::vector<RowSplice>& splices, bool backward,
                  qsizetype tableIndex, const RowObserver& observer) {
    for (auto it = splices.rbegin(); it != splices.rend(); ++it) {
        const qsizetype at = backward ? it->after : it->before;
        const QList<DataRow>& out = backward ? it->inserted : it->removed;
        const QList<DataRow>& in = backward ? it->removed : it->inserted;
        for (const DataRow& row : out) {
            if (observer)
                observer(tableIndex, row, false);
            table.removeRow(at);
        }
        for (qsizetype r = 0; r < in.size(); ++r) {
            table.insertRow(at + r, in.at(r));
            if (observer)
                observer(tableIndex, in.at(r), true);
        }
    }
}

// Tells the rows that leave and enter a table put back whole. The two sides mostly hold the same
// rows in the same order (an import merges its rows in between), and rows they share are the
// same storage, so one walk over both tells them apart by address without reading a text. Where
// the next few rows do not show the way on (a long run of new rows), the rows of the new side
// are looked up by address, once for the whole walk. A row told leaving and entering again
// cancels out for whoever counts.
class ReplacedRowsWalk {
public:
    ReplacedRowsWalk(const RowList& from, const RowList& to, qsizetype tableIndex,
                     const RowObserver& observer)
        : m_i(from.begin()), m_j(to.begin()), m_fromEnd(from.end()), m_toBegin(to.begin()),
          m_toEnd(to.end()), m_table(tableIndex), m_observer(observer) {}

    void tell() {
        while (m_i != m_fromEnd && m_j != m_toEnd)
            step();
        leave(m_fromEnd - m_i);
        enter(m_toEnd - m_j);
    }

private:
    using Iterator = RowList::const_iterator;
    static constexpr qsizetype kLookAhead = 16;

    // How many rows after `it` the row kept in `storage` stands, within the look-ahead; 0 when
    // it is not among them.
    static qsizetype foundAhead(Iterator it, Iterator end, const void* storage) {
        for (qsizetype k = 1; k <= kLookAhead && it + k < end; ++k) {
            if (it[k].storage() == storage)
                return k;
        }
        return 0;
    }

    void step() {
        if (m_i->storage() == m_j->storage()) {
            ++m_i;
            ++m_j;
        } else if (const qsizetype entered = foundAhead(m_j, m_toEnd, m_i->storage())) {
            enter(entered);
        } else if (const qsizetype left = foundAhead(m_i, m_fromEnd, m_j->storage())) {
            leave(left);
        } else if (const qsizetype place = placeInTo(m_i->storage()); place > m_j.index()) {
            enter(place - m_j.index());
        } else {
            leave(1);
        }
    }

    void enter(qsizetype count) {
        for (; count > 0; --count, ++m_j)
            m_observer(m_table, *m_j, true);
    }
    void leave(qsizetype count) {
        for (; count > 0; --count, ++m_i)
            m_observer(m_table, *m_i, false);
    }

    // Where the row kept in `storage` first stands on the new side, -1 where it does not.
    qsizetype placeInTo(const void* storage) {
        if (m_placesInTo.isEmpty()) {
            m_placesInTo.reserve(m_toEnd - m_toBegin);
            for (auto it = m_toBegin; it != m_toEnd; ++it) {
                if (!m_placesInTo.contains(it->storage()))
                    m_placesInTo.insert(it->storage(), it.index());
            }
        }
        return m_placesInTo.value(storage, -1);
    }

    Iterator m_i;
    Iterator m_j;
    const Iterator m_fromEnd;
    const Iterator m_toBegin;
    const Iterator m_toEnd;
    const qsizetype m_table;
    const RowObserver& m_observer;
    QHash<const void*, qsizetype> m_placesInTo;
};

void tellReplaced(const DataTable& from, const DataTable& to, qsizetype tableIndex,
                  const RowObserver& observer) {
    if (observer)
        ReplacedRowsWalk(from.rows(), to.rows(), tableIndex, observer).tell();
}

} // namespace

CatalogStep CatalogStep::between(const DataSet& before, const DataSet& after, QString name) {
    CatalogStep step;
    step.m_name = std::move(name);
    if (!sameShape(before, after)) {
        step.m_wholeBefore = before;
        step.m_wholeAfter = after;
        return step;
    }
    for (qsizetype t = 0; t < before.tableCount(); ++t) {
        const DataTable& a = before.table(t);
        const DataTable& b = after.table(t);
        TableChange change;
        change.table = t;
        const qsizetype budget =
            std::max(kWholeTableRows, std::max(a.rowCount(), b.rowCount()) / 8);
        if (auto splices = spliceRows(a.rows(), b.rows(), budget)) {
            if (splices->empty())
                continue;
            change.splices = std::move(*splices);
        } else {
            change.wholeBefore = a;
            change.wholeAfter = b;
        }
        step.m_tables.push_back(std::move(change));
    }
    return step;
}

bool CatalogStep::changesShape() const {
    return m_wholeBefore.has_value();
}

bool CatalogStep::changesOnly(const DataSet& catalog, const QStringList& tables) const {
    if (!m_wholeBefore) {
        return !m_tables.empty() &&
               std::all_of(m_tables.cbegin(), m_tables.cend(), [&](const TableChange& change) {
                   return change.table < catalog.tableCount() &&
                          tables.contains(catalog.table(change.table).name());
               });
    }
    const auto others = [&tables](const DataSet& set) {
        QList<DataTable> kept;
        for (const DataTable& table : set.tables()) {
            if (!tables.contains(table.name()))
                kept.append(table);
        }
        return kept;
    };
    return m_wholeBefore->name() == m_wholeAfter->name() &&
           m_wholeBefore->constraints() == m_wholeAfter->constraints() &&
           others(*m_wholeBefore) == others(*m_wholeAfter);
}

void CatalogStep::undo(DataSet& catalog, const RowObserver& observer) const {
    replay(catalog, observer, true);
}

void CatalogStep::redo(DataSet& catalog, const RowObserver& observer) const {
    replay(catalog, observer, false);
}

void CatalogStep::replay(DataSet& catalog, const RowObserver& observer, bool backward) const {
    if (m_wholeBefore) {
        catalog = backward ? *m_wholeBefore : *m_wholeAfter;
        return;
    }
    for (const TableChange& change : m_tables) {
        if (change.wholeBefore) {
            const DataTable& from = backward ? *change.wholeAfter : *change.wholeBefore;
            const DataTable& to = backward ? *change.wholeBefore : *change.wholeAfter;
            tellReplaced(from, to, change.table, observer);
            catalog.table(change.table) = to;
        } else {
            applySplices(catalog.table(change.table), change.splices, backward, change.table,
                         observer);
        }
    }
}

const CatalogStep::TableChange* CatalogStep::changeOf(qsizetype table) const {
    for (const TableChange& change : m_tables) {
        if (change.table == table)
            return change.splices.empty() ? nullptr : &change;
    }
    return nullptr;
}

std::optional<qsizetype> CatalogStep::placeAfterUndo(qsizetype table) const {
    return placeAfter(table, true);
}

std::optional<qsizetype> CatalogStep::placeAfterRedo(qsizetype table) const {
    return placeAfter(table, false);
}

std::optional<qsizetype> CatalogStep::placeAfter(qsizetype table, bool backward) const {
    const TableChange* change = changeOf(table);
    if (!change)
        return std::nullopt;
    const auto place = [backward](const RowSplice& splice) {
        return backward ? splice.before : splice.after;
    };
    for (const RowSplice& splice : change->splices) {
        if (!(backward ? splice.removed : splice.inserted).isEmpty())
            return place(splice);
    }
    return place(change->splices.front());
}

qsizetype CatalogStep::heldRows() const {
    qsizetype rows = 0;
    for (const TableChange& change : m_tables) {
        for (const RowSplice& splice : change.splices)
            rows += splice.removed.size() + splice.inserted.size();
    }
    return rows;
}

void CatalogHistory::beginStep(const DataSet& catalog, const QString& name) {
    if (m_depth++ > 0)
        return;
    m_before = catalog;
    m_name = name;
    m_savedDuringStep = false;
}

void CatalogHistory::renameStep(const QString& name) {
    if (m_depth > 0)
        m_name = name;
}

bool CatalogHistory::endStep(const DataSet& catalog) {
    if (m_depth == 0 || --m_depth > 0)
        return false;
    CatalogStep step = CatalogStep::between(*m_before, catalog, m_name);
    m_before.reset();
    const bool taken = !step.isEmpty();
    if (taken)
        push(std::move(step));
    if (m_savedDuringStep)
        m_saved = m_done;
    return taken;
}

void CatalogHistory::push(CatalogStep step) {
    m_steps.resize(size_t(m_done));
    if (m_saved > m_done)
        m_saved = -1;
    m_steps.push_back(std::move(step));
    ++m_done;
}

QString CatalogHistory::undoName() const {
    return canUndo() ? m_steps.at(size_t(m_done - 1)).name() : QString();
}

QString CatalogHistory::redoName() const {
    return canRedo() ? m_steps.at(size_t(m_done)).name() : QString();
}

const CatalogStep* CatalogHistory::undo(DataSet& catalog, const RowObserver& observer) {
    if (!canUndo() || recording())
        return nullptr;
    const CatalogStep& step = m_steps.at(size_t(--m_done));
    step.undo(catalog, observer);
    return &step;
}

const CatalogStep* CatalogHistory::redo(DataSet& catalog, const RowObserver& observer) {
    if (!canRedo() || recording())
        return nullptr;
    const CatalogStep& step = m_steps.at(size_t(m_done++));
    step.redo(catalog, observer);
    return &step;
}

void CatalogHistory::markSaved() {
    if (recording())
        m_savedDuringStep = true;
    else
        m_saved = m_done;
}

void CatalogHistory::clear() {
    m_steps.clear();
    m_done = 0;
    m_saved = 0;
}

} // namespace catalog
