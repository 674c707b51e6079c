// SPDX-License-Identifier: GPL-3.0-or-later
// reelkeeper-tool find and html: the records found, and the web page read back by a parser
// and opened in a browser.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "tool_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests the tool's find and html commands against catalogs written into a temporary folder. SetUp
// writes films.dvd with four discs whose values carry accents, non-Latin script, an empty year, a
// line break and a tab. writeSharedCatalog adds a second catalog beside it, with a cover bitmap,
// values that look like markup and one loan. The html tests run the tool and read the page back
// through html5lib in a Python process. One of them first sends the page through headless Chromium
// and reads its dumped DOM the same way.
class FindAndHtml : public ::testing::Test {
protected:
    void SetUp() override {
        catalog::DataSet set = catalog::newCatalog();
        catalog::DataTable& books = set.table(catalog::kBooks);
        // Each entry is title, ID, star and year, in the order of the setText calls below. The
        // second leaves its year empty, and the fourth puts a line break in the title and a tab in
        // the star.
        const QStringList discs[] = {
            {u"Heat"_s, u"A1"_s, u"Al Pacino"_s, u"1995"_s},
            {u"Öztürk's Journey"_s, u"B2"_s, u"Ayşe Öztürk"_s, u""_s},
            {u"東京の夜 (Tokyo Nights)"_s, u"C3"_s, u"渡辺"_s, u"2003"_s},
            {u"Line\nbreak"_s, u"D4"_s, u"Tab\tStar"_s, u"1980"_s},
        };
        for (const QStringList& disc : discs) {
            catalog::DataRow row = books.newRow();
            row.setText(catalog::BookTitle, disc[0]);
            row.setText(catalog::BookId, disc[1]);
            row.setText(catalog::BookStar, disc[2]);
            row.setText(catalog::BookYear, disc[3]);
            books.appendRow(row);
        }
        // Written again before each test body, so every test starts from the same file.
        catalog::writeDataSetXml(set, path(u"films.dvd"_s));
    }
    // Joins a name onto the temporary folder; the file need not exist yet.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FindAndHtml, FindPrintsTheMatchingRecordsAndExitsByWhetherAnyMatched) {
    // Each case gives the words as separate arguments, the exit status expected and the exact
    // standard output.
    const struct {
        QStringList words;
        int status;
        QString out;
    } cases[] = {
        {{u"heat"_s}, 0, u"Heat\tA1\tAl Pacino\t1995\n"_s},
        {{u"öz"_s}, 0, u"Öztürk's Journey\tB2\tAyşe Öztürk\t\n"_s},
        {{u"OZTURK"_s, u"journey"_s}, 0, u"Öztürk's Journey\tB2\tAyşe Öztürk\t\n"_s},
        {{u"tokyo"_s}, 0, u"東京の夜 (Tokyo Nights)\tC3\t渡辺\t2003\n"_s},
        {{u"break star"_s}, 0, u"Line break\tD4\tTab Star\t1980\n"_s},
        {{u"heat"_s, u"1980"_s}, 1, u""_s},
        {{u"nowhere"_s}, 1, u""_s},
    };
    // find joins its words with spaces and keeps the records that hold every word, so "break star"
    // as one argument counts as two words. heat with 1980 matches nothing, because Heat's year is
    // 1995. The fourth disc's line break and tab come out as spaces, and the empty year leaves a
    // line ending in a tab.
    for (const auto& c : cases) {
        // Names the failing case by its words.
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const ToolRun run = runTool(QStringList{u"find"_s, path(u"films.dvd"_s)} + c.words);
        // 0 when any record matched; 1, from QuietExit, when none did.
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, u""_s);
    }
    // An unreadable catalog ends with status 1, and the message names the file.
    const ToolRun missing = runTool({u"find"_s, path(u"missing.dvd"_s), u"heat"_s});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(u"missing.dvd"_s)) << missing.err.toStdString();
    // With no words, findCommand throws UsageError, which the test expects to end with status 2.
    EXPECT_EQ(runTool({u"find"_s, path(u"films.dvd"_s)}).status, 2);
}

