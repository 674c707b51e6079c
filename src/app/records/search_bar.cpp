// SPDX-License-Identifier: GPL-3.0-or-later
// The search bar over the collection grid: a field, a value, and a find button that moves
// the grid's current row to the next record whose field holds exactly that value.

#include "app/controls.h"
#include "app/form1.h"
#include "app/records/data_table_model.h"
#include "catalog/catalog_schema.h"
#include "records/record_lookup.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QToolButton* newImageButton(QWidget* parent, const QString& name, const QRect& geometry) {
    QToolButton* button = newPictureButton(parent, name);
    button->setGeometry(geometry);
    button->setIcon(QIcon(u":/%1.Image"_s.arg(name)));
    button->setIconSize(geometry.size());
    button->setAutoRaise(true);
    return button;
}

// The column of Books that the field picked in the search bar searches, or -1.
qsizetype searchedColumn(const catalog::DataTable& books, const QListWidgetItem* field) {
    return field == nullptr ? -1 : books.findColumn(catalog::booksColumnOfField(field->text()));
}

} // namespace

// Made before the grid region's other children are raised: it lies in front of the grid.
void Form1::buildSearchBar() {
    panel15 = new QFrame(panel7);
    panel15->setObjectName(u"panel15"_s);
    panel15->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel15->setLineWidth(2);
    panel15->setAutoFillBackground(true);
    panel15->setGeometry(304, 8, 360, 64);
    panel15->hide();

    queryfield = new QListWidget(panel15);
    queryfield->setObjectName(u"queryfield"_s);
    queryfield->setGeometry(8, 8, 120, 44);
    queryfield->setSelectionMode(QAbstractItemView::SingleSelection);
    queryfield->setUniformItemSizes(true);
    for (const QString& field : records::searchFields()) {
        auto* item = new QListWidgetItem(field, queryfield);
        item->setSizeHint(QSize(0, 20));
    }
    queryfield->setSortingEnabled(true);
    // The field's keys are made as it is chosen, so that the first press of Find is as quick
    // as the next ones on a long catalog.
    connect(queryfield, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        const catalog::DataTable& rows = std::as_const(books).table(catalog::kBooks);
        if (const qsizetype column = searchedColumn(rows, item); column >= 0)
            rows.prepareTextSearch(column);
    });

    label50 = new QLabel(u"="_s, panel15);
    label50->setObjectName(u"label50"_s);
    label50->setGeometry(136, 16, 24, 23);

    query = new QLineEdit(panel15);
    query->setObjectName(u"query"_s);
    query->move(160, 16);
    query->resize(100, query->sizeHint().height());
    query->setAcceptDrops(false);

    button26 = newImageButton(panel15, u"button26"_s, QRect(272, 8, 32, 32));
    button27 = newImageButton(panel15, u"button27"_s, QRect(312, 8, 32, 32));
    connect(button26, &QToolButton::clicked, this, &Form1::button26_Click);
    connect(button27, &QToolButton::clicked, this, &Form1::button27_Click);

    setTabOrder(queryfield, query);
    setTabOrder(query, button26);
    setTabOrder(button26, button27);
}

void Form1::button25_Click() {
    panel15->show();
    const QList<QListWidgetItem*> dvd = queryfield->findItems(u"DVD"_s, Qt::MatchExactly);
    if (!dvd.isEmpty()) {
        queryfield->setCurrentItem(dvd.first());
        queryfield->scrollToItem(dvd.first());
    }
}

// An exact, case-sensitive match of the whole text; the current row itself is never tested,
// so pressing again walks through the matches and wraps round from the last to the first.
void Form1::button26_Click() {
    const catalog::DataTable& rows = std::as_const(books).table(catalog::kBooks);
    const qsizetype column = searchedColumn(rows, queryfield->currentItem());
    if (column < 0)
        return;
    const QModelIndex current = dataGrid1->currentIndex();
    const auto hit = records::findNextMatch(rows, column, query->text(), current.row());
    if (!hit)
        return;
    const QModelIndex target =
        gridModel->index(static_cast<int>(*hit), current.isValid() ? current.column() : 0);
    dataGrid1->setCurrentIndex(target);
    dataGrid1->scrollTo(target);
}

void Form1::button27_Click() {
    panel15->hide();
    query->clear();
}
