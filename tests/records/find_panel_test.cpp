// SPDX-License-Identifier: GPL-3.0-or-later
// The find panel driven as a user drives it: Ctrl+F, typed words, a result picked with the
// keys or the mouse, and the record it made current edited with F2.

#include "app/records/data_table_model.h"
#include "app/records/find_results_model.h"
#include "records_fixture.h"
#include "test_support.h"
#include "user_input.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace catalog;

// Five books to search, with the grid bound to them and holding the focus, so that each test
// starts as a user would from the grid.
class FindPanelTest : public UserInputTest {
protected:
    void SetUp() override {
        UserInputTest::SetUp();
        // Only title, star, year and price are set. The id is the first two letters of the title,
        // so Alien and Aliens both get "Al".
        const struct {
            const char16_t *title, *star, *year, *price;
        } discs[] = {
            {u"Alien", u"Sigourney Weaver", u"1979", u"$9.99"},
            {u"Aliens", u"Sigourney Weaver", u"1986", u"$14.99"},
            {u"Brazil", u"Jonathan Pryce", u"1985", u"$7.50"},
            {u"Öztürk's Journey", u"Ayşe Öztürk", u"2003", u"$12.00"},
            {u"Working Girl", u"Sigourney Weaver", u"1988", u"$10.00"},
        };
        for (const auto& disc : discs) {
            QStringList texts(BooksColumnCount);
            texts[BookTitle] = QString::fromUtf16(disc.title);
            texts[BookStar] = QString::fromUtf16(disc.star);
            texts[BookYear] = QString::fromUtf16(disc.year);
            texts[BookPrice] = QString::fromUtf16(disc.price);
            texts[BookId] = texts[BookTitle].left(2);
            insertCatalogRow(form->books, CatalogTable::Books, texts, form->collation);
        }
        form->bindGridToSnapshot();
        // The grid holds the focus before Ctrl+F, so the tests can check that focus comes back to
        // it when the panel closes.
        form->dataGrid1->setFocus();
        QApplication::processEvents();
    }
    // The titles in the results list, top to bottom.
    QStringList results() const {
        QStringList titles;
        // Column 0 of the results model holds the title.
        for (int row = 0; row < form->findModel->rowCount(); ++row)
            titles.append(form->findModel->index(row, 0).data().toString());
        return titles;
    }
};

TEST_F(FindPanelTest, TypedWordsListTheRecordsAndEnterMakesOneCurrent) {
    // The model tester checks the results model's signals and rows for the whole test, as words
    // are typed and results change.
    QAbstractItemModelTester tester(form->findModel);
    // The grid's current cell is in column 3, and picking a record must keep that column.
    form->dataGrid1->setCurrentIndex(form->gridModel->index(2, 3));
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->isShown(form->findPanel));
    EXPECT_EQ(QApplication::focusWidget(), form->findBox);
    EXPECT_EQ(results().size(), 5); // nothing typed: every record
    EXPECT_EQ(form->findCount->text(), u"5 of 5 DVDs"_s);

    // Upper-case words still match "Sigourney Weaver", so the match ignores case.
    typeText(u"WEAVER"_s);
    EXPECT_EQ(results(), (QStringList{u"Alien"_s, u"Aliens"_s, u"Working Girl"_s}));
    EXPECT_EQ(form->findCount->text(), u"3 of 5 DVDs"_s);
    // The last column names the fields that matched.
    EXPECT_EQ(form->findModel->index(0, form->findModel->columnCount() - 1).data(), u"Star"_s);
    // Both words must match. "Working Girl" is dropped, and the matched fields for Alien become
    // "DVD, Star".
    typeText(u" alien"_s);
    EXPECT_EQ(results(), (QStringList{u"Alien"_s, u"Aliens"_s}));
    EXPECT_EQ(form->findModel->index(0, form->findModel->columnCount() - 1).data(), u"DVD, Star"_s);

    pressKey(Qt::Key_Down); // from the box, through the results
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(form->isShown(form->findPanel));
    // The picked row is Aliens, record 1 in catalog order.
    EXPECT_EQ(form->currentRecord(), 1); // "Aliens", in catalog order
    EXPECT_EQ(form->dataGrid1->currentIndex().column(), 3);
    EXPECT_EQ(QApplication::focusWidget(), form->dataGrid1);

    // F2 and a store change exactly that record.
    pressKey(Qt::Key_F2);
    EXPECT_EQ(form->TITLE->text(), u"Aliens"_s);
    form->PRICE->setFocus();
    form->PRICE->selectAll();
    typeText(u"$5.00"_s);
    // Ctrl+Return stores the edited record. Only row 1's price changes, and all five rows stay in
    // their order.
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    const DataTable& rows = table(kBooks);
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.text(1, BookTitle), u"Aliens"_s);
    EXPECT_EQ(rows.text(1, BookPrice), u"$5.00"_s);
    EXPECT_EQ(test_support::columnTexts(rows, BookPrice),
              (QStringList{u"$9.99"_s, u"$5.00"_s, u"$7.50"_s, u"$12.00"_s, u"$10.00"_s}));
}

