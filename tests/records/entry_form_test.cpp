// SPDX-License-Identifier: GPL-3.0-or-later
#include "records_fixture.h"
#include "user_input.h"

#include "app/records/entry_boxes.h"
#include "catalog/dataset_xml.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>

#include <optional>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// Every field of the form with the text it is given in the storing test.
struct Field {
    const char* name;
    QString text;
};

// Finds the widget by object name and fails the test at once when there is none. It writes the
// text in the way each widget kind takes it: the line edit's text, the combo box's edit text, or
// the plain text of a multi-line box. A widget of any other kind is left as it was.
void setField(Form1& form, const QString& name, const QString& text) {
    QWidget* widget = form.findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        box->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
        lines->setPlainText(text);
}

// Reads back what setField writes, by the same three widget kinds. A missing name gives a null
// widget, so every cast fails and the marker text comes back, which makes the comparison fail with
// a readable value instead of crashing.
QString fieldText(Form1& form, const QString& name) {
    QWidget* widget = form.findChild<QWidget*>(name);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
        return lines->toPlainText();
    return u"<no field>"_s;
}

// The object names of the form's boxes: every box, or those of one table in column order.
QStringList boxNames(const Form1& form, std::optional<CatalogTable> table = std::nullopt) {
    // Keeps the order entryBoxes() gives. With a table, only boxes of that table are kept. Without
    // one, each box for which isSideKey is false is kept.
    QStringList names;
    for (const EntryBox& box : entryBoxes()) {
        if (table ? box.table == *table : !isSideKey(box))
            names.append(entryWidget(form, box)->objectName());
    }
    return names;
}

} // namespace

// Texts go in as typed (untrimmed, odd characters, very long) to the four tables, and come
// back the same from the catalog file; a line break in a one-line box is the space it shows.
TEST_F(RecordsTest, StoringWritesFourRowsExactlyAsTypedAndTheyLastThroughSaveAndOpen) {
    // The long text checks that nothing is cut short. The odd text has leading and trailing
    // spaces, an accented letter, a character outside the basic plane, a tab and two control
    // characters, so any trimming or filtering would show.
    const QString longText(100000, u'x');
    const QString odd = u"  Ali\u00e9n \U0001F3AC\ttab \u0001\u001f end "_s;
    form->menuItem8_Click(); // Add DVD
    QStringList books;
    // Each default value ends in a space, so a trimmed column would fail its comparison.
    for (int i = 0; i < BooksColumnCount; ++i)
        books.append(u"v%1 "_s.arg(i));
    books[BookTitle] = QString(odd).replace(u" end"_s, u"\r\nend"_s);
    books[BookStar] = longText;
    books[BookStudio] = u"Studio"_s;
    books[BookStore] = u" Shop"_s;
    // The count check makes index i of bookFields line up with column i of books.
    const QStringList bookFields = boxNames(*form, CatalogTable::Books);
    ASSERT_EQ(bookFields.size(), BooksColumnCount);
    for (qsizetype i = 0; i < bookFields.size(); ++i)
        setField(*form, bookFields[i], books[i]);
    // Index 0 repeats the studio name already typed through books[BookStudio]. Only the rest are
    // typed below, starting with an address that ends in a line break.
    const QStringList studio = {u"Studio"_s, u"1 Road\r\n"_s, u"City"_s, u"ST"_s, u"0"_s, u"w"_s};
    setField(*form, u"Address"_s, studio[1]);
    for (const auto& [name, text] : {std::pair{u"PUBCITY"_s, studio[2]},
                                     {u"PUBSTATE"_s, studio[3]},
                                     {u"PUBZIP"_s, studio[4]},
                                     {u"PUBWEBSITE"_s, studio[5]},
                                     {u"STORERATE"_s, u"5"_s},
                                     {u"STOREWEBSITE"_s, u"shop.example"_s},
                                     {u"TITLERATING"_s, u"4"_s}})
        setField(*form, name, text);
    // The review is a multi-line box, so its newline must come back unchanged in the rating row.
    setField(*form, u"TITLEREVIEW"_s, u"line one\nline two"_s);

    // Stores the form into the four tables.
    form->button1_Click();

    books[BookTitle] = odd;
    // A single Books row must hold every column exactly as typed, trailing spaces and the 100000
    // characters included.
    ASSERT_EQ(table(kBooks).rowCount(), 1);
    for (int i = 0; i < BooksColumnCount; ++i)
        EXPECT_EQ(table(kBooks).text(0, i), books[i]) << "column " << i;
    // The studio row is checked only by its name and its last typed column.
    EXPECT_EQ(table(kPublishers).rows().size(), 1);
    EXPECT_EQ(table(kPublishers).text(0, 0), u"Studio"_s);
    EXPECT_EQ(table(kPublishers).text(0, 5), u"w"_s);
    EXPECT_EQ(
        (QStringList{table(kStore).text(0, 0), table(kStore).text(0, 1), table(kStore).text(0, 2)}),
        (QStringList{u" Shop"_s, u"5"_s, u"shop.example"_s}));
    // The rating row starts with the title, so it must hold the odd text with its break turned
    // into a space, not the CR LF that was typed.
    EXPECT_EQ((QStringList{table(kRating).text(0, 0), table(kRating).text(0, 1),
                           table(kRating).text(0, 2)}),
              (QStringList{odd, u"line one\nline two"_s, u"4"_s}));
    // After storing, the form counts as changed, only panel8 is shown, the grid shows the
    // snapshot, and the main button is back to Add.
    EXPECT_TRUE(form->changed);
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    EXPECT_TRUE(form->gridShowsSnapshot());
    EXPECT_EQ(form->button1->text(), u"Add"_s);
    EXPECT_TRUE(entries(form->AUTHOR).contains(longText)); // pick lists rebuilt
    // Every box is emptied except the cover type, which goes back to Case.
    for (const QString& name : boxNames(*form))
        EXPECT_EQ(fieldText(*form, name), name == u"cvrtype" ? u"Case"_s : QString())
            << name.toStdString();

    // Writes the catalog to a file in a temporary folder and reads it into a new catalog. Both
    // rows must come back equal, so neither the long text nor the odd characters are lost on the
    // way.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"c.dvd"_s);
    writeDataSetXml(form->books, path);
    const DataSet reread = readDataSetXml(path, newCatalog());
    EXPECT_EQ(reread.table(kBooks).row(0), table(kBooks).row(0));
    EXPECT_EQ(reread.table(kRating).row(0), table(kRating).row(0));
}

