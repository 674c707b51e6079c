// SPDX-License-Identifier: GPL-3.0-or-later
// The report viewer: the report set's first table in an editable grid under a bar that loads
// and saves report files, makes the report a PDF file and closes the viewer.
//
// A report file is read into a fresh set and only then shown, so a file that cannot be read
// leaves the report and the viewer as they were; saving writes through a save file.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"
#include "app/reports/report_table_model.h"
#include "catalog/dataset_xml.h"
#include "reports/pdf_report.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QToolButton* newBarButton(QWidget* bar, const QString& name, const QRect& geometry) {
    QToolButton* button = newPictureButton(bar, name);
    button->setGeometry(geometry);
    button->setFont(windowFont(8, true));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    // Taking the focus on a click ends a cell edit in the grid, so the edit is in the report
    // before it is saved or printed.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QString messageOf(const std::exception& error) {
    return QString::fromStdString(error.what());
}

} // namespace

void Form1::buildReportViewer() {
    panel18 = newPanel(panel10, u"panel18"_s, QRect(64, 40, 224, 184), false);

    panel19 = newPanel(panel18, u"panel19"_s, QRect(0, 0, 224, 40), true);
    button30 = newBarButton(panel19, u"button30"_s, QRect(8, 8, 32, 32));
    button30->setIcon(QIcon(u":/icons/open.svg"_s));
    button31 = newBarButton(panel19, u"button31"_s, QRect(48, 8, 32, 32));
    button31->setIcon(QIcon(u":/icons/save.svg"_s));
    button28 = newBarButton(panel19, u"button28"_s, QRect(128, 8, 40, 32));
    button28->setText(u"PDF"_s);
    button28->setAutoRaise(false);
    button28->setStyleSheet(u"QToolButton { color: white; background: #d01010;"
                            " border: 1px solid #700000; }"
                            " QToolButton:pressed { background: #a00808; }"_s);
    button29 = newBarButton(panel19, u"button29"_s, QRect(184, 8, 32, 32));
    button29->setIcon(QIcon(u":/button29.Image"_s));
    anchorIn(button29, AnchorEdge::Top | AnchorEdge::Right);
    connect(button30, &QToolButton::clicked, this, [this] { runCommand(&Form1::button30_Click); });
    connect(button31, &QToolButton::clicked, this, [this] { runCommand(&Form1::button31_Click); });
    connect(button28, &QToolButton::clicked, this, [this] { runCommand(&Form1::button28_Click); });
    connect(button29, &QToolButton::clicked, this, [this] { runCommand(&Form1::button29_Click); });
    // The grid keeps Tab for its cells, so the PDF has a key of its own.
    connect(addViewKeys(panel18, {Qt::CTRL | Qt::Key_P}), &QAction::triggered, this,
            [this] { clickFromKeyboard(button28); });
    dockIn(panel19, Dock::Top);

    reportModel = new ReportTableModel(this);
    reportSortModel = new ReportSortModel(reportModel, this);
    dataGrid2 = new QTableView(panel18);
    dataGrid2->setObjectName(u"dataGrid2"_s);
    dataGrid2->setGeometry(0, 40, 224, 144);
    // The grid keeps the toolkit's own colours, as the window's maroon would hide its lines.
    QPalette toolkit = QApplication::palette();
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
        toolkit.setBrush(role, toolkit.brush(role));
    dataGrid2->setPalette(toolkit);
    dataGrid2->setAutoFillBackground(true);
    dataGrid2->setModel(reportSortModel);
    dataGrid2->setWordWrap(false);
    dataGrid2->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // No column is sorted until the user clicks a heading.
    dataGrid2->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    dataGrid2->setSortingEnabled(true);
    dataGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dataGrid2->verticalHeader()->setDefaultSectionSize(dataGrid2->fontMetrics().height() + 8);
    dockIn(dataGrid2, Dock::Fill);

    // Delete removes the rows selected by their headings from the report table.
    auto* deleteRows = new QAction(dataGrid2);
    deleteRows->setShortcut(QKeySequence::Delete);
    deleteRows->setShortcutContext(Qt::WidgetShortcut);
    dataGrid2->addAction(deleteRows);
    connect(deleteRows, &QAction::triggered, this, [this] {
        QList<int> rows;
        for (const QModelIndex& index : dataGrid2->selectionModel()->selectedRows())
            rows.append(reportSortModel->mapToSource(index).row());
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int row : rows)
            reportModel->removeRow(row);
    });

    openFileDialog3 = {u"Reports(*.XML)|*.xml"_s, u"XML"_s, u"Open Reports"_s, QString()};
    saveFileDialog2 = {u"Reports(*.xml)|*.xml"_s, u"xml"_s, u"Save Report"_s, QString()};
}

void Form1::showreport(catalog::DataSet report) {
    // The grid lets go of the old set before it is replaced, and shows the new one in its
    // own order.
    reportModel->bind(nullptr);
    rptds = std::move(report);
    dataGrid2->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    reportModel->bind(&rptds);
    panel2->hide();
    panel8->hide();
    showDocked(panel10);
    panel17->hide();
    showDocked(panel18);
}

void Form1::button30_Click() {
    if (const auto path = desktop().openFileName(this, openFileDialog3))
        openFileDialog3_FileOk(*path);
}

void Form1::openFileDialog3_FileOk(const QString& path) {
    openFileDialog3.fileName = path;
    catalog::DataSet loaded;
    try {
        loaded = catalog::readDataSetXml(path);
    } catch (const std::exception& error) {
        desktop().showMessage(this, messageOf(error) + u"\n\nThe report shown before stays."_s,
                              u"Open Failed"_s, MessageIcon::Warning);
        return;
    }
    if (loaded.tableCount() == 0) {
        desktop().showMessage(this,
                              QDir::toNativeSeparators(path) +
                                  u" describes no table, so there is no report to show."_s,
                              u"Open Failed"_s, MessageIcon::Warning);
        return;
    }
    showreport(std::move(loaded));
}

void Form1::button31_Click() {
    if (const auto path = desktop().saveFileName(this, saveFileDialog2))
        saveFileDialog2_FileOk(*path);
}

void Form1::saveFileDialog2_FileOk(const QString& path) {
    saveFileDialog2.fileName = path;
    try {
        catalog::writeDataSetXml(rptds, path);
    } catch (const std::exception& error) {
        desktop().showMessage(this, messageOf(error), u"Save Failed"_s, MessageIcon::Warning);
    }
}

void Form1::button28_Click() {
    const catalog::DataTable report =
        rptds.tableCount() > 0 ? std::as_const(rptds).table(0) : catalog::DataTable();
    QString path;
    try {
        path = reports::createpdfreport(report, report.columnCount(), MyPath2);
    } catch (const reports::EmptyReportError& empty) {
        desktop().showMessage(this, messageOf(empty), empty.caption(), MessageIcon::Information);
        return;
    } catch (const reports::PdfReportError& failed) {
        desktop().showMessage(this, messageOf(failed), failed.caption(), MessageIcon::Warning);
        return;
    }
    desktop().openWithAssociatedProgram(
        this, QUrl::fromLocalFile(path), OpenWith::AssociatedProgram,
        {u"The report was written to "_s + QDir::toNativeSeparators(path) +
             u", but no program could be started to show it."_s,
         reports::kReportErrorCaption.toString(), MessageIcon::Warning});
}

void Form1::button29_Click() {
    panel10->hide();
    panel18->hide();
    resettextboxes();
    showhidetable();
}
