// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FileDialogFilter, LabelsKeepTheirShownPatternsAndGainMissingOnes) {
    EXPECT_EQ(
        qtNameFilters(u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML|All Files(*.*)|*.*"_s),
        (QStringList{u"Reelkeeper (*.dvd)"_s, u"XML Files(*.XML)"_s, u"All Files(*.*)"_s}));
    EXPECT_EQ(qtNameFilters(u"Reports|*.xml"_s), QStringList{u"Reports (*.xml)"_s});
    EXPECT_EQ(filterPatterns(u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML"_s),
              (QStringList{u"*.dvd"_s, u"*.XML"_s}));
    // A dangling label without a pattern is not a pair.
    EXPECT_EQ(qtNameFilters(u"Reports|*.xml|Broken"_s).size(), 1);
}

TEST(FileDialogFilter, ExtensionOfTheChosenPattern) {
    const struct {
        const char16_t* pattern;
        const char16_t* extension;
    } cases[] = {
        {u"*.dvd", u"dvd"}, {u"*.XML", u"XML"}, {u"*.*", u"cds"},
        {u"", u"cds"},      {u"*.d?d", u"cds"}, {u"*.dvd;*.xml", u"cds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extensionForPattern(QString::fromUtf16(c.pattern), u"cds"_s),
                  QString::fromUtf16(c.extension))
            << QString::fromUtf16(c.pattern).toStdString();
}

namespace {

// Answers the next modal message box with `button` once it is shown, noting its text and
// default button.
struct BoxAnswer {
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};
void answerNextBox(QMessageBox::StandardButton button, BoxAnswer& seen) {
    QTimer::singleShot(0, [button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        seen.defaultButton = box->standardButton(box->defaultButton());
        box->button(button)->click();
    });
}

} // namespace

// A name typed without an extension is completed while the dialog is open, and the dialog
// itself asks before replacing a file of the completed name: No, the default, goes back to
// the dialog; Yes confirms.
TEST(SaveDialog, AsksAboutTheCompletedNameBeforeClosing) {
    QTemporaryDir dir;
    QFile existing(dir.filePath(u"films.dvd"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    FileDialogSettings settings;
    settings.filter = u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML"_s;
    settings.defaultExtension = u"cds"_s;
    settings.fileName = dir.filePath(u"films"_s);

    QFileDialog dialog;
    setUpSaveDialog(dialog, settings);
    dialog.open();
    ASSERT_EQ(dialog.selectedFiles(), QStringList{dir.filePath(u"films.dvd"_s)});

    BoxAnswer seen;
    answerNextBox(QMessageBox::No, seen);
    static_cast<QDialog&>(dialog).accept(); // the dialog's Save button
    EXPECT_TRUE(seen.text.contains(u"films.dvd"_s)) << seen.text.toStdString();
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    answerNextBox(QMessageBox::Yes, seen);
    static_cast<QDialog&>(dialog).accept(); // the dialog's Save button
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The other filter completes with its own extension; a name nobody has needs no question.
    QFileDialog other;
    settings.fileName = dir.filePath(u"list"_s);
    setUpSaveDialog(other, settings);
    other.selectNameFilter(u"XML Files(*.XML)"_s);
    Q_EMIT other.filterSelected(u"XML Files(*.XML)"_s);
    other.open();
    EXPECT_EQ(other.selectedFiles(), QStringList{dir.filePath(u"list.XML"_s)});
    static_cast<QDialog&>(other).accept();
    EXPECT_EQ(other.result(), QDialog::Accepted);
}

// Enter on a real question gives the answer that keeps the user's data, Yes or No as the
// question says.
TEST(Question, EnterGivesTheSafeAnswer) {
    for (const SafeAnswer safe : {SafeAnswer::Yes, SafeAnswer::No}) {
        SCOPED_TRACE(safe == SafeAnswer::Yes ? "Yes" : "No");
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
            if (box->isVisible()) { // Enter did nothing: end the box rather than wait on it
                ADD_FAILURE() << "Enter left the question open";
                box->button(QMessageBox::No)->click();
            }
        });
        QtDesktop desktop;
        EXPECT_EQ(desktop.askYesNo(nullptr, u"Discard it?"_s, u"Question"_s, safe),
                  safe == SafeAnswer::Yes);
    }
}
