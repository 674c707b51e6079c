// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reports/statistics_window.h"

#include "app/desktop.h"
#include "catalog/safe_file.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace {

// A bar chart of named counts: the names down the side, the most frequent at the top, or
// along the bottom in the given order (years).
QChart* barChart(const QString& title, const QList<QString>& names,
                 const QList<QList<qsizetype>>& counts, const QStringList& setNames,
                 bool horizontal) {
    // Every set gets one bar per name, so counts[s] needs at least names.size() entries; all sets
    // share the one category axis and the one value axis.
    auto* chart = new QChart();
    chart->setTitle(title);
    QAbstractBarSeries* series = horizontal
                                     ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries())
                                     : static_cast<QAbstractBarSeries*>(new QBarSeries());
    QStringList categories;
    qsizetype highest = 0;
    for (qsizetype s = 0; s < setNames.size(); ++s) {
        auto* set = new QBarSet(setNames[s]);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Down the side the first category is drawn at the bottom: reverse it.
            const qsizetype at = horizontal ? names.size() - 1 - i : i;
            set->append(double(counts[s][at]));
            // The tallest bar of any set decides the value axis below.
            highest = std::max(highest, counts[s][at]);
        }
        series->append(set);
    }
    // Drawn sideways, names A, B, C become categories C, B, A and are paired with the counts of C,
    // B, A, so A, the first name, is drawn at the top.
    for (qsizetype i = 0; i < names.size(); ++i)
        categories.append(names[horizontal ? names.size() - 1 - i : i]);
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis();
    categoryAxis->append(categories);
    // Counts are whole: ticks at a whole step of 1, 2 or 5 times a power of ten, about five.
    qsizetype step = 1;
    // The loop tries 1, 2, 5, 10, 20, 50 and so on until five steps reach the highest count. For
    // 37, the steps 1, 2 and 5 fall short and 10 ends the search, since 50 ≥ 37. For a highest
    // count of 5 or less, the step stays 1.
    for (qsizetype scale = 1; step * 5 < highest; scale *= 10) {
        for (const qsizetype factor : {1, 2, 5}) {
            step = factor * scale;
            if (step * 5 >= highest)
                break;
        }
    }
    auto* valueAxis = new QValueAxis();
    // The top is the highest count rounded up to a whole step, and at least one step: 37 gives 40,
    // and an empty chart gives a range of 0 to 1 rather than an empty range.
    valueAxis->setRange(0, double(std::max<qsizetype>((highest + step - 1) / step, 1) * step));
    valueAxis->setTickType(QValueAxis::TicksDynamic);
    valueAxis->setTickAnchor(0);
    valueAxis->setTickInterval(double(step));
    valueAxis->setLabelFormat(u"%d"_s);
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
    // A legend only helps when bars of several sets stand side by side, as in the borrowers chart.
    chart->legend()->setVisible(setNames.size() > 1);
    return chart;
}

// One set, in the order of values.top, drawn sideways so the first entry is at the top.
QChart* topChart(const QString& title, const reports::TopValues& values) {
    QList<QString> names;
    QList<qsizetype> counts;
    for (const reports::Tally& value : values.top) {
        names.append(value.name);
        counts.append(value.count);
    }
    return barChart(title, names, {counts}, {u"DVDs"_s}, true);
}

} // namespace

