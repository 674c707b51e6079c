// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Undo and redo of the catalog: every change is kept as a step that can take itself back and
// make itself again.
//
// A step is found by comparing the catalog before a change with the catalog after it. Copies
// of a data set share their rows chunk by chunk until one side writes, so keeping the catalog
// as it was while a change is made costs one reference per chunk, and comparing the two walks
// the chunks and looks at rows only where a chunk was written. What the step keeps is the rows
// that left and entered each table and where; when most of a table changed (an import) it
// keeps the table before and after instead, again one reference per chunk.

#include "catalog/data_set.h"

#include <functional>
#include <optional>
#include <vector>

namespace catalog {

// Rows of one table taken out at one place and others put in there.
struct RowSplice {
    qsizetype before = 0; // where the rows stand in the table before the change
    qsizetype after = 0;  // and after it
    QList<DataRow> removed;
    QList<DataRow> inserted;
};

// Told of every row a step takes out of a table (`entered` false) or puts in (true), so that
// whatever counts rows can follow; for a table put back whole, in no particular order. A step
// that changes the catalog's shape tells nothing; see CatalogStep::changesShape.
using RowObserver = std::function<void(qsizetype table, const DataRow& row, bool entered)>;

class CatalogStep {
public:
    CatalogStep() = default;
    // What makes `after` of `before`.
    static CatalogStep between(const DataSet& before, const DataSet& after, QString name);

    const QString& name() const { return m_name; }
    bool isEmpty() const { return m_tables.empty() && !m_wholeBefore; }
    // Whether tables were added, removed or renamed, or their columns changed: such a step
    // puts the whole catalog back and tells no rows.
    bool changesShape() const;
    // Whether every table the step changes, adds or removes is named in `tables`, every other
    // standing as it was; `catalog` names the tables of a step that left the shape alone.
    bool changesOnly(const DataSet& catalog, const QStringList& tables) const;

    void undo(DataSet& catalog, const RowObserver& observer = {}) const;
    void redo(DataSet& catalog, const RowObserver& observer = {}) const;

    // Where the row the step is about stands in table `table` once the step is undone (the
    // row brought back, else the place of the first change) or redone (the row put in, else
    // the place of the first change); nothing when the step left the table alone or replaced
    // it whole.
    std::optional<qsizetype> placeAfterUndo(qsizetype table) const;
    std::optional<qsizetype> placeAfterRedo(qsizetype table) const;

    // The rows the step holds on to, for measuring what a history costs.
    qsizetype heldRows() const;

private:
    struct TableChange {
        qsizetype table = 0;
        std::vector<RowSplice> splices; // in table order
        std::optional<DataTable> wholeBefore, wholeAfter;
    };
    const TableChange* changeOf(qsizetype table) const;
    // Undoes the step when `backward`, else redoes it.
    void replay(DataSet& catalog, const RowObserver& observer, bool backward) const;
    // placeAfterUndo when `backward`, else placeAfterRedo.
    std::optional<qsizetype> placeAfter(qsizetype table, bool backward) const;

    QString m_name;
    std::vector<TableChange> m_tables;
    // When tables were added, removed or renamed, or their columns changed.
    std::optional<DataSet> m_wholeBefore, m_wholeAfter;
};

// The steps taken, those undone that may be redone, and which state was last written.
//
// A change is recorded between beginStep and endStep; calls may nest, and only the outermost
// pair makes a step. A write during a change (an Autosave after a loan) marks the state the
// change ends in as the one written.
class CatalogHistory {
public:
    void beginStep(const DataSet& catalog, const QString& name);
    void renameStep(const QString& name);
    bool recording() const { return m_depth > 0; }
    // Whether a step was taken: a change that changed nothing takes none.
    bool endStep(const DataSet& catalog);
    // Takes a step made elsewhere; the steps undone before it can no longer be redone.
    void push(CatalogStep step);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < qsizetype(m_steps.size()); }
    QString undoName() const;
    QString redoName() const;
    // The step the next undo or redo takes; nullptr when there is none.
    const CatalogStep* stepToUndo() const { return canUndo() ? &step(m_done - 1) : nullptr; }
    const CatalogStep* stepToRedo() const { return canRedo() ? &step(m_done) : nullptr; }
    // The step taken back or made again; nullptr when there was none.
    const CatalogStep* undo(DataSet& catalog, const RowObserver& observer = {});
    const CatalogStep* redo(DataSet& catalog, const RowObserver& observer = {});

    void markSaved();
    // Whether the catalog is as it was last written (or as the history began).
    bool atSavedState() const { return m_saved == m_done; }
    // Forgets every step; the catalog as it stands counts as written.
    void clear();

    qsizetype stepCount() const { return qsizetype(m_steps.size()); }
    const CatalogStep& step(qsizetype index) const { return m_steps.at(size_t(index)); }

private:
    std::vector<CatalogStep> m_steps;
    qsizetype m_done = 0;  // steps taken and not undone
    qsizetype m_saved = 0; // m_done when last written; -1 when no undo or redo gets back there
    int m_depth = 0;
    std::optional<DataSet> m_before;
    QString m_name;
    bool m_savedDuringStep = false;
};

} // namespace catalog
