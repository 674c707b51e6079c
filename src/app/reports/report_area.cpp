// SPDX-License-Identifier: GPL-3.0-or-later
// The report area and its report designer: two lists of fields, the filter row, and the
// build that hands a new report set to the viewer.

#include "app/controls.h"
#include "app/form1.h"
#include "catalog/culture_collation.h"
#include "reports/report_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A single-choice list of field names with every row 20 pixels high; uniform item sizes let the
// view size its rows without measuring each item.
QListWidget* newFieldList(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setStyleSheet(u"QListWidget::item { height: 20px; }"_s);
    return list;
}

// The arrow comes from the current style's standard icons, so it follows the platform theme, and
// it is drawn at 24 by 24 inside the button.
QPushButton* newArrowButton(QWidget* parent, const QString& name, QStyle::StandardPixmap arrow,
                            const QRect& geometry) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setIcon(button->style()->standardIcon(arrow));
    button->setIconSize(QSize(24, 24));
    return button;
}

// Moves the selected item of one list to the other; nothing is selected afterwards.
void moveSelectedField(QListWidget* from, QListWidget* to) {
    // Only the first selected item moves, and the single-selection lists hold at most one. A new
    // item with the same text is added to `to`, so a field sent back to the sorting listBox1 lands
    // in its alphabetical place, while listBox2 keeps the order in which fields were moved.
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* item = selected.first();
    to->addItem(item->text());
    // The row is looked up before the item is removed; takeItem hands the item over, and it is
    // deleted here because nothing else owns it.
    delete from->takeItem(from->row(item));
    from->clearSelection();
    to->clearSelection();
}

// The texts come in displayed order. For listBox2, which never sorts, that is the order the fields
// were moved in, and that order is what goes to reports::buildReport.
QStringList fieldsOf(const QListWidget* list) {
    QStringList fields;
    for (int i = 0; i < list->count(); ++i)
        fields.append(list->item(i)->text());
    return fields;
}

} // namespace

void Form1::buildReportArea() {
    panel10 = newPanel(client, u"panel10"_s, QRect(680, 72, 24, 320), false);
    // Built first, so that the viewer stands in front of it.
    buildReportDesigner();
    buildReportViewer();
}

void Form1::buildReportDesigner() {
    panel17 = newPanel(panel10, u"panel17"_s, QRect(408, 72, 16, 120), true);

    label28 = new QLabel(u"Choose the Fields you want for your report"_s, panel17);
    label28->setObjectName(u"label28"_s);
    label28->setGeometry(104, 0, 360, 23);

    listBox1 = newFieldList(panel17, u"listBox1"_s, QRect(88, 32, 136, 164));
    // Only the source list sorts, so the chosen fields keep the user's order.
    listBox1->setSortingEnabled(true);
    listBox1->addItems(reports::availableFields());
    listBox2 = newFieldList(panel17, u"listBox2"_s, QRect(304, 32, 136, 164));

    button12 =
        newArrowButton(panel17, u"button12"_s, QStyle::SP_ArrowRight, QRect(248, 48, 32, 32));
    button13 = newArrowButton(panel17, u"button13"_s, QStyle::SP_ArrowLeft, QRect(248, 96, 32, 32));
    connect(button12, &QPushButton::clicked, this, [this] { button12_Click(); });
    connect(button13, &QPushButton::clicked, this, [this] { button13_Click(); });

    usefilter = new QCheckBox(u"Use Filter"_s, panel17);
    usefilter->setObjectName(u"usefilter"_s);
    usefilter->setGeometry(88, 200, 120, 24);
    connect(usefilter, &QCheckBox::toggled, this, [this] { usefilter_CheckedChanged(); });

    filter = newPanel(panel17, u"filter"_s, QRect(88, 224, 368, 32), false);
    filterfield = newFieldChoice(filter, u"filterfield"_s, QRect(16, 8, 121, 28),
                                 reports::filterFields(), u"Select"_s);
    label40 = newLabel(filter, u"label40"_s, u"EQUALS"_s, QRect(152, 8, 80, 23));
    filtertarget = newTextBox(filter, u"filtertarget"_s, QRect(240, 8, 100, 26));

    button14 = newPillButton(panel17, u"button14"_s, u"Report"_s, QRect(136, 264, 96, 32), 12);
    button18 = newPillButton(panel17, u"button18"_s, u"Cancel"_s, QRect(248, 264, 96, 32), 12);
    connect(button14, &QPushButton::clicked, this, [this] { button14_Click(); });
    connect(button18, &QPushButton::clicked, this, [this] { button18_Click(); });

    // Unlike the entry form's bar, these buttons are tab stops.
    for (QPushButton* button : {button14, button18})
        button->setFocusPolicy(Qt::StrongFocus);
    // Each widget is linked to the next one: the loop makes eight links for nine widgets, from
    // listBox1 to listBox2 at i = 1 up to filterfield to filtertarget at i = 8.
    const QList<QWidget*> tabOrder{listBox1, listBox2,  button12,    button13,    button14,
                                   button18, usefilter, filterfield, filtertarget};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// panel18, the viewer, is hidden here, so the report area opens on the designer with the field
// lists as they were last left.
void Form1::menuItem11_Click() {
    panel2->hide();
    panel8->hide();
    panel18->hide();
    panel10->show();
    panel17->show();
    showDocked(panel17);
    showDocked(panel10);
}

void Form1::button12_Click() {
    moveSelectedField(listBox1, listBox2);
}

void Form1::button13_Click() {
    moveSelectedField(listBox2, listBox1);
}

// The row shows only while the box is checked. The same check in button14_Click decides whether a
// filter is applied, so values left in a hidden row are ignored.
void Form1::usefilter_CheckedChanged() {
    filter->setVisible(usefilter->isChecked());
}

// The whole build runs before anything changes, so a failure leaves the designer, the report
// set and the viewer as they were.
void Form1::button14_Click() {
    // This stays empty when the box is unchecked, so buildReport is given no filter at all.
    std::optional<reports::ReportFilter> rule;
    if (usefilter->isChecked())
        rule = reports::ReportFilter{filterfield->currentText(), filtertarget->text()};
    catalog::DataSet report;
    try {
        // Any std::exception ends in the same message, without its own text; the designer stays
        // open and the shown report is not touched.
        report = reports::buildReport(books, fieldsOf(listBox2), rule, catalog::CultureCollation());
    } catch (const std::exception&) {
        desktop().showMessage(this, u"No Report could be generated."_s, QString(),
                              MessageIcon::None);
        return;
    }
    showreport(std::move(report));
}

// Cancel clears nothing, so the chosen fields and the filter are still there when the designer is
// opened again.
void Form1::button18_Click() {
    panel10->hide();
    panel8->show();
}