namespace {

// A 2 × 2 picture in the plainest format there is.
void writeBitmap(const QString& path) {
    QByteArray bmp("BM");
    // Appends the lowest byte of value first, so little(70, 4) adds 70, 0, 0, 0 and little(1, 2)
    // adds 1, 0.
    const auto little = [&bmp](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += char((value >> (8 * i)) & 0xFF);
    };
    little(70, 4), little(0, 4), little(54, 4);                  // file header
    little(40, 4), little(2, 4), little(2, 4), little(1, 2);     // info header
    little(24, 2), little(0, 4), little(16, 4), little(2835, 4); //
    little(2835, 4), little(0, 4), little(0, 4);                 //
    // Each of the two rows is two 3-byte pixels plus two bytes of padding, 8 bytes in all.
    for (int row = 0; row < 2; ++row)
        bmp += QByteArray("\x00\x00\xff\xff\x00\x00\x00\x00", 8); // red, blue, padding
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper, not from the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
}

// A catalog of three discs, one out on loan, with values that would be markup if written raw;
// the first has a cover picture, the others name one that is not there.
void writeSharedCatalog(const QString& path) {
    // The cover sits beside the catalog, so it goes away with the temporary folder.
    const QString cover = QFileInfo(path).dir().filePath(u"cover.bmp"_s);
    writeBitmap(cover);
    catalog::DataSet set = catalog::newCatalog();
    catalog::DataTable& books = set.table(catalog::kBooks);
    const QStringList discs[] = {
        {u"<script>alert(1)</script>"_s, u"X1"_s, u"Tom & \"Jerry\""_s, u"1999"_s},
        {u"Öztürk's Journey"_s, u"B2"_s, u"<b>Ayşe</b>"_s, u"2003"_s},
        {u"Heat"_s, u"A1"_s, u"Al Pacino"_s, u"1995"_s},
    };
    for (const QStringList& disc : discs) {
        catalog::DataRow row = books.newRow();
        row.setText(catalog::BookTitle, disc[0]);
        row.setText(catalog::BookId, disc[1]);
        row.setText(catalog::BookStar, disc[2]);
        row.setText(catalog::BookYear, disc[3]);
        // rowCount is 0 only before the first append, so only the first disc gets the real cover.
        // The other two name a path that does not exist, which the html test expects as two
        // unreadable covers.
        row.setText(catalog::BookCoverPicture,
                    books.rowCount() == 0 ? cover : u"/nowhere/cover.jpg"_s);
        books.appendRow(row);
    }
    // One loan, tied by ID A1 to Heat; its name and address must not reach the page.
    catalog::DataTable& loans = set.table(catalog::kLoanedTo);
    catalog::DataRow loan = loans.newRow();
    loan.setText(catalog::LoanName, u"Jane Borrower"_s);
    loan.setText(catalog::LoanAddress, u"12 Secret Lane"_s);
    loan.setText(catalog::LoanId, u"A1"_s);
    loan.setText(catalog::LoanReturned, u"Still Out"_s);
    loans.appendRow(loan);
    catalog::writeDataSetXml(set, path);
}

// The page as html5lib reads it, strictly (a parse error fails): per body row its cells'
// texts and whether it is hidden, then the scripts' count and the count line.
QString readWithHtml5lib(const QString& path) {
    QProcess python;
    // PYTHON3 is a macro giving the interpreter's path, and the page path arrives as sys.argv[1].
    // With strict=True, html5lib raises on the first parse error, failing the exit-code check.
    // Only tr elements with td cells count as rows, so the header row is left out.
    // ensure_ascii=False keeps accented letters literal for the string comparison.
    python.start(QStringLiteral(PYTHON3),
                 {u"-c"_s,
                  u"import html5lib, json, sys\n"
                  u"doc = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)"
                  u".parse(open(sys.argv[1], 'rb'), transport_encoding='utf-8')\n"
                  u"rows = [{'cells': [''.join(td.itertext()) for td in tr.findall('td')],"
                  u" 'hidden': 'hidden' in tr.attrib}"
                  u" for tr in doc.iter('tr') if tr.findall('td')]\n"
                  u"heads = [''.join(th.itertext()) for th in doc.iter('th')]\n"
                  u"count = ''.join(doc.find('.//p[@id=\"count\"]').itertext())\n"
                  u"print(json.dumps({'rows': rows, 'heads': heads, 'count': count,"
                  u" 'scripts': len(list(doc.iter('script'))), 'imgs': len(list(doc.iter('img'))),"
                  u" 'bold': len(list(doc.iter('b')))}, ensure_ascii=False))\n"_s,
                  path});
    // Waits at most 30 seconds for the script.
    python.waitForFinished(30000);
    // EXPECT rather than ASSERT, so the output is still returned and compared after a failure.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // trimmed drops the newline that print adds.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Returns the first of the two paths that exists, or an empty string so that the browser test
// skips.
QString chromium() {
    for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (QFileInfo::exists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

} // namespace

// Every DVD once, every value text; no borrower's name or address; the filter box shows only
// where the script runs.
TEST_F(FindAndHtml, HtmlPageReadsBackWithEveryValueAsText) {
    writeSharedCatalog(path(u"shared.dvd"_s));
    // --fields sets the columns and their order, here given as "dvd" for the DVD heading, and
    // --covers adds a picture column ahead of them.
    const ToolRun run = runTool({u"html"_s, path(u"shared.dvd"_s), path(u"page.html"_s),
                                 u"--fields"_s, u"dvd,Star,Year,ID"_s, u"--covers"_s});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The run still succeeds though two covers cannot be read; the warning goes to standard error.
    EXPECT_EQ(run.err, u"Warning: 2 cover picture(s) could not be read and were left out.\n"_s);
    const QString read = readWithHtml5lib(path(u"page.html"_s));
    // Every value comes back as plain text. The script title adds no script element, so only the
    // page's own script counts. The bold star adds no b element, and only the readable cover
    // becomes an img. Cover cells hold no text, and only Heat, the disc on loan, shows "On loan".
    EXPECT_EQ(
        read,
        uR"({"rows": [{"cells": ["", "<script>alert(1)</script>", "Tom & \"Jerry\"", "1999", "X1", ""], "hidden": false}, {"cells": ["", "Öztürk's Journey", "<b>Ayşe</b>", "2003", "B2", ""], "hidden": false}, {"cells": ["", "Heat", "Al Pacino", "1995", "A1", "On loan"], "hidden": false}], "heads": ["Cover", "DVD", "Star", "Year", "ID", "On loan"], "count": "3 DVDs", "scripts": 1, "imgs": 1, "bold": 0})"_s);
    QFile page(path(u"page.html"_s));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    // The loan appears only as a flag; the borrower's name and address are absent from the page
    // bytes.
    EXPECT_FALSE(bytes.contains("Borrower"));
    EXPECT_FALSE(bytes.contains("Secret Lane"));
    // The page names no http or https address of any kind.
    EXPECT_FALSE(bytes.contains("http:"));
    EXPECT_FALSE(bytes.contains("https:"));
}