TEST_F(FindPanelTest, EscapeLeavesTheCurrentRowAndNothingFoundIsSaid) {
    form->dataGrid1->setCurrentIndex(form->gridModel->index(3, 0));
    pressKey(Qt::Key_F, Qt::ControlModifier);
    // "oz" matches "Öztürk's Journey", so the match also ignores accents.
    typeText(u"oz"_s);
    EXPECT_EQ(results(), QStringList{u"Öztürk's Journey"_s});
    typeText(u"x"_s);
    EXPECT_EQ(results(), QStringList{});
    EXPECT_EQ(form->findCount->text(), u"No DVD matches."_s);
    pressKey(Qt::Key_Return); // nothing to pick: the panel stays
    EXPECT_TRUE(form->isShown(form->findPanel));

    // The current record changes while the panel is open, and Escape must leave it there.
    form->dataGrid1->setCurrentIndex(form->gridModel->index(4, 0));
    form->findBox->setFocus();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(form->isShown(form->findPanel));
    EXPECT_EQ(form->currentRecord(), 4);
    EXPECT_EQ(QApplication::focusWidget(), form->dataGrid1);

    // Opened again, it shows what was typed, found afresh.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form->findBox->text(), u"ozx"_s);
    EXPECT_EQ(form->findCount->text(), u"No DVD matches."_s);
}

TEST_F(FindPanelTest, HeaderClicksSortTheResultsAndADoubleClickPicks) {
    pressKey(Qt::Key_F, Qt::ControlModifier);
    // "r" appears in every title or star, so all five records are listed.
    typeText(u"r"_s);
    EXPECT_EQ(results(), (QStringList{u"Alien"_s, u"Aliens"_s, u"Brazil"_s, u"Öztürk's Journey"_s,
                                      u"Working Girl"_s}));
    QHeaderView* header = form->findResults->horizontalHeader();
    // Clicks 5 pixels into the section, halfway down the header, and lets the sort run.
    const auto clickHeader = [&](int section) {
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    // Finds a column by its header text, or -1 when no header has that text.
    const auto column = [&](QStringView name) {
        for (int c = 0; c < form->findModel->columnCount(); ++c)
            if (form->findModel->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        return -1;
    };
    // Prices sort by value: $7.50, $9.99, $10.00, $12.00, $14.99. As text, "$10.00" would come
    // before "$7.50".
    clickHeader(column(u"Price")); // by value: $7.50 before $10.00
    EXPECT_EQ(results(), (QStringList{u"Brazil"_s, u"Alien"_s, u"Working Girl"_s,
                                      u"Öztürk's Journey"_s, u"Aliens"_s}));
    // A second click reverses the order, so $14.99, Aliens, comes first.
    clickHeader(column(u"Price"));
    EXPECT_EQ(results().first(), u"Aliens"_s);
    clickHeader(column(u"Star"));
    EXPECT_EQ(results(), (QStringList{u"Öztürk's Journey"_s, u"Brazil"_s, u"Alien"_s, u"Aliens"_s,
                                      u"Working Girl"_s}));
    click(form->findBox);
    // Moves the cursor to the end without selecting, so the typed words are added to "r".
    form->findBox->end(false);
    typeText(u" alien"_s); // the order holds while typing on
    EXPECT_EQ(results(), (QStringList{u"Alien"_s, u"Aliens"_s}));

    // Row 1 of the results is Aliens.
    const QRect second = form->findResults->visualRect(form->findModel->index(1, 0));
    // A double click as the system delivers it: a click, then the second press.
    QTest::mouseClick(form->findResults->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(form->findResults->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents();
    EXPECT_FALSE(form->isShown(form->findPanel));
    EXPECT_EQ(form->currentRecord(), 1);
    // Sorting the results leaves the grid's rows in catalog order.
    EXPECT_EQ(test_support::columnTexts(table(kBooks)).first(),
              u"Alien"_s); // the grid keeps its order
}