StatisticsWindow::StatisticsWindow(Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_desktop(desktop) {
    setObjectName(u"statisticsWindow"_s);
    setWindowTitle(u"Statistics"_s);
    // The window is not modal, so it may stay open beside the main window; showStatistics refills
    // and raises this same window.
    setModal(false);
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(u"statisticsTabs"_s);
    layout->addWidget(tabs);

    auto* summary = new QWidget(tabs);
    auto* summaryLayout = new QVBoxLayout(summary);
    totals = new QLabel(summary);
    totals->setObjectName(u"statisticsTotals"_s);
    totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryLayout->addWidget(totals);
    summaryLayout->addWidget(new QLabel(u"Money spent"_s, summary));
    spent = new QListWidget(summary);
    spent->setObjectName(u"statisticsSpent"_s);
    summaryLayout->addWidget(spent);
    summaryLayout->addWidget(new QLabel(u"Prices that are no price"_s, summary));
    notPrices = new QListWidget(summary);
    notPrices->setObjectName(u"statisticsNotPrices"_s);
    summaryLayout->addWidget(notPrices);
    tabs->addTab(summary, u"Totals"_s);

    // Tab 0 is Totals, so the chart tabs are 1 to 7 and match charts[0] to charts[6]; showStats
    // builds its charts in this same order.
    addChartTab(u"Purchases per Year"_s, u"purchasesChart"_s);
    addChartTab(u"Genres"_s, u"genresChart"_s);
    addChartTab(u"Studios"_s, u"studiosChart"_s);
    addChartTab(u"Stores"_s, u"storesChart"_s);
    addChartTab(u"Stars"_s, u"starsChart"_s);
    addChartTab(u"Directors"_s, u"directorsChart"_s);
    addChartTab(u"Borrowers"_s, u"borrowersChart"_s);

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"statisticsClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
}

void StatisticsWindow::addChartTab(const QString& title, const QString& objectName) {
    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* view = new QChartView(new QChart(), page);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    pageLayout->addWidget(view);
    auto* save = new QPushButton(u"Save as PNG…"_s, page);
    save->setObjectName(u"saveChart"_s);
    // The index is read before addTab, so it is the index this page gets; saveChart takes one off
    // it for the Totals tab.
    const int index = tabs->count();
    connect(save, &QPushButton::clicked, this, [this, index] { saveChart(index); });
    pageLayout->addWidget(save, 0, Qt::AlignRight);
    tabs->addTab(page, title);
    charts.append(view);
}

void StatisticsWindow::showStats(const reports::CollectionStats& stats) {
    // The default locale writes the counts with its group separators, for example 1,234 in
    // English.
    const QLocale locale;
    const auto number = [&locale](qsizetype n) {
        return locale.toString(n);
    };
    QString text = u"DVDs: "_s + number(stats.dvds) + u"\nStudios: "_s + number(stats.studios) +
                   u"\nStores: "_s + number(stats.stores) + u"\nReviews: "_s +
                   number(stats.reviews) + u"\nLoans out: "_s + number(stats.loansOut) +
                   u" (of "_s + number(stats.loans) + u" loans)"_s;
    // Without an overdue figure, the line is left out rather than shown as zero.
    if (stats.overdue)
        text += u"\nOverdue: "_s + number(*stats.overdue);
    totals->setText(text);

    spent->clear();
    for (const reports::Spending& spending : stats.spent)
        spent->addItem(reports::spendingText(spending, locale));
    // Unpriced DVDs are listed only when there are some.
    if (stats.unpriced > 0)
        spent->addItem(u"No price: "_s + number(stats.unpriced));
    notPrices->clear();
    for (const reports::Tally& price : stats.notPrices)
        notPrices->addItem(u'"' + price.name + u"\": "_s + number(price.count));

    QList<QString> years;
    QList<qsizetype> bought;
    for (const reports::YearTally& year : stats.purchasesPerYear) {
        years.append(QString::number(year.year));
        bought.append(year.dvds);
    }
    QList<QString> borrowers;
    QList<qsizetype> loans, out;
    // Only the first ten borrowers are charted.
    for (const reports::BorrowerLoans& borrower : stats.borrowers.mid(0, 10)) {
        borrowers.append(borrower.name);
        loans.append(borrower.loans);
        out.append(borrower.out);
    }
    // This list must follow the order of the addChartTab calls, since made[i] goes into charts[i].
    const QList<QChart*> made = {
        barChart(u"Purchases per year"_s, years, {bought}, {u"DVDs"_s}, false),
        topChart(u"Top genres"_s, stats.genres),
        topChart(u"Top studios"_s, stats.topStudios),
        topChart(u"Top stores"_s, stats.topStores),
        topChart(u"Top stars"_s, stats.stars),
        topChart(u"Top directors"_s, stats.directors),
        barChart(u"Loans per borrower"_s, borrowers, {loans, out}, {u"Loans"_s, u"Still out"_s},
                 true),
    };
    // The view gives up its previous chart instead of deleting it, so each old chart is deleted
    // here once the new one is set; without this, every refresh would keep seven more charts
    // alive.
    for (qsizetype i = 0; i < charts.size(); ++i) {
        QChart* old = charts[i]->chart();
        charts[i]->setChart(made[i]);
        delete old;
    }
}

void StatisticsWindow::saveChart(int index) {
    // Tab 0 holds the totals, so tab 1 is charts[0]; any other index does nothing.
    const qsizetype chart = index - 1;
    if (chart < 0 || chart >= charts.size())
        return;
    // The suggested file name is the tab title, for example Genres.png.
    FileDialogSettings settings{u"PNG Picture (*.png)|*.png"_s, u"png"_s, u"Save Chart as PNG"_s,
                                tabs->tabText(index) + u".png"_s};
    const std::optional<QString> path = m_desktop.saveFileName(this, settings);
    if (!path)
        return;
    // The picture is encoded in memory first and then written in one go; if writeWholeFile returns
    // a failure text, that text is shown to the user.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // grab() renders the view as it is on screen, at its current size.
    charts[chart]->grab().toImage().save(&buffer, "PNG");
    if (const auto failure = catalog::writeWholeFile(*path, png))
        m_desktop.showMessage(this,
                              u"The chart could not be saved as \""_s +
                                  QDir::toNativeSeparators(*path) + u"\": "_s + *failure,
                              u"Save Failed"_s, MessageIcon::Warning);
}
