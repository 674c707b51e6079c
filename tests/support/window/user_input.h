// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window driven as a user drives it: keys to whatever has the focus, mouse clicks on the
// buttons. The toolkit's own steps between an input and its handler (focus moving, a box being
// left, an editor committing) are part of what is tested.

#include "form_fixture.h"

#include "catalog/keyed_insertion.h"

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
}

inline void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// Key by key to whatever has the focus then: the first key typed over a grid cell opens an
// editor, which takes the rest.
inline void typeText(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QApplication::processEvents();
    }
}

class UserInputTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // "Alien" (A1, with a review) and "Brazil" (B2); the grid on the live catalog.
    void twoRecords() {
        using namespace Qt::StringLiterals;
        QStringList alien(catalog::BooksColumnCount);
        alien[catalog::BookTitle] = u"Alien"_s;
        alien[catalog::BookStar] = u"Sigourney Weaver"_s;
        alien[catalog::BookId] = u"A1"_s;
        QStringList brazil(catalog::BooksColumnCount);
        brazil[catalog::BookTitle] = u"Brazil"_s;
        brazil[catalog::BookId] = u"B2"_s;
        for (const QStringList& record : {alien, brazil})
            catalog::insertCatalogRow(form->books, catalog::CatalogTable::Books, record,
                                      form->collation);
        catalog::insertCatalogRow(form->books, catalog::CatalogTable::Rating,
                                  {u"Alien"_s, u"A classic"_s, u"5"_s}, form->collation);
        form->bindGridToCatalog();
        form->dataGrid1->setFocus();
        QApplication::processEvents();
    }

    const catalog::DataTable& table(QStringView name) const {
        return std::as_const(form->books).table(name);
    }
};
