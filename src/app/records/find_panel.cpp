// SPDX-License-Identifier: GPL-3.0-or-later
// The find panel over the collection grid: one box, and as the user types the records that
// hold every word typed in some field, case and accents ignored. Picking a result makes it
// the grid's current row; the grid itself keeps catalog order.

#include "app/dock_layout.h"
#include "app/form1.h"
#include "app/records/data_table_model.h"
#include "app/records/find_results_model.h"
#include "catalog/catalog_schema.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A search that took longer than this waits for the typing to pause before the next one runs,
// so that keys are never held up behind searches of text already typed over.
constexpr qint64 kSearchWhileTypingMs = 40;
constexpr int kTypingPauseMs = 250;

// The box hands the keys that move through a list to the results, so that the user can type
// and pick without leaving it.
class ResultKeys final : public QObject {
public:
    ResultKeys(QTableView* results, QObject* parent) : QObject(parent), m_results(results) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_results, &copy);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QTableView* m_results;
};

} // namespace

void Form1::buildFindPanel() {
    findPanel = new QFrame(panel7);
    findPanel->setObjectName(u"findPanel"_s);
    findPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    findPanel->setAutoFillBackground(true);
    findPanel->hide();

    auto* column = new QVBoxLayout(findPanel);
    auto* top = new QHBoxLayout();
    auto* label = new QLabel(u"&Find:"_s, findPanel);
    findBox = new QLineEdit(findPanel);
    findBox->setObjectName(u"findBox"_s);
    findBox->setPlaceholderText(u"Words in any field"_s);
    findBox->setClearButtonEnabled(true);
    findBox->setAcceptDrops(false);
    label->setBuddy(findBox);
    findCount = new QLabel(findPanel);
    findCount->setObjectName(u"findCount"_s);
    top->addWidget(label);
    top->addWidget(findBox, 1);
    top->addWidget(findCount);
    column->addLayout(top);

    findModel = new FindResultsModel(collation, this);
    findResults = new QTableView(findPanel);
    findResults->setObjectName(u"findResults"_s);
    findResults->setModel(findModel);
    findResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    findResults->setSelectionMode(QAbstractItemView::SingleSelection);
    findResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    findResults->setWordWrap(false);
    findResults->verticalHeader()->hide();
    findResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    findResults->verticalHeader()->setDefaultSectionSize(findResults->fontMetrics().height() + 8);
    findResults->horizontalHeader()->setDefaultSectionSize(140);
    findResults->horizontalHeader()->setStretchLastSection(true);
    // Catalog order until a header is clicked.
    findResults->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    findResults->setSortingEnabled(true);
    column->addWidget(findResults, 1);
    dockIn(findPanel, Dock::Fill);

    findBox->installEventFilter(new ResultKeys(findResults, findBox));
    findPause = new QTimer(this);
    findPause->setSingleShot(true);
    findPause->setInterval(kTypingPauseMs);
    connect(findPause, &QTimer::timeout, this, &Form1::runFind);
    connect(findBox, &QLineEdit::textEdited, this, [this] {
        if (lastFindMs > kSearchWhileTypingMs)
            findPause->start();
        else
            runFind();
    });
    connect(findBox, &QLineEdit::returnPressed, this, &Form1::pickFoundRecord);
    connect(findResults, &QAbstractItemView::activated, this, &Form1::pickFoundRecord);

    auto* close = new QAction(findPanel);
    close->setShortcut(Qt::Key_Escape);
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    findPanel->addAction(close);
    connect(close, &QAction::triggered, this, &Form1::closeFindPanel);
}

// Collection > Find...: the panel opens over the collection view with what was typed last,
// found again in the catalog as it is now.
void Form1::openFindPanel() {
    if (!isShown(panel8))
        return;
    findPanel->show();
    findPanel->raise();
    findBox->selectAll();
    runFind();
    findBox->setFocus(Qt::ShortcutFocusReason);
}

void Form1::runFind() {
    findPause->stop();
    QElapsedTimer took;
    took.start();
    findModel->search(std::as_const(books).table(catalog::kBooks), findBox->text());
    const QLocale& culture = collation.locale();
    const qsizetype total = findModel->total();
    findCount->setText(findModel->found() == 0
                           ? u"No DVD matches."_s
                           : u"%1 of %2"_s.arg(culture.toString(findModel->found()),
                                               catalog::dvdCount(total, culture)));
    if (findModel->found() > 0)
        findResults->setCurrentIndex(findModel->index(0, 0));
    lastFindMs = took.elapsed();
}

// The result chosen (else the first) becomes the grid's current row, in whichever column the
// grid stood.
void Form1::pickFoundRecord() {
    if (findPause->isActive())
        runFind();
    const QModelIndex chosen = findResults->currentIndex();
    const qsizetype row = findModel->record(chosen.isValid() ? chosen.row() : 0);
    if (row < 0 || row >= gridModel->tableRowCount())
        return;
    const QModelIndex current = dataGrid1->currentIndex();
    const QModelIndex target = gridModel->index(int(row), current.isValid() ? current.column() : 0);
    closeFindPanel();
    dataGrid1->setCurrentIndex(target);
    dataGrid1->scrollTo(target);
    dataGrid1->setFocus(Qt::OtherFocusReason);
}

void Form1::closeFindPanel() {
    findPause->stop();
    findPanel->hide();
}
