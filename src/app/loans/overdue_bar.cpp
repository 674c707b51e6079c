// SPDX-License-Identifier: GPL-3.0-or-later
// The overdue bar: across the top of the collection view, it names how many DVDs are past
// their due date and who has them, with Show (the overdue report) and Dismiss. It never stops
// the user as a message box would.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"
#include "loans/loan_terms.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// How often the window looks whether a new day has begun.
constexpr int kDayCheckMilliseconds = 10 * 60 * 1000;

} // namespace

void Form1::buildOverdueBar() {
    overdueBar = new QFrame(panel7);
    overdueBar->setObjectName(u"overdueBar"_s);
    overdueBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    overdueBar->setAutoFillBackground(true);
    QPalette notice = overdueBar->palette();
    notice.setColor(QPalette::Window, QColor(0xff, 0xf0, 0xc0));
    notice.setColor(QPalette::WindowText, Qt::black);
    overdueBar->setPalette(notice);
    overdueBar->setGeometry(0, 0, panel7->width(), 36);
    overdueText = new QLabel(overdueBar);
    overdueText->setObjectName(u"overdueText"_s);
    overdueShow = new QPushButton(u"Show"_s, overdueBar);
    overdueShow->setObjectName(u"overdueShow"_s);
    overdueDismiss = new QPushButton(u"Dismiss"_s, overdueBar);
    overdueDismiss->setObjectName(u"overdueDismiss"_s);
    auto* row = new QHBoxLayout(overdueBar);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(overdueText, 1);
    row->addWidget(overdueShow);
    row->addWidget(overdueDismiss);
    overdueBar->hide();
    // Docked before the grid, which fills what the bar leaves.
    overdueBar->stackUnder(dataGrid1);
    dockIn(overdueBar, Dock::Top);
    connect(overdueShow, &QPushButton::clicked, this,
            [this] { runCommand(&Form1::showoverduetable); });
    connect(overdueDismiss, &QPushButton::clicked, this, [this] {
        overdueDismissed = true;
        overdueBar->hide();
        dataGrid1->setFocus();
    });

    overdueTimer = new QTimer(this);
    overdueTimer->setObjectName(u"overdueTimer"_s);
    overdueTimer->setInterval(kDayCheckMilliseconds);
    connect(overdueTimer, &QTimer::timeout, this, [this] {
        if (desktop().now().date() != overdueCheckedOn)
            checkOverdueLoans();
    });
    overdueTimer->start();
}

void Form1::checkOverdueLoans() {
    if (!overdueBar)
        return;
    overdueCheckedOn = desktop().now().date();
    overdueDismissed = false;
    const QString summary =
        loans::overdueSummary(books, loans::overdueLoans(books, overdueCheckedOn));
    overdueText->setText(summary);
    overdueBar->setVisible(!summary.isEmpty());
}

// A bar once dismissed stays away until the next check; otherwise it follows the loans, and
// comes back when an undo brings a late loan back.
void Form1::refreshOverdueBar() {
    if (overdueBar && !overdueDismissed)
        checkOverdueLoans();
}
