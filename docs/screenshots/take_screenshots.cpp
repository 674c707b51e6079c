// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the user guide's pictures: the window on the offscreen platform with a small made-up
// catalog, opened as from the command line and driven by key presses, each view grabbed into
// a PNG file.
//   reelkeeper-screenshots OUT_FOLDER

#include "app/command_line.h"
#include "app/desktop.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One invented disc of the demo catalog; demoCatalog puts each member into the books column of the
// same name.
struct Disc {
    const char16_t* title;
    const char16_t* star;
    const char16_t* director;
    const char16_t* year;
    const char16_t* studio;
    const char16_t* id;
    const char16_t* genre;
};

// Invented titles and names.
const Disc kDiscs[] = {
    {u"A Harbour in Winter", u"Mara Quill", u"J. Ostrander", u"1998", u"Lantern Pictures", u"D-001",
     u"Drama"},
    {u"Cobalt Skies", u"Teo Vance", u"R. Halloway", u"2004", u"Northgate Films", u"D-002",
     u"Adventure"},
    {u"Dinner at Eight Bells", u"Ada Brill", u"S. Kemper", u"1987", u"Lantern Pictures", u"D-003",
     u"Comedy"},
    {u"Five Lanterns", u"Juno Marsh", u"P. Ivers", u"2011", u"Cedar Row", u"D-004", u"Drama"},
    {u"Rooftops of Veldt", u"Otto Brand", u"L. Sorel", u"2015", u"Northgate Films", u"D-005",
     u"Thriller"},
    {u"The Quiet Orchard", u"Nell Ashby", u"J. Ostrander", u"2002", u"Cedar Row", u"D-006",
     u"Family"},
};

// Builds a fresh catalog with one books row per entry of kDiscs, so six rows, in the order they
// are listed.
catalog::DataSet demoCatalog() {
    catalog::DataSet set = catalog::newCatalog();
    catalog::DataTable& books = set.table(catalog::kBooks);
    for (const Disc& disc : kDiscs) {
        catalog::DataRow row = books.newRow();
        // Every column gets an empty text first, so the columns no Disc member names also hold a
        // text when the row is appended.
        for (qsizetype column = 0; column < books.columnCount(); ++column)
            row.setText(column, u""_s);
        row.setText(catalog::BookTitle, QStringView(disc.title));
        row.setText(catalog::BookStar, QStringView(disc.star));
        row.setText(catalog::BookDirector, QStringView(disc.director));
        row.setText(catalog::BookYear, QStringView(disc.year));
        row.setText(catalog::BookStudio, QStringView(disc.studio));
        row.setText(catalog::BookId, QStringView(disc.id));
        row.setText(catalog::BookGenre, QStringView(disc.genre));
        books.appendRow(row);
    }
    return set;
}

// Few colours, so an indexed picture keeps the guide small.
bool save(QWidget& window, const QString& path) {
    // Lets the events queued by opening the catalog or by the key presses be handled before the
    // grab, so the picture shows their effect.
    QApplication::processEvents();
    const QImage picture =
        window.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
    return picture.save(path, "PNG", 0);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: reelkeeper-screenshots OUT_FOLDER\n", stderr);
        return 2;
    }
    // The platform must be chosen before QApplication is constructed; the offscreen one needs no
    // display, so the pictures can be made on a build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDir out(QApplication::arguments().at(1));
    // The demo catalog lives in a temporary folder that is removed when work goes out of scope at
    // the end of main.
    QTemporaryDir work;
    const QString catalogPath = work.filePath(u"movies.dvd"_s);
    catalog::writeDataSetXml(demoCatalog(), catalogPath);

    QtDesktop desktop;
    Form1 window(desktop);
    window.show();
    // The catalog is opened the way a file named on the command line would be, so the first
    // picture shows the collection as a user would first see it.
    app::openCatalogAtStart(window, catalogPath);
    bool saved = save(window, out.filePath(u"collection.png"_s));

    // F1 is pressed, then the title is typed into whichever widget has focus afterwards; the
    // second picture shows the window in that state.
    QTest::keyClick(&window, Qt::Key_F1);
    QTest::keyClicks(QApplication::focusWidget(), u"Moonrise over Tarrow"_s);
    // save is called before the &&, so entry.png is still written when collection.png failed;
    // either failure makes the exit code 1.
    saved = save(window, out.filePath(u"entry.png"_s)) && saved;
    if (!saved) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
