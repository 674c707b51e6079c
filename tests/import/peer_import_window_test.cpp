// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import... through the user's keys and clicks: the file chosen, a column mapped by
// hand, the preview following it, the import as one step of the history.

#include "app/import/peer_import_dialog.h"
#include "app/records/data_table_model.h"
#include "user_input.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kPeerExports = QStringLiteral(REELKEEPER_SHARED_FIXTURES "/peer-exports/");

class PeerImportWindowTest : public UserInputTest {
protected:
    // Opens File > Import... with a click on the menu and the item's key, confirming `file` in
    // the file dialog.
    PeerImportDialog* openImport(const QString& file) {
        desktop.openNames.push_back(kPeerExports + file);
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(form->fileMenu->menuAction()).center());
        QApplication::processEvents();
        QWidget* menu = QApplication::activePopupWidget();
        EXPECT_NE(menu, nullptr);
        if (menu) {
            QTest::keyClick(menu, Qt::Key_I);
        }
        QApplication::processEvents();
        auto* dialog = form->findChild<PeerImportDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }

    // Whether the dialog is gone, once the deletion its closing asked for has been done.
    bool dialogClosed() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The main window is the active one again, as the desktop makes it once a dialog goes.
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get()) &&
               form->findChild<PeerImportDialog*>() == nullptr;
    }

    static int columnNamed(const PeerImportDialog& dialog, const QString& name) {
        for (int row = 0; row < dialog.mappingTable->rowCount(); ++row) {
            if (dialog.mappingTable->item(row, 0)->text() == name)
                return row;
        }
        return -1;
    }

    // Picks "not imported" in the column's list with the keyboard, as a user would.
    static void leaveOut(PeerImportDialog& dialog, int column) {
        auto* target = qobject_cast<QComboBox*>(dialog.mappingTable->cellWidget(column, 2));
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Home);
        QApplication::processEvents();
    }

    QStringList titles() const {
        QStringList out;
        for (const catalog::DataRow& row : table(catalog::kBooks).rows())
            out.append(row.text(catalog::BookTitle));
        return out;
    }
};

} // namespace

TEST_F(PeerImportWindowTest, AColumnMappedByHandChangesThePreviewAndTheImportIsOneUndo) {
    PeerImportDialog* dialog = openImport(u"tellico-videos.csv"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->formatLabel->text(),
              u"CSV, UTF-8, comma-separated, with a header row: 30 rows"_s);
    // The second "Blue Harbour" has an ID of its own: perhaps another disc of the same film.
    EXPECT_EQ(dialog->countsLabel->text(),
              u"29 new, 0 the same, 0 conflicting, 1 possible duplicate, 0 refused"_s);
    const int id = columnNamed(*dialog, u"ID"_s);
    ASSERT_GE(id, 0);
    EXPECT_EQ(dialog->targetOf(id), u"ID"_s);

    // Without IDs it is the first one again, with other values; Append leaves the first.
    leaveOut(*dialog, id);
    EXPECT_EQ(dialog->targetOf(id), QString());
    EXPECT_EQ(dialog->countsLabel->text(),
              u"29 new, 0 the same, 1 conflicting, 0 possible duplicates, 0 refused"_s);

    click(dialog->importButton);
    EXPECT_TRUE(dialogClosed());
    ASSERT_EQ(table(catalog::kBooks).rowCount(), 29);
    EXPECT_EQ(titles().count(u"Blue Harbour"_s), 1);
    for (const catalog::DataRow& row : table(catalog::kBooks).rows())
        EXPECT_EQ(row.text(catalog::BookId), QString());
    EXPECT_TRUE(form->changed);
    EXPECT_EQ(form->undoAction->text(), u"Undo Import 29 DVDs from tellico-videos.csv"_s);
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    EXPECT_GE(form->dataGrid1->currentIndex().row(), 0);

    form->dataGrid1->setFocus();
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table(catalog::kBooks).rowCount(), 0);
    EXPECT_EQ(form->gridModel->tableRowCount(), 0);

    // The mapping made by hand comes back for a file with the same header.
    dialog = openImport(u"tellico-videos.csv"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->targetOf(columnNamed(*dialog, u"ID"_s)), QString());
    click(dialog->cancelButton);
}

TEST_F(PeerImportWindowTest, CancelAndBadFilesLeaveTheCatalogAsItWas) {
    twoRecords();
    const catalog::DataSet before = form->books;
    PeerImportDialog* dialog = openImport(u"tellico-videos-saved.tc"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->formatLabel->text().startsWith(u"Tellico"_s));
    EXPECT_FALSE(dialog->delimiterBox->isEnabled()); // no CSV options for XML
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(dialogClosed());
    EXPECT_TRUE(form->books == before);
    EXPECT_FALSE(form->changed);

    // A web page is no collection: the dialog says why and offers no import.
    dialog = openImport(u"tellico-videos.html"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->importButton->isEnabled());
    EXPECT_TRUE(dialog->messageLabel->text().contains(u"tellico-videos.html"_s))
        << dialog->messageLabel->text().toStdString();
    click(dialog->cancelButton);
    EXPECT_TRUE(dialogClosed());
    EXPECT_TRUE(form->books == before);
    EXPECT_EQ(form->undoAction->text(), u"Undo"_s);
}

TEST_F(PeerImportWindowTest, TellicoLoansAndMergeReachTheCatalog) {
    PeerImportDialog* dialog = openImport(u"tellico-videos-saved.tc"_s);
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* merge = dialog->modeButtons->button(int(peer::ImportMode::Merge));
    QTest::mouseClick(merge, Qt::LeftButton, {}, QPoint(8, merge->height() / 2));
    EXPECT_EQ(dialog->mode(), peer::ImportMode::Merge);
    click(dialog->importButton);
    EXPECT_TRUE(dialogClosed());
    EXPECT_EQ(table(catalog::kBooks).rowCount(), 30);
    EXPECT_EQ(table(catalog::kLoanedTo).rowCount(), 3);
}