TEST_F(FindAndHtml, HtmlRefusesAnUnwritableTargetAndUnknownFields) {
    writeSharedCatalog(path(u"shared.dvd"_s));
    // The folder "no folder" is never created, so the write fails for a missing directory.
    const QString target = path(u"no folder/page.html"_s);
    const ToolRun missing = runTool({u"html"_s, path(u"shared.dvd"_s), target});
    EXPECT_EQ(missing.status, 1);
    // section(..., 1) takes everything after the first quote, colon and space, so this checks only
    // the exact wording and quoting of the target. The system's reason is checked on the next
    // line.
    EXPECT_EQ(missing.err,
              u"Cannot write \""_s + target + u"\": "_s + missing.err.section(u"\": "_s, 1));
    EXPECT_TRUE(missing.err.contains(u"No such file or directory"_s)) << missing.err.toStdString();

    // A file in place stays as it was when the write is refused.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"locked"_s));
    const QString locked = path(u"locked/page.html"_s);
    QFile old(locked);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old page");
    old.close();
    // Only the owner's read permission is left, so the tool cannot open the file for writing.
    old.setPermissions(QFile::ReadOwner);
    const ToolRun readOnly = runTool({u"html"_s, path(u"shared.dvd"_s), locked});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_TRUE(readOnly.err.startsWith(u"Cannot write \""_s + locked + u"\": "_s))
        << readOnly.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old text is intact, so the refused write did not truncate or replace the file.
    EXPECT_EQ(old.readAll(), "old page");

    // An unknown field is refused before any page is written, so x.html must not exist afterwards.
    const ToolRun unknown = runTool(
        {u"html"_s, path(u"shared.dvd"_s), path(u"x.html"_s), u"--fields"_s, u"DVD,Colour"_s});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(
        unknown.err.startsWith(u"There is no field \"Colour\"; the fields are: DVD, Star"_s))
        << unknown.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(u"x.html"_s)));
}

