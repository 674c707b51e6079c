// SPDX-License-Identifier: GPL-3.0-or-later
// Collection → Statistics…: the statistics window, filled with the figures of the live
// catalog as it stands when the command runs.

#include "app/form1.h"
#include "app/reports/statistics_window.h"
#include "loans/loan_terms.h"
#include "reports/collection_stats.h"

#include <QMenu>

using namespace Qt::StringLiterals;

void Form1::buildStatisticsCommand() {
    collectionMenu->addSeparator();
    menuItemStatistics = collectionMenu->addAction(u"Statistics…"_s);
    menuItemStatistics->setObjectName(u"menuItemStatistics"_s);
    connect(menuItemStatistics, &QAction::triggered, this,
            [this] { runCommand(&Form1::showStatistics); });
}

// The window is made once and filled afresh each time: the figures are those of the moment,
// and a window left open is brought to the front with them.
void Form1::showStatistics() {
    if (!statisticsWindow)
        statisticsWindow = new StatisticsWindow(desktop(), this);
    reports::StatsOptions options;
    options.isOverdue = loans::overdueTest(books, desktop().now().date());
    statisticsWindow->showStats(reports::collectionStats(books, options));
    statisticsWindow->show();
    statisticsWindow->raise();
    statisticsWindow->activateWindow();
}
