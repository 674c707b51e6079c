// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and Redo at the end of the Collection menu: each takes back, or makes again, one
// change of the live catalog, and the window then stands as after a stored record.

#include "app/form1.h"
#include "app/records/data_table_model.h"
#include "catalog/catalog_schema.h"
#include "loans/loan_terms.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool takesTyping(const QWidget* widget) {
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A text box or a cell editor keeps its own undo and redo keys. It claims Ctrl+Z before any
// shortcut sees it, but not every redo key of the window is one it knows (Ctrl+Y is not on
// every desktop): those must not undo the catalog behind the user's typing either.
class TypingKeepsItsKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::Shortcut && takesTyping(QApplication::focusWidget());
    }
};

QString menuCaption(const QString& verb, const QString& step) {
    if (step.isEmpty())
        return verb;
    QString caption = verb + u' ' + step;
    return caption.replace(u'&', u"&&"_s); // a title's ampersand is no mnemonic
}

} // namespace

Form1::CatalogChange::CatalogChange(Form1& form, const QString& name) : m_form(form) {
    form.history.beginStep(form.books, name);
}

Form1::CatalogChange::~CatalogChange() {
    if (m_form.history.endStep(m_form.books) || !m_form.history.recording())
        m_form.updateUndoActions();
}

void Form1::CatalogChange::rename(const QString& name) {
    m_form.history.renameStep(name);
}

QString Form1::CatalogChange::quoted(const QString& title) {
    return u"\u201C"_s + title + u"\u201D"_s;
}

void Form1::buildUndoActions() {
    collectionMenu->addSeparator();
    undoAction = collectionMenu->addAction(u"Undo"_s);
    undoAction->setObjectName(u"undoAction"_s);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = collectionMenu->addAction(u"Redo"_s);
    redoAction->setObjectName(u"redoAction"_s);
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    auto* keys = new TypingKeepsItsKeys(this);
    for (QAction* action : {undoAction, redoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->installEventFilter(keys);
    }
    connect(undoAction, &QAction::triggered, this, [this] { runCommand(&Form1::undoCatalog); });
    connect(redoAction, &QAction::triggered, this, [this] { runCommand(&Form1::redoCatalog); });
    updateUndoActions();
}

// Called whenever the history, the entry mode or the view in front changes; a greyed action's
// key does nothing.
void Form1::updateUndoActions() {
    if (!undoAction)
        return;
    undoAction->setText(menuCaption(u"Undo"_s, history.undoName()));
    undoAction->setEnabled(stepShowsHere(history.stepToUndo()));
    redoAction->setText(menuCaption(u"Redo"_s, history.redoName()));
    redoAction->setEnabled(stepShowsHere(history.stepToRedo()));
}

bool Form1::stepShowsHere(const catalog::CatalogStep* step) const {
    if (!step || holdsEditedRecord())
        return false;
    const QWidget* front = frontView();
    if (front == panel8)
        return true;
    if (front == panel2)
        return !isShown(panel20);
    if (front == panel9)
        return step->changesOnly(books,
                                 {catalog::kLoanedTo.toString(), loans::kLoanTerms.toString()});
    return false;
}

// Whichever view is in front: F1 leaves the form with its Edit for the collection view and
// brings it back unchanged.
bool Form1::holdsEditedRecord() const {
    return button1 && (button1->text() == u"Edit" || button1->text() == u"Copy");
}

void Form1::undoCatalog() {
    takeStep(true);
}

void Form1::redoCatalog() {
    takeStep(false);
}

// The pick-list counts are told the rows that leave and enter, so that only the values that
// come or go change in the lists; a catalog of another shape is noticed and counted afresh.
void Form1::takeStep(bool back) {
    const catalog::CatalogStep* step = back ? history.stepToUndo() : history.stepToRedo();
    if (history.recording() || !stepShowsHere(step))
        return;
    const int shownRow = dataGrid1->currentIndex().row();
    {
        std::optional<records::PickListCounts::Change> told;
        if (!step->changesShape())
            told.emplace(pickListCounts, books);
        const auto tell = [this](qsizetype table, const catalog::DataRow& row, bool entered) {
            const QList<catalog::CatalogTable>& tables = catalog::catalogTables();
            if (table >= tables.size())
                return;
            if (entered)
                pickListCounts.rowAdded(tables.at(table), row);
            else
                pickListCounts.rowRemoved(tables.at(table), row);
        };
        if (back)
            history.undo(books, tell);
        else
            history.redo(books, tell);
    }
    changed = !history.atSavedState();
    bindGridToSnapshot();
    const qsizetype booksTable = std::as_const(books).findTable(catalog::kBooks);
    const std::optional<qsizetype> place =
        back ? step->placeAfterUndo(booksTable) : step->placeAfterRedo(booksTable);
    const int rows = gridModel->tableRowCount();
    if (rows > 0) {
        const int row = std::clamp(place ? int(*place) : shownRow, 0, rows - 1);
        dataGrid1->setCurrentIndex(gridModel->index(row, 0));
    }
    setupcombos();
    updateUndoActions();
    refreshOverdueBar(); // a loan or its due date may have come or gone
    checkautosave();
}
