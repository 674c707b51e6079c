// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loaded main window on the offscreen platform, answering to a scripted desktop.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "fake_desktop.h"
#include "qt_printers.h"
#include "test_catalogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

class FormTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    std::unique_ptr<Form1> form;

    void SetUp() override {
        form = std::make_unique<Form1>(desktop);
        form->show();
        QApplication::processEvents();
    }

    // The views whose flags and containers' flags are all set, front to back.
    QStringList shownViews() const {
        QStringList shown;
        for (const QWidget* view : std::initializer_list<const QWidget*>{
                 form->panel14, form->panel11, form->panel10, form->panel18, form->panel17,
                 form->panel9, form->panel2, form->panel20, form->panel8, form->panel15}) {
            if (form->isShown(view))
                shown.append(view->objectName());
        }
        return shown;
    }

    // One record per title, each with the title as its ID, so that each can be lent.
    void addBooks(const QStringList& titles) {
        const qsizetype first = std::as_const(form->books).table(catalog::kBooks).rowCount();
        appendTitles(form->books, titles);
        for (qsizetype i = 0; i < titles.size(); ++i)
            form->books.table(catalog::kBooks).setText(first + i, catalog::BookId, titles[i]);
    }

    qsizetype bookCount() const {
        return std::as_const(form->books).table(catalog::kBooks).rowCount();
    }
};
