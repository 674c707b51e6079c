// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/kept_order.h"

#include <algorithm>

namespace catalog {

namespace {

// The count of one table's neighbouring rows out of order. Pair p is rows p - 1 and p.
class KeptOrder final : public RowWatcher {
public:
    KeptOrder(qsizetype column, const CultureCollation& collation)
        : m_column(column), m_collation(collation) {}

    bool keeps(qsizetype column, const CultureCollation& collation) const {
        return m_column >= 0 && m_column == column && m_collation.id() == collation.id();
    }
    // Whether the rows stand in order, for a count kept.
    bool inOrder(const RowList& rows) {
        settle(rows);
        return m_outOfOrder == 0;
    }
    // Rows handed out for writing were taken out of the count: counts them again.
    void settle(const RowList& rows) {
        if (!m_unsettled.isEmpty())
            settleWritten(rows);
    }
    // Counts every pair.
    void countAll(const RowList& rows);

    std::unique_ptr<RowWatcher> clone() const override {
        return std::make_unique<KeptOrder>(*this);
    }
    void writing(const RowList& rows, qsizetype index, qsizetype column) override;
    void inserting(const RowList& rows, qsizetype index) override {
        settle(rows);
        countPairs(rows, index, index, -1);
    }
    void inserted(const RowList& rows, qsizetype index) override {
        countPairs(rows, index, index + 1, 1);
    }
    void removing(const RowList& rows, qsizetype index) override;
    void removed(const RowList& rows, qsizetype index) override {
        if (m_removalCounted)
            countPairs(rows, index, index, 1);
    }
    void cleared() override {
        m_outOfOrder = 0;
        m_unsettled.clear();
    }

private:
    // Adds (or with -1 takes away) pairs [first, last] that exist to the count. Inline: for
    // the rows a file appends, the pair past the end folds into one check.
    void countPairs(const RowList& rows, qsizetype first, qsizetype last, int sign) {
        if (m_column < 0)
            return;
        for (qsizetype pair = std::max<qsizetype>(first, 1); pair <= last && pair < rows.size();
             ++pair) {
            if (pairOutOfOrder(rows, pair))
                m_outOfOrder += sign;
        }
    }
    bool pairOutOfOrder(const RowList& rows, qsizetype pair) const;
    void settleWritten(const RowList& rows);

    qsizetype m_column; // -1: forgotten, after too many rows written at once
    CultureCollation m_collation;
    qsizetype m_outOfOrder = 0;    // pairs whose second row sorts before the first
    QList<qsizetype> m_unsettled;  // pairs taken out of the count while written to
    bool m_removalCounted = false; // the pairs around the row being removed were taken out
};

void KeptOrder::countAll(const RowList& rows) {
    m_outOfOrder = 0;
    m_unsettled.clear();
    // One walk, reading the rows a few ahead.
    constexpr qsizetype kAhead = 8;
    const auto end = rows.end();
    auto ahead = rows.begin() + std::min(kAhead, rows.size());
    QStringView before;
    for (auto it = rows.begin(); it != end; ++it) {
        if (ahead != end) {
            __builtin_prefetch(ahead->storage());
            ++ahead;
        }
        const QStringView after = it->view(m_column);
        if (it.index() > 0 && before != after && m_collation.less(after, before))
            ++m_outOfOrder;
        before = after;
    }
}

void KeptOrder::writing(const RowList& rows, qsizetype index, qsizetype column) {
    if (m_column < 0 || (column >= 0 && column != m_column))
        return;
    // Past a few rows written at once, as a loop over the whole table writes them, a pass on
    // the next look-up costs less than keeping count of each.
    constexpr qsizetype kMostUnsettled = 64;
    if (m_unsettled.size() >= kMostUnsettled) {
        m_column = -1;
        cleared();
        return;
    }
    for (const qsizetype pair : {index, index + 1}) {
        if (m_unsettled.contains(pair))
            continue;
        countPairs(rows, pair, pair, -1);
        m_unsettled.append(pair);
    }
}

void KeptOrder::removing(const RowList& rows, qsizetype index) {
    settle(rows);
    // Rows in order stay in order whichever goes.
    m_removalCounted = m_outOfOrder != 0;
    if (m_removalCounted)
        countPairs(rows, index, index + 1, -1);
}

bool KeptOrder::pairOutOfOrder(const RowList& rows, qsizetype pair) const {
    const QStringView before = rows[pair - 1].view(m_column);
    const QStringView after = rows[pair].view(m_column);
    // Equal texts, as a column of repeated keys holds, are in order without asking the
    // collation.
    return before != after && m_collation.less(after, before);
}

void KeptOrder::settleWritten(const RowList& rows) {
    for (const qsizetype pair : std::as_const(m_unsettled))
        countPairs(rows, pair, pair, 1);
    m_unsettled.clear();
}

KeptOrder* keptOrderOf(const DataTable& table) {
    return dynamic_cast<KeptOrder*>(table.rowWatcher());
}

} // namespace

void keepOrder(const DataTable& table, qsizetype column, const CultureCollation& collation) {
    if (KeptOrder* kept = keptOrderOf(table); kept != nullptr && kept->keeps(column, collation)) {
        kept->settle(table.rows());
        return;
    }
    auto kept = std::make_unique<KeptOrder>(column, collation);
    kept->countAll(table.rows());
    table.setRowWatcher(std::move(kept));
}

void keepOrderOfSortedRows(DataTable& table, qsizetype column, const CultureCollation& collation) {
    table.setRowWatcher(std::make_unique<KeptOrder>(column, collation));
}

void forgetOrder(const DataTable& table) {
    if (keptOrderOf(table) != nullptr)
        table.setRowWatcher(nullptr);
}

std::optional<bool> knownInOrder(const DataTable& table, qsizetype column,
                                 const CultureCollation& collation) {
    KeptOrder* kept = keptOrderOf(table);
    if (kept == nullptr || !kept->keeps(column, collation))
        return std::nullopt;
    return kept->inOrder(table.rows());
}

} // namespace catalog
