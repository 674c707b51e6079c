// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window, opened from the Collection menu with the mouse as a user opens it,
// and its charts saved as PNG pictures through the desktop's save dialog.

#include "app/reports/statistics_window.h"
#include "user_input.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Four discs: two dramas, a price that is no price, one loan out.
void fillCatalog(catalog::DataSet& set) {
    using namespace catalog;
    DataTable& books = set.table(kBooks);
    const QList<QStringList> discs = {
        {u"Alien"_s, u"Drama"_s, u"$14.99"_s, u"3/14/2019"_s},
        {u"Brazil"_s, u"drama"_s, u"about ten"_s, u"2021-07-01"_s},
        {u"Casablanca"_s, u"Romance"_s, u"5.00"_s, u"1/2/2021"_s},
    };
    for (const QStringList& disc : discs) {
        DataRow row = books.newRow();
        row.setText(BookTitle, disc[0]);
        row.setText(BookId, disc[0]);
        row.setText(BookGenre, disc[1]);
        row.setText(BookPrice, disc[2]);
        row.setText(BookPurchaseDate, disc[3]);
        books.appendRow(row);
    }
    DataRow loan = set.table(kLoanedTo).newRow();
    loan.setText(LoanName, u"Amy"_s);
    loan.setText(LoanId, u"Alien"_s);
    loan.setText(LoanReturned, kStillOut.toString());
    set.table(kLoanedTo).appendRow(loan);
}

QStringList itemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

QStringList categoriesOf(const QChartView* view) {
    for (QAbstractAxis* axis : view->chart()->axes()) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    }
    return {};
}

} // namespace

class StatisticsWindowTest : public UserInputTest {
protected:
    // Collection → Statistics… with the mouse: the menu bar's title, then the item.
    void openStatistics() {
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(form->collectionMenu->menuAction()).center());
        QApplication::processEvents();
        ASSERT_TRUE(form->collectionMenu->isVisible());
        QTest::mouseClick(form->collectionMenu, Qt::LeftButton, {},
                          form->collectionMenu->actionGeometry(form->menuItemStatistics).center());
        QApplication::processEvents();
        EXPECT_TRUE(shown().isVisible());
    }

    // The statistics window, which the test cannot go on without.
    StatisticsWindow& shown() const {
        StatisticsWindow* window = form->statisticsWindow;
        if (!window)
            throw std::runtime_error("no statistics window");
        return *window;
    }

    // Shows the tab titled `tabTitle` with a click on its title and presses its save button.
    void saveChart(const QString& tabTitle) {
        StatisticsWindow& window = shown();
        QTabBar* bar = window.tabs->tabBar();
        int index = -1;
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == tabTitle)
                index = i;
        }
        ASSERT_GE(index, 0) << tabTitle.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(window.tabs->currentIndex(), index);
        click(window.tabs->currentWidget()->findChild<QPushButton*>(u"saveChart"_s));
    }

    QTemporaryDir dir;
};

TEST_F(StatisticsWindowTest, TheCollectionMenuShowsTheFiguresBesideTheWindow) {
    fillCatalog(form->books);
    openStatistics();
    StatisticsWindow* window = &shown();
    // Beside the main window, not in front of it as a modal box would be.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->totals->text().contains(u"DVDs: 3"_s))
        << window->totals->text().toStdString();
    EXPECT_TRUE(window->totals->text().contains(u"Loans out: 1 (of 1 loans)"_s));
    EXPECT_EQ(itemsOf(window->spent), (QStringList{u"USD 19.99 on 2 DVDs"_s}));
    // The price that is no price is listed, and the figures around it are all there.
    EXPECT_EQ(itemsOf(window->notPrices), (QStringList{u"\"about ten\": 1"_s}));
    const auto chart = [window](const char16_t* name) {
        return window->findChild<QChartView*>(QString::fromUtf16(name));
    };
    // Side-long bars list the most frequent at the top, that is last.
    EXPECT_EQ(categoriesOf(chart(u"genresChart")), (QStringList{u"Romance"_s, u"Drama"_s}));
    EXPECT_EQ(categoriesOf(chart(u"purchasesChart")), (QStringList{u"2019"_s, u"2021"_s}));
    EXPECT_EQ(categoriesOf(chart(u"borrowersChart")), (QStringList{u"Amy"_s}));

    // Opened again, the same window shows the catalog as it stands then.
    form->books.table(catalog::kBooks).setText(0, catalog::BookGenre, u"Horror"_s);
    form->activateWindow();
    openStatistics();
    EXPECT_EQ(&shown(), window);
    EXPECT_EQ(categoriesOf(chart(u"genresChart")),
              (QStringList{u"Romance"_s, u"Horror"_s, u"drama"_s}));
}

TEST_F(StatisticsWindowTest, EachChartSavesAsAPngThroughTheSaveDialog) {
    fillCatalog(form->books);
    openStatistics();
    const QString path = dir.filePath(u"genres.png"_s);
    desktop.saveNames.push_back(path);
    saveChart(u"Genres"_s);
    ASSERT_EQ(desktop.dialogs.size(), 1);
    EXPECT_EQ(desktop.dialogs[0].kind, ShownDialog::Save);
    EXPECT_EQ(desktop.dialogs[0].settings.fileName, u"Genres.png"_s);
    EXPECT_EQ(desktop.dialogs[0].settings.defaultExtension, u"png"_s);
    EXPECT_EQ(desktop.boxes.size(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    const QImage picture(path);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);

    // Cancelled: nothing written, nothing said.
    desktop.saveNames.push_back(std::nullopt);
    saveChart(u"Purchases per Year"_s);
    EXPECT_EQ(desktop.dialogs.size(), 2);
    EXPECT_EQ(desktop.dialogs[1].settings.fileName, u"Purchases per Year.png"_s);
    EXPECT_EQ(desktop.boxes.size(), 0);
}

TEST_F(StatisticsWindowTest, AnUnwritableTargetIsToldAndLeftAsItWas) {
    fillCatalog(form->books);
    openStatistics();
    const QString path = dir.filePath(u"no folder/stars.png"_s);
    desktop.saveNames.push_back(path);
    saveChart(u"Stars"_s);
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_EQ(desktop.boxes[0].caption, u"Save Failed"_s);
    EXPECT_TRUE(desktop.boxes[0].text.contains(path)) << desktop.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}
