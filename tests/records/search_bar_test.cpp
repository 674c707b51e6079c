// SPDX-License-Identifier: GPL-3.0-or-later
#include "records_fixture.h"

#include "app/records/data_table_model.h"

#include <QListWidget>

using namespace Qt::StringLiterals;
using namespace catalog;

// The six titles land in rows 0 to 5 as "Alien", "alien", "Alien " with a trailing space,
// "Brazil", "Alien" and an empty title, so a search must match exactly, not by case or trimmed.
class SearchBarTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        for (const QString& title :
             {u"Alien"_s, u"alien"_s, u"Alien "_s, u"Brazil"_s, u"Alien"_s, u""_s})
            addRecord(title, QString());
        // Only row 3 gets a year, so the closing Year search has one possible hit, and it is a row
        // no title search would pick.
        form->books.table(kBooks).setText(3, BookYear, u"1999"_s);
        form->bindGridToSnapshot();
        // The grid shows a snapshot before button25_Click opens the search bar, which the tests
        // expect to be open with DVD selected.
        form->button25_Click();
    }
    // Makes `from` the current row, or clears the current row when `from` is negative, then types
    // the value and presses find; the result is the row current afterwards, -1 if none.
    int find(const QString& value, int from) {
        form->dataGrid1->setCurrentIndex(from < 0 ? QModelIndex()
                                                  : form->gridModel->index(from, 0));
        form->query->setText(value);
        form->button26_Click();
        return form->dataGrid1->currentIndex().row();
    }
};

// Each case sets `from` as the current row and expects the row found, -1 meaning no current row.
TEST_F(SearchBarTest, FindsTheNextExactMatchAndWrapsButNeverTestsTheCurrentRow) {
    const struct {
        QString value;
        int from;
        int found;
    } cases[] = {
        {u"Alien"_s, 0, 4},                        // alien and "Alien " are no match
        {u"Alien"_s, 4, 0},                        // wraps round
        {u"Alien"_s, 2, 4},   {u"Brazil"_s, 3, 3}, // only the current row matches: stays
        {u"Nothing"_s, 1, 1}, {u""_s, 0, 5},       // the next empty title
        {u"Alien"_s, -1, 0},                       // no current row: from the top
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(c.value, c.from), c.found) << c.value.toStdString() << " from " << c.from;

    // Switching the field list to Year changes what is compared; from row 0 the only 1999 is in
    // row 3.
    form->queryfield->setCurrentItem(form->queryfield->findItems(u"Year"_s, Qt::MatchExactly)[0]);
    EXPECT_EQ(find(u"1999"_s, 0), 3);
}

TEST_F(SearchBarTest, OpensWithDvdSelectedAndClosesWithAnEmptyValue) {
    QStringList items;
    for (int i = 0; i < form->queryfield->count(); ++i)
        items.append(form->queryfield->item(i)->text());
    EXPECT_EQ(items, (QStringList{u"Case"_s, u"CoStar"_s, u"Country"_s, u"Director"_s, u"DVD"_s,
                                  u"Genre"_s, u"Price"_s, u"Producer"_s, u"Room"_s, u"Shelf"_s,
                                  u"Star"_s, u"Studio"_s, u"Subgenre"_s, u"Year"_s}));
    EXPECT_TRUE(form->isShown(form->panel15));
    EXPECT_EQ(form->queryfield->currentItem()->text(), u"DVD"_s);
    form->queryfield->setCurrentRow(0);
    form->query->setText(u"x"_s);
    form->button27_Click();
    EXPECT_FALSE(form->isShown(form->panel15));
    EXPECT_EQ(form->query->text(), QString());
    form->button25_Click();
    EXPECT_EQ(form->queryfield->currentItem()->text(), u"DVD"_s);

    // With every row cleared and the grid rebound, even an empty value finds nothing and the
    // current index stays invalid, giving -1.
    form->books.table(kBooks).clearRows(); // an empty catalog: nothing happens
    form->bindGridToSnapshot();
    EXPECT_EQ(find(u""_s, -1), -1);
}