// The page in a real browser: drawn, filtered by typed words (case and accents ignored) and
// sorted by a header click, through a script added to a copy of the page.
TEST_F(FindAndHtml, HtmlPageFiltersAndSortsInChromium) {
    const QString browser = chromium();
    // Without Chromium the test is skipped, not failed.
    if (browser.isEmpty())
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh installs it)";
    writeSharedCatalog(path(u"shared.dvd"_s));
    // Default fields and no covers, so each row has eight cells.
    ASSERT_EQ(runTool({u"html"_s, path(u"shared.dvd"_s), path(u"page.html"_s)}).status, 0);
    QFile page(path(u"page.html"_s));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QByteArray bytes = page.readAll();
    page.close();

    // Each run is headless, with its profile folder inside the temporary folder, and waits at most
    // 60 seconds. Standard output is returned for --dump-dom.
    const auto runChromium = [&](const QStringList& args) {
        QProcess process;
        process.start(browser,
                      QStringList{u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                                  u"--no-first-run"_s, u"--user-data-dir="_s + path(u"profile"_s)} +
                          args);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    runChromium({u"--window-size=1024,600"_s, u"--screenshot="_s + path(u"page.png"_s),
                 QUrl::fromLocalFile(path(u"page.html"_s)).toString()});
    // A screenshot file over 1000 bytes is taken as a sign that the page was drawn.
    EXPECT_GT(QFileInfo(path(u"page.png"_s)).size(), 1000);

    // Sets the filter box and fires an input event, as typing would, then clicks the fourth
    // header, Year. It then writes the first cell of every body row, in order and joined with "|",
    // into a new paragraph with id sorted.
    const QByteArray typing =
        "<script>var box = document.getElementById('filter');"
        "box.value = 'OZTURK journey'; box.dispatchEvent(new Event('input'));"
        "var sorted = document.createElement('p'); sorted.id = 'sorted';"
        "document.querySelector('#catalog th:nth-child(4)').click();"
        "sorted.textContent = Array.prototype.map.call(document.querySelectorAll('#catalog "
        "tbody tr'), function (r) { return r.cells[0].textContent; }).join('|');"
        "document.body.appendChild(sorted);</script>";
    // replace changes every "</body>", so the added script runs after the rest of the body.
    bytes.replace("</body>", QByteArray(typing + "</body>"));
    QFile typed(path(u"typed.html"_s));
    ASSERT_TRUE(typed.open(QIODevice::WriteOnly));
    typed.write(bytes);
    typed.close();
    QFile dump(path(u"dump.html"_s));
    const QString dom =
        runChromium({u"--dump-dom"_s, QUrl::fromLocalFile(path(u"typed.html"_s)).toString()});
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(dom.toUtf8());
    dump.close();
    const QString read = readWithHtml5lib(path(u"dump.html"_s));
    // Sorted by Year (the fourth column): 1995, 1999, 2003; only Öztürk's shown.
    EXPECT_TRUE(read.contains(u"\"count\": \"1 of 3 DVDs\""_s)) << read.toStdString();
    // Read from the raw dump, where the script title's angle brackets are serialized as escaped
    // text.
    EXPECT_TRUE(dom.contains(u"<p id=\"sorted\">Heat|&lt;script&gt;alert(1)&lt;/script&gt;|"
                             u"Öztürk's Journey</p>"_s))
        << dom.toStdString();
    EXPECT_TRUE(read.contains(u"\"cells\": [\"Öztürk's Journey\", \"<b>Ayşe</b>\", \"\", "
                              u"\"2003\", \"\", \"\", \"B2\", \"\"], \"hidden\": false"_s))
        << read.toStdString();
    // Heat, which holds neither word, stays in the table with a hidden attribute rather than being
    // removed.
    EXPECT_TRUE(read.contains(u"\"Heat\", \"Al Pacino\", \"\", \"1995\", \"\", \"\", \"A1\", "
                              u"\"On loan\"], \"hidden\": true"_s))
        << read.toStdString();
}
