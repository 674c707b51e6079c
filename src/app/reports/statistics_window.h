// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statistics window: the collection's totals, the money spent and the prices that are no
// price, and a chart for each list of figures, each of which can be saved as a PNG picture.
// It stands beside the main window without blocking it, and shows the figures of the moment
// it was filled.

#include "reports/collection_stats.h"

#include <QDialog>

class Desktop;
class QChartView;
class QLabel;
class QListWidget;
class QTabWidget;

class StatisticsWindow final : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(Desktop& desktop, QWidget* parent);

    // Shows these figures in place of those shown before.
    void showStats(const reports::CollectionStats& stats);

    // Saves the chart on the tab at `index` as a PNG picture, asking where through the
    // desktop's save dialog; a failed write is told, naming the file and the reason.
    void saveChart(int index);

    QTabWidget* tabs = nullptr;
    QLabel* totals = nullptr;
    QListWidget* spent = nullptr;
    QListWidget* notPrices = nullptr;
    QList<QChartView*> charts; // in the order of their tabs after the first

private:
    void addChartTab(const QString& title, const QString& objectName);

    Desktop& m_desktop;
};
