// SPDX-License-Identifier: GPL-3.0-or-later
#include "records_fixture.h"

using namespace Qt::StringLiterals;
using namespace catalog;

// Two records share the title Alien; a studio and a store each with their details.
class LookupsTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        addRecord(u" "_s, u"space"_s);
        addRecord(u"  "_s, u"two spaces"_s, u"Fox"_s);
        addRecord(u"Alien"_s, u"1"_s, u"Fox"_s, u"Shop"_s);
        addRecord(u"Alien"_s, u"2"_s, u"MGM"_s, u"Mall"_s);
        addRow(kPublishers, {u"Fox"_s, u"Pico Blvd"_s, u"LA"_s, u"CA"_s, u"90035"_s, u"fox"_s});
        addRow(kPublishers, {u"MGM"_s, u"Lion Rd"_s, u"Culver"_s, u"CA"_s, u"90232"_s, u"mgm"_s});
        addRow(kStore, {u"Mall"_s, u"2"_s, u"mall.example"_s});
        addRow(kStore, {u"Shop"_s, u"5"_s, u"shop.example"_s});
        addRow(kRating, {u"Alien"_s, u"Classic"_s, u"5"_s});
        form->menuItem8_Click();
    }
};

TEST_F(LookupsTest, LeavingTheTitleFillsTheFormFromTheFirstRecordOfTheTitle) {
    const struct {
        QString title;
        QString id;      // "" when nothing is found and the form keeps its texts
        QString address; // from the studio's look-up
        QString storeRating;
        QString review;
    } cases[] = {
        {u"Alien"_s, u"1"_s, u"Pico Blvd"_s, u"5"_s, u"Classic"_s}, // the first of two
        {u"alien"_s, u"kept"_s, u"kept"_s, u"kept"_s, u"kept"_s},   // keys keep their case
        {u"Aliens"_s, u"kept"_s, u"kept"_s, u"kept"_s, u"kept"_s},
        {u" "_s, u"kept"_s, u"kept"_s, u"kept"_s, u"kept"_s}, // the blank entry looks nothing up
        {u"  "_s, u"two spaces"_s, u"Pico Blvd"_s, u"kept"_s, u"kept"_s},
    };
    for (const auto& c : cases) {
        form->resetform();
        for (QLineEdit* box : {form->ISBN, form->Address, form->STORERATE})
            box->setText(u"kept"_s);
        form->TITLEREVIEW->setPlainText(u"kept"_s);
        form->TITLE->setText(c.title);
        form->TITLE_Leave();
        EXPECT_EQ(form->ISBN->text(), c.id) << c.title.toStdString();
        EXPECT_EQ(form->Address->text(), c.address) << c.title.toStdString();
        EXPECT_EQ(form->STORERATE->text(), c.storeRating) << c.title.toStdString();
        EXPECT_EQ(form->TITLEREVIEW->toPlainText(), c.review) << c.title.toStdString();
    }
}

// Each keystroke is a change: the section fills as soon as the text is a known studio and
// keeps those texts while the typing goes on.
TEST_F(LookupsTest, StudioTypedLetterByLetterFillsItsSectionOnTheKnownName) {
    form->PUBLISHER->setFocus();
    QTest::keyClicks(form->PUBLISHER->lineEdit(), u"MG"_s);
    EXPECT_EQ(form->Address->text(), QString());
    QTest::keyClicks(form->PUBLISHER->lineEdit(), u"M"_s);
    EXPECT_EQ(form->Address->text(), u"Lion Rd"_s);
    EXPECT_EQ(form->PUBWEBSITE->text(), u"mgm"_s);
    QTest::keyClicks(form->PUBLISHER->lineEdit(), u" Studios"_s);
    EXPECT_EQ(form->Address->text(), u"Lion Rd"_s);
    EXPECT_EQ(form->PUBLISHER->currentText(), u"MGM Studios"_s);

    form->PUBLISHER->setEditText(u"fox"_s); // wrong case: no studio
    EXPECT_EQ(form->Address->text(), u"Lion Rd"_s);
    form->STORE->setEditText(u"Mall"_s);
    EXPECT_EQ(form->STOREWEBSITE->text(), u"mall.example"_s);
    EXPECT_EQ(form->STORERATE->text(), u"2"_s);
}

// A box set to the text it already holds raises no change, so its section keeps its texts.
TEST_F(LookupsTest, ASectionIsNotRefilledWhenItsKeyDoesNotChange) {
    form->PUBLISHER->setEditText(u"Fox"_s);
    form->Address->setText(u"typed over"_s);
    form->TITLE->setText(u"Alien"_s);
    form->TITLE_Leave();
    EXPECT_EQ(form->Address->text(), u"typed over"_s);
}

TEST_F(LookupsTest, PickListsHoldEveryValueOnceSortedWithTheBlankAndEmptyEntriesApart) {
    catalog::DataTable& books = form->books.table(kBooks);
    books.setText(0, BookStar, u"smith"_s);
    books.setText(1, BookStar, u"Smith"_s);
    books.setText(2, BookCoStar, u"Adams"_s);
    books.setText(3, BookGenre, u"Horror"_s);
    form->PUBLISHER->setEditText(u"typed"_s);
    form->Address->setText(u"unchanged"_s);
    form->setupcombos();

    EXPECT_EQ(entries(form->AUTHOR),
              (QStringList{u""_s, u" "_s, u"Adams"_s, u"smith"_s, u"Smith"_s}));
    EXPECT_EQ(entries(form->coauthor), entries(form->AUTHOR));
    EXPECT_EQ(entries(form->GENRE), (QStringList{u""_s, u" "_s, u"Horror"_s}));
    EXPECT_EQ(entries(form->PUBLISHER), (QStringList{u" "_s, u"Fox"_s, u"MGM"_s}));
    EXPECT_EQ(entries(form->STORE), (QStringList{u" "_s, u"Mall"_s, u"Shop"_s}));
    // The typed texts stay, and rebuilding is no change that would run a look-up.
    EXPECT_EQ(form->PUBLISHER->currentText(), u"typed"_s);
    EXPECT_EQ(form->Address->text(), u"unchanged"_s);
    EXPECT_EQ(form->cvrtype->count(), 3);
}