// Add and Return stores the record but stays on an empty entry form. It leaves the detailed
// sections open and the pick lists untouched until Cancel rebuilds them.
TEST_F(RecordsTest, AddAndReturnStoresAndStaysWithAnEmptyFormAndOldPickLists) {
    form->menuItem8_Click();
    form->label23_Click(); // detailed sections open
    setField(*form, u"TITLE"_s, u"Alien"_s);
    setField(*form, u"GENRE"_s, u"Horror"_s);
    form->button19_Click();
    EXPECT_EQ(table(kBooks).rowCount(), 1);
    EXPECT_EQ(shownViews(), QStringList{u"panel2"_s});
    EXPECT_TRUE(form->isShown(form->panel3));
    EXPECT_EQ(form->TITLE->text(), QString());
    // The genre just stored is not offered yet, because Add and Return does not rebuild the lists.
    EXPECT_FALSE(entries(form->GENRE).contains(u"Horror"_s));
    form->button2_Click(); // Cancel rebuilds them
    EXPECT_TRUE(entries(form->GENRE).contains(u"Horror"_s));
    EXPECT_EQ(table(kBooks).rowCount(), 1);
}

// Emptying the studio and the store finds their rows with an empty key, which fill their
// sections; the sections are emptied after them, so the form still ends empty.
TEST_F(RecordsTest, ResetEndsEmptyEvenWhenEmptyKeysHaveDetails) {
    // Rows with an empty key, so that emptying a studio or store box during the reset finds them
    // and fills their sections.
    addRow(kPublishers, {QString(), u"Nowhere 1"_s, u"C"_s, u"S"_s, u"Z"_s, u"W"_s});
    addRow(kStore, {QString(), u"3"_s, u"store.example"_s});
    form->menuItem8_Click();
    // Non-empty names make the reset's emptying a real change, which runs both look-ups.
    setField(*form, u"PUBLISHER"_s, u"X"_s);
    setField(*form, u"STORE"_s, u"Y"_s);
    form->resetform();
    for (const QString& name : boxNames(*form))
        EXPECT_EQ(fieldText(*form, name), name == u"cvrtype" ? u"Case"_s : QString())
            << name.toStdString();
}

// One click on label23 shows or hides panel3, panel4 and panel5 together and flips the label's
// text.
TEST_F(RecordsTest, DetailedSectionsOpenAndCloseTogetherAndTheViewScrollsToThem) {
    form->menuItem8_Click();
    form->label23_Click();
    for (QWidget* section : {form->panel3, form->panel4, form->panel5})
        EXPECT_TRUE(form->isShown(section));
    EXPECT_EQ(form->label23->text(), u"[CLOSE DETAILED]"_s);
    // The bar stays below the last section, reachable by scrolling.
    EXPECT_GE(form->panel6->y(), form->panel3->geometry().bottom());
    form->label23_Click();
    for (QWidget* section : {form->panel3, form->panel4, form->panel5})
        EXPECT_FALSE(form->isShown(section));
    EXPECT_EQ(form->label23->text(), u"[OPEN DETAILED]"_s);
}

TEST_F(RecordsTest, CoverPreviewShowsReadablePicturesOnlyAndBrowseUsesItsFilter) {
    QTemporaryDir dir;
    // A 300 by 50 picture. The preview's pixmap must keep exactly this size for every format
    // saved.
    QImage image(300, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (const char* format : {"gif", "jpg", "bmp", "png"}) {
        const QString path = dir.filePath(u"cover."_s + QLatin1String(format));
        if (!image.save(path, format))
            continue; // a format this Qt cannot write cannot be checked here
        // Setting the path text is enough to refresh the preview.
        form->cvrss->setText(path);
        EXPECT_EQ(form->pictureBox1->pixmap().size(), QSize(300, 50)) << format;
    }
    // A .jpg file holding no picture data.
    QFile broken(dir.filePath(u"broken.jpg"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // A broken file, a path that does not exist and a folder must each leave the preview empty. No
    // message box may be shown for any of them.
    for (const QString& path : {broken.fileName(), dir.filePath(u"missing.bmp"_s), dir.path()}) {
        form->cvrss->setText(path);
        EXPECT_TRUE(form->pictureBox1->pixmap().isNull()) << path.toStdString();
    }
    EXPECT_EQ(desktop.messageCount(), 0);

    const QString chosen = dir.filePath(u"cover.bmp"_s);
    // An empty name in the queue answers the dialog as cancelled. The box keeps the folder path
    // left there by the loop above.
    desktop.openNames.emplace_back();
    form->button21_Click();
    EXPECT_EQ(form->cvrss->text(), dir.path()); // cancelled: unchanged
    desktop.openNames.push_back(chosen);
    form->button21_Click();
    EXPECT_EQ(form->cvrss->text(), chosen);
    // Both button presses opened a dialog, and the first one was given this pipe-separated filter
    // of three picture types.
    ASSERT_EQ(desktop.dialogs.size(), 2);
    EXPECT_EQ(desktop.dialogs[0].settings.filter,
              u"Gif Picture (*.gif)|*.gif|JPG Pictures(*.jpg)|*.jpg|BMP Files(*.bmp)|*.bmp"_s);
}

namespace {

// Sends a drag of `mime` over `receiver` and drops it; true when the drag was accepted.
bool dropOn(QWidget* receiver, const QMimeData& mime) {
    // The drag enters at (5, 5), allowing copy or move. When the enter event is refused, no drop
    // is sent and the result is false.
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    return drop.isAccepted();
}

// An editable combo box takes drops on its line edit, and a plain text edit takes them on its
// viewport, so the events go there. Any other widget gets them itself.
QWidget* dropReceiver(QWidget* field) {
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(field))
        return lines->viewport();
    return field;
}

} // namespace

TEST_F(RecordsTest, TextDropsReplaceTheWholeTextOnExactlyTheSeventeenTargets) {
    // Only these seventeen boxes accept text drops. Every other box must refuse the drop and keep
    // its text.
    const QStringList targets = {
        u"TITLE"_s,       u"ISBN"_s,        u"PAGES"_s,   u"PUBLISHER"_s, u"YEAR"_s,
        u"EDITION"_s,     u"STORE"_s,       u"PRICE"_s,   u"STORERATE"_s, u"STOREWEBSITE"_s,
        u"TITLERATING"_s, u"TITLEREVIEW"_s, u"Address"_s, u"PUBCITY"_s,   u"PUBSTATE"_s,
        u"PUBZIP"_s,      u"PUBWEBSITE"_s};
    form->menuItem8_Click();
    // Opens the detailed sections, so their boxes are shown and can take drops.
    form->label23_Click();
    QMimeData text;
    text.setText(u"dropped"_s);
    QMimeData picture;
    // Picture data that no box may accept.
    picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    for (const QString& name : boxNames(*form)) {
        // The old text shows whether an accepted drop replaces the whole text rather than
        // inserting beside it.
        setField(*form, name, u"old text"_s);
        QWidget* receiver = dropReceiver(form->findChild<QWidget*>(name));
        const bool target = targets.contains(name);
        EXPECT_FALSE(dropOn(receiver, picture)) << name.toStdString();
        EXPECT_EQ(dropOn(receiver, text), target) << name.toStdString();
        EXPECT_EQ(fieldText(*form, name), target ? u"dropped"_s : u"old text"_s)
            << name.toStdString();
    }

    // A drop on the studio runs its look-up.
    addRow(kPublishers, {u"Fox"_s, u"Pico Blvd"_s});
    // Dropping a known studio name fills its address, just as typing it would.
    QMimeData studio;
    studio.setText(u"Fox"_s);
    EXPECT_TRUE(dropOn(dropReceiver(form->PUBLISHER), studio));
    EXPECT_EQ(form->Address->text(), u"Pico Blvd"_s);
}

TEST_F(RecordsTest, TabOrderFollowsTheFormAndSkipsButtons) {
    form->menuItem8_Click();
    form->autosave->show(); // shown once the catalog has a file
    form->label23_Click();
    QStringList order;
    QWidget* widget = form->TITLE;
    // 33 steps, one for each name in the expected list.
    for (int i = 0; i < 33; ++i) {
        order.append(widget->objectName());
        widget = widget->nextInFocusChain();
        // Skips widgets that take no tab focus, are hidden or have no object name, so only the
        // form's named fields are counted.
        while (!(widget->focusPolicy() & Qt::TabFocus) || !form->isShown(widget) ||
               widget->objectName().isEmpty())
            widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order,
              (QStringList{u"TITLE"_s,       u"ISBN"_s,      u"AUTHOR"_s,       u"coauthor"_s,
                           u"PAGES"_s,       u"cvrtype"_s,   u"cvrss"_s,        u"GENRE"_s,
                           u"subgenre"_s,    u"series"_s,    u"seriespart"_s,   u"seriesnum"_s,
                           u"PUBLISHER"_s,   u"YEAR"_s,      u"EDITION"_s,      u"language"_s,
                           u"original"_s,    u"room"_s,      u"bookcase"_s,     u"shelf"_s,
                           u"STORE"_s,       u"PRICE"_s,     u"purchasedate"_s, u"TITLERATING"_s,
                           u"TITLEREVIEW"_s, u"STORERATE"_s, u"STOREWEBSITE"_s, u"Address"_s,
                           u"PUBCITY"_s,     u"PUBSTATE"_s,  u"PUBZIP"_s,       u"PUBWEBSITE"_s,
                           u"autosave"_s}));
}

// A one-line box shows a line break as a space; what it stores and searches is what it shows.
// Pasted and dropped breaks become single spaces, the review keeps its lines.
TEST_F(UserInputTest, OneLineBoxesStoreWhatTheyShow) {
    // The studio row is inserted with the form's collation, so the drop below can find it by name.
    insertCatalogRow(form->books, CatalogTable::Publishers, {u"Fox Studios"_s, u"Pico Blvd"_s},
                     form->collation);
    pressKey(Qt::Key_F1);
    // CR LF becomes one space and the trailing LF another, which gives "Blade Runner ".
    QGuiApplication::clipboard()->setText(u"Blade\r\nRunner\n"_s);
    pressKey(Qt::Key_V, Qt::ControlModifier); // into the title, which has the focus
    EXPECT_EQ(form->TITLE->text(), u"Blade Runner "_s);
    QMimeData studio;
    // The dropped break becomes a space, and the studio look-up runs on "Fox Studios", the text
    // the box shows.
    studio.setText(u"Fox\nStudios"_s);
    ASSERT_TRUE(dropOn(form->PUBLISHER->lineEdit(), studio));
    EXPECT_EQ(form->PUBLISHER->currentText(), u"Fox Studios"_s);
    EXPECT_EQ(form->Address->text(), u"Pico Blvd"_s); // the look-up saw the text shown
    // Opens the detailed sections, so the review box is shown and can be clicked.
    click(form->label23);
    click(form->TITLEREVIEW);
    // The review is multi-line, so its pasted newline is kept in the rating row.
    QGuiApplication::clipboard()->setText(u"Tears\nin rain"_s);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    click(form->button1);

    const DataTable& books = table(kBooks);
    ASSERT_EQ(books.rowCount(), 1);
    EXPECT_EQ(books.text(0, BookTitle), u"Blade Runner "_s);
    EXPECT_EQ(books.text(0, BookStudio), u"Fox Studios"_s);
    EXPECT_EQ(table(kRating).text(0, 1), u"Tears\nin rain"_s);

    // The search bar looks for what its box shows.
    click(form->button25);
    click(form->query);
    // A Unicode line separator is also turned into a single space in the one-line search box.
    QGuiApplication::clipboard()->setText(u"Blade\nRunner\u2028"_s);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->query->text(), u"Blade Runner "_s);
}
