// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// Wraps the given xs:element table declarations in the fixed data-set prologue: the XML
// declaration, a NewDataSet root and an inline schema whose data-set element lists the tables in
// an unbounded choice. The root is left open, so callers append their rows and "</NewDataSet>"
// themselves.
QByteArray schemaFor(const QByteArray& tables) {
    return "<?xml version=\"1.0\" standalone=\"yes\"?>\n<NewDataSet>\n"
           "  <xs:schema id=\"NewDataSet\" xmlns=\"\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\n"
           "    <xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\" "
           "msdata:UseCurrentLocale=\"true\">\n"
           "      <xs:complexType>\n"
           "        <xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">\n" +
           tables +
           "        </xs:choice>\n      </xs:complexType>\n    </xs:element>\n  </xs:schema>\n";
}

// A document with one table T of the given columns, followed by `rows` and the closing tag.
QByteArray documentWithRows(const QList<QByteArray>& columns, const QByteArray& rows) {
    // Every column is declared as an optional xs:string, the same shape the writer uses. For
    // example, columns {"A", "B"} give the sequence A then B.
    QByteArray table = "<xs:element name=\"T\"><xs:complexType><xs:sequence>";
    for (const QByteArray& c : columns)
        table += "<xs:element name=\"" + c + "\" type=\"xs:string\" minOccurs=\"0\" />";
    table += "</xs:sequence></xs:complexType></xs:element>\n";
    // Rows go after the schema and before the root closes, which is where the reader looks for
    // them.
    return schemaFor(table) + rows + "</NewDataSet>";
}

// Builds one table T with column V and one row per value, in order. A nullopt value leaves the
// cell unset, while an empty string sets it to empty. The round-trip tests depend on these two
// cases staying distinct.
DataSet singleColumnSet(const QList<std::optional<QString>>& values) {
    DataSet set;
    DataTable& table = set.addTable(u"T"_s);
    table.addColumn(u"V"_s);
    for (const auto& value : values) {
        DataRow row = table.newRow();
        row.setValue(0, value);
        table.appendRow(row);
    }
    return set;
}

} // namespace

// The whole form, checked by hand against files the component writes.
TEST(DataSetXml, WritesTheComponentsFormExactly) {
    // The catalog is used only for its name and the definition of its Rating table.
    DataSet catalog = newCatalog();
    // Keep the document short: two tables are enough to show the form.
    DataSet small(catalog.name());
    DataTable rating = catalog.table(u"Rating");
    DataRow row = rating.newRow();
    // The '&' checks that text is escaped to &amp; in the output.
    row.setText(0, u"Heat & Dust");
    // Column 2 is set to empty and column 1 (Review) is never set. In the expected output the
    // empty cell is a self-closing element, while Review is left out entirely.
    row.setText(2, u"");
    rating.appendRow(row);
    small.addTable(rating);
    // This table has one row with no cells, which must write as a single empty element.
    DataTable loans(u"Loaned to"_s);
    loans.addColumn(u"Loaned Date"_s);
    loans.appendRow(loans.newRow());
    small.addTable(loans);

    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<Catalog_x0020_of_x0020_Books>\n"
        "  <xs:schema id=\"Catalog_x0020_of_x0020_Books\" xmlns=\"\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\n"
        "    <xs:element name=\"Catalog_x0020_of_x0020_Books\" msdata:IsDataSet=\"true\" "
        "msdata:UseCurrentLocale=\"true\">\n"
        "      <xs:complexType>\n"
        "        <xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">\n"
        "          <xs:element name=\"Rating\">\n"
        "            <xs:complexType>\n"
        "              <xs:sequence>\n"
        "                <xs:element name=\"DVD\" type=\"xs:string\" minOccurs=\"0\" />\n"
        "                <xs:element name=\"Review\" type=\"xs:string\" minOccurs=\"0\" />\n"
        "                <xs:element name=\"DVD_x0020_Rating\" type=\"xs:string\" minOccurs=\"0\" "
        "/>\n"
        "              </xs:sequence>\n"
        "            </xs:complexType>\n"
        "          </xs:element>\n"
        "          <xs:element name=\"Loaned_x0020_to\">\n"
        "            <xs:complexType>\n"
        "              <xs:sequence>\n"
        "                <xs:element name=\"Loaned_x0020_Date\" type=\"xs:string\" minOccurs=\"0\" "
        "/>\n"
        "              </xs:sequence>\n"
        "            </xs:complexType>\n"
        "          </xs:element>\n"
        "        </xs:choice>\n"
        "      </xs:complexType>\n"
        "    </xs:element>\n"
        "  </xs:schema>\n"
        "  <Rating>\n"
        "    <DVD>Heat &amp; Dust</DVD>\n"
        "    <DVD_x0020_Rating />\n"
        "  </Rating>\n"
        "  <Loaned_x0020_to />\n"
        "</Catalog_x0020_of_x0020_Books>";
    // Comparing as std::string makes gtest print both texts when they differ.
    EXPECT_EQ(dataSetXmlBytes(small).toStdString(), expected.toStdString());
}

// Keys a file declared go in the data set's element after its type, as the component writes
// them: names encoded as the schema's, the component's attributes in their order.
TEST(DataSetXml, WritesKeysInTheDataSetsElement) {
    DataSet set(u"S"_s);
    DataTable& table = set.addTable(u"Loaned to"_s);
    table.addColumn(u"Name"_s);
    table.addColumn(u"Loaned Date"_s);
    using Kind = DataConstraint::Kind;
    // The key has two fields and extra attributes, which must come out with the msdata: prefix in
    // the order given here. The keyref points to the key by its name.
    set.setConstraints({
        {Kind::Key,
         u"Constraint1"_s,
         u"Loaned to"_s,
         {u"Name"_s, u"Loaned Date"_s},
         {},
         {{u"ConstraintName"_s, u"Name & date"_s}, {u"PrimaryKey"_s, u"true"_s}}},
        {Kind::KeyRef, u"FK"_s, u"Loaned to"_s, {u"Name"_s}, u"Constraint1"_s, {}},
    });
    // Only the schema's tail is checked. The keys must sit after the data set's complexType and
    // before its element closes.
    const QByteArray bytes = dataSetXmlBytes(set);
    const QByteArray keys =
        "      </xs:complexType>\n"
        "      <xs:key name=\"Constraint1\" msdata:ConstraintName=\"Name &amp; date\" "
        "msdata:PrimaryKey=\"true\">\n"
        "        <xs:selector xpath=\".//Loaned_x0020_to\" />\n"
        "        <xs:field xpath=\"Name\" />\n"
        "        <xs:field xpath=\"Loaned_x0020_Date\" />\n"
        "      </xs:key>\n"
        "      <xs:keyref name=\"FK\" refer=\"Constraint1\">\n"
        "        <xs:selector xpath=\".//Loaned_x0020_to\" />\n"
        "        <xs:field xpath=\"Name\" />\n"
        "      </xs:keyref>\n"
        "    </xs:element>\n"
        "  </xs:schema>";
    EXPECT_TRUE(bytes.contains(keys)) << bytes.toStdString();
}

TEST(DataSetXml, TrickyValuesSurviveWriteAndRead) {
    // The values cover what XML readers tend to change or reject. These include null versus empty,
    // white space alone, a CR alone and within CRLF, control characters, NUL, noncharacters,
    // markup and "]]>", characters outside the BMP, a leading BOM, characters from the last plane,
    // and one very long text.
    const QList<std::optional<QString>> values = {
        std::nullopt,
        u""_s,
        u" "_s,
        u"  \t \n "_s,
        u" lead and trail "_s,
        u"line one\r\nline two"_s,
        u"cr\ronly"_s,
        u"\r"_s,
        u"a\u0001b\u001Fc"_s,
        QString(QChar(0)),
        u"\uFFFE\uFFFF"_s,
        u"&<>\"' ]]> &amp;"_s,
        u"é’ \U0001F600"_s,
        u"\uFEFFleading byte-order mark"_s,
        u"marker \U0010FFFD and payload \U0010FF05 \U0010FF20"_s,
        QString(100000, u'x'),
    };
    const DataSet written = singleColumnSet(values);
    const DataSet read = parseDataSetXml(dataSetXmlBytes(written), u"memory"_s);
    // ASSERT rather than EXPECT, so the loop below never indexes past the rows that were read.
    ASSERT_EQ(read.table(0).rowCount(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(read.table(0).row(i).value(0), values[i]) << "row " << i;
    // Comparing the whole set also covers table and column names, not just the cell values.
    EXPECT_EQ(read, written);
}

TEST(DataSetXml, ALoneSurrogateIsWrittenAsTheReplacementCharacter) {
    // 0xD800 is a lone high surrogate, which cannot be encoded. It must read back as U+FFFD, with
    // the 'x' after it kept.
    const DataSet set = singleColumnSet({QString(QChar(0xD800)) + u"x"_s});
    const DataSet read = parseDataSetXml(dataSetXmlBytes(set), u"memory"_s);
    EXPECT_EQ(read.table(0).text(0, 0), u"\uFFFDx"_s);
}

TEST(DataSetXml, ReadsWhatTheComponentWritesInAllItsDialects) {
    // CRLF layout; raw CR LF kept inside a value; references the component writes for
    // control characters; CDATA; white space alone without and with the preserve mark.
    const QByteArray rows =
        "  <T>\r\n    <A>one\r\ntwo</A>\r\n    <B>x&#x1;y&#0;</B>\r\n  </T>\r\n"
        "  <T>\r\n    <B><![CDATA[<raw>\r\n]]></B>\r\n    <A>   </A>\r\n  </T>\r\n"
        "  <T><A xml:space=\"preserve\">  </A><Unknown>x</Unknown><B>b<!-- note "
        "-->c</B><B>2nd</B></T>\r\n"
        "  <T xml:space=\"preserve\"><A> </A></T>\r\n"
        "  <Other><A>ignored</A></Other>\r\n";
    QByteArray document = documentWithRows({"A", "B"}, rows);
    // documentWithRows uses bare LF, so each LF becomes CRLF. The rows already hold CRLF, which
    // turns into CR CR LF: "\r\n" becomes "\r\r\n". The next replace collapses that back to
    // "\r\n".
    document.replace("\n", "\r\n");
    document.replace("\r\r\n", "\r\n");
    const DataSet set = parseDataSetXml(document, u"dialects.xml"_s);
    const DataTable& t = set.table(u"T");
    // The <Other> element names no table in the schema, so only the four T rows count.
    ASSERT_EQ(t.rowCount(), 4);
    // The raw CRLF inside the value is kept. An XML reader following the standard would normalise
    // it to LF.
    EXPECT_EQ(t.text(0, 0), u"one\r\ntwo"_s);
    // The character references &#x1; and &#0; decode to U+0001 and NUL.
    EXPECT_EQ(t.text(0, 1), QString(u"x\u0001y"_s + QChar(0)));
    // CDATA content is kept literally, including the markup and the CRLF.
    EXPECT_EQ(t.text(1, 1), u"<raw>\r\n"_s);
    // A value of spaces alone, without the preserve mark, reads as a set but empty cell, not an
    // unset one.
    EXPECT_EQ(t.row(1).value(0), std::optional<QString>(u""_s));
    // With xml:space="preserve" on the cell itself, the spaces stay.
    EXPECT_EQ(t.text(2, 0), u"  "_s);
    EXPECT_EQ(t.text(2, 1), u"b"_s); // a comment ends the text; a cell given twice keeps its first
    EXPECT_EQ(t.text(3, 0), u" "_s); // the row's preserve mark holds for its cells
}

TEST(DataSetXml, ReadsOldSchemasGlobalTablesAndForeignEscapes) {
    // This is an older schema form. The table is a global element that the data set's choice
    // refers to with ref=, names use a lowercase hex escape, the locale is named through
    // msdata:Locale, and Second has no minOccurs.
    const QByteArray document =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<My_x0020_Set>\n"
        "  <xs:schema id=\"My_x0020_Set\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\n"
        "    <xs:element name=\"Global_x0020_T\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"Caf_x00e9_\" type=\"xs:string\" minOccurs=\"0\" />"
        "<xs:element name=\"Second\" type=\"xs:string\" />"
        "</xs:sequence></xs:complexType></xs:element>\n"
        "    <xs:element name=\"My_x0020_Set\" msdata:IsDataSet=\"true\" msdata:Locale=\"sq-AL\">\n"
        "      <xs:complexType><xs:choice maxOccurs=\"unbounded\">"
        "<xs:element ref=\"Global_x0020_T\" /></xs:choice></xs:complexType>\n"
        "    </xs:element>\n  </xs:schema>\n"
        "  <Global_x0020_T><Second>2</Second><Café>1</Café></Global_x0020_T>\n"
        // Rows must spell names as the encoding does: this cell belongs to no column.
        "  <Global_x0020_T><Caf_x00E9_>ignored</Caf_x00E9_></Global_x0020_T>\n"
        "</My_x0020_Set>";
    const DataSet set = parseDataSetXml(document, u"old.xml"_s);
    // The set's name is decoded from its _x0020_ escapes.
    EXPECT_EQ(set.name(), u"My Set"_s);
    EXPECT_EQ(set.locale(), std::optional<QString>(u"sq-AL"_s));
    const DataTable& t = set.table(u"Global T");
    // Column order follows the schema's sequence, even though the first row gives Second before
    // Café.
    EXPECT_EQ(t.columnNames(), (QStringList{u"Café"_s, u"Second"_s}));
    EXPECT_EQ(t.text(0, 0), u"1"_s);
    EXPECT_EQ(t.text(0, 1), u"2"_s);
    // The second row spells the name with uppercase hex. It therefore matches no encoded column
    // name, and the cell stays unset.
    EXPECT_FALSE(t.row(1).isSet(0));
    // The locale survives our own write too.
    EXPECT_TRUE(dataSetXmlBytes(set).contains("msdata:Locale=\"sq-AL\""));
}

TEST(DataSetXml, ReadingIntoTheCatalogKeepsOnlyItsTablesAndColumns) {
    const QByteArray rows = "<T><A>x</A></T>";
    QByteArray document =
        "<?xml version=\"1.0\"?>\n<Catalog_x0020_of_x0020_Books>"
        "<xs:schema id=\"x\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
        "<xs:element name=\"Catalog_x0020_of_x0020_Books\" msdata:IsDataSet=\"true\">"
        "<xs:complexType><xs:choice /></xs:complexType></xs:element></xs:schema>"
        "<Books><ID>7</ID><Extra>no</Extra><DVD>Film</DVD></Books>"
        "<Strangers><DVD>no</DVD></Strangers>"
        "<Loaned_x0020_to><Name>Ann</Name><Returned>Still Out</Returned></Loaned_x0020_to>"
        "</Catalog_x0020_of_x0020_Books>";
    // With newCatalog() as the template, the result keeps the template's tables and columns. The
    // file's own schema declares no tables here. Tables such as Strangers and T, and columns such
    // as Extra, are dropped.
    const DataSet catalog = parseDataSetXml(document, u"cat.dvd"_s, newCatalog());
    EXPECT_EQ(catalog.name(), u"Catalog of Books"_s);
    // The table count is that of the template, not of the file.
    ASSERT_EQ(catalog.tableCount(), 5);
    const DataTable& books = catalog.table(u"Books");
    ASSERT_EQ(books.rowCount(), 1);
    // All of the template's Books columns are present, although the row gave only three elements.
    EXPECT_EQ(books.columnCount(), 23);
    // The element named DVD fills the BookTitle column.
    EXPECT_EQ(books.text(0, BookTitle), u"Film"_s);
    EXPECT_EQ(books.text(0, BookId), u"7"_s);
    // Template columns that are missing from the row stay unset.
    EXPECT_FALSE(books.row(0).isSet(BookStar));
    EXPECT_EQ(catalog.table(u"Loaned to").text(0, LoanReturned), u"Still Out"_s);
}

// A row writes only the cells it has, in column order, whether it keeps one end per column
// or (column, end) pairs; a row without cells is an empty element.
TEST(DataSetXml, RowsWriteOnlyTheirCellsInColumnOrder) {
    DataSet set(u"S"_s);
    DataTable& table = set.addTable(u"T"_s);
    // 2000 columns make the rows wide. Cells set far apart test both ways a row may store its
    // cells.
    for (int c = 0; c < 2000; ++c)
        table.addColumn(u"C"_s + QString::number(c));
    // The rows are: one with no cells; one with a text, an empty text and a single space; and one
    // with cells set out of order at 1999, 7 and 1000.
    const QList<QList<std::pair<int, QString>>> rows = {
        {},
        {{0, u"a"_s}, {1, u""_s}, {2, u" "_s}},
        {{1999, u"last"_s}, {7, u"x"_s}, {1000, u"mid"_s}},
    };
    for (const auto& cells : rows) {
        DataRow row = table.newRow();
        for (const auto& [column, text] : cells)
            row.setText(column, text);
        table.appendRow(row);
    }
    const QByteArray bytes = dataSetXmlBytes(set);
    // 12 is the length of "</xs:schema>", so the body starts just after the schema.
    const QByteArray body = bytes.mid(bytes.indexOf("</xs:schema>") + 12);
    // An empty cell writes as a self-closing element. A single space gets xml:space="preserve" so
    // that it survives. Out-of-order cells come out in column order.
    EXPECT_EQ(body.toStdString(),
              "\n  <T />"
              "\n  <T>\n    <C0>a</C0>\n    <C1 />\n    <C2 xml:space=\"preserve\"> </C2>\n  </T>"
              "\n  <T>\n    <C7>x</C7>\n    <C1000>mid</C1000>\n    <C1999>last</C1999>\n  </T>"
              "\n</S>");
    // Reading back must give an equal set. This checks that unset versus empty and the cell
    // positions survive.
    EXPECT_EQ(parseDataSetXml(bytes, u"wide.xml"_s), set);
}

TEST(DataSetXml, ACatalogRoundTripsThroughAFile) {
    const CultureCollation collation(QLocale(u"en_US"_s));
    DataSet catalog = newCatalog();
    for (int i = 0; i < 20; ++i) {
        // Every column gets "v<i>", and then the title is overwritten. Because 7 and 20 share no
        // factor, (i*7)%20 yields 20 distinct titles that arrive out of order: 0, 7, 14, 1, and so
        // on.
        QStringList texts(BooksColumnCount, u"v"_s + QString::number(i));
        texts[BookTitle] = u"Title "_s + QString::number((i * 7) % 20);
        insertCatalogRow(catalog, CatalogTable::Books, texts, collation);
    }
    // The review holds a CRLF, which must survive the file.
    insertCatalogRow(catalog, CatalogTable::Rating, {u"Title 1"_s, u"Good\r\nfun"_s, u"5"_s},
                     collation);
    QTemporaryDir dir;
    // The space in the name checks that such paths work.
    const QString path = dir.filePath(u"my catalog.dvd"_s);
    writeDataSetXml(catalog, path);
    // Reading with the catalog template and without it must both give the same catalog back.
    EXPECT_EQ(readDataSetXml(path, newCatalog()), catalog);
    EXPECT_EQ(readDataSetXml(path), catalog);

    const DataSet empty = newCatalog();
    // Writing over the same path checks that an existing file is replaced. It also checks that a
    // catalog with no rows round trips.
    writeDataSetXml(empty, path);
    EXPECT_EQ(readDataSetXml(path, newCatalog()), empty);
}

TEST(DataSetXml, BadInputNamesTheFileAndWhatIsWrong) {
    const QByteArray good = dataSetXmlBytes(singleColumnSet({u"value"_s}));
    // Nested entities would expand multiplicatively. The reader refuses any entity declaration, so
    // this and the external entity both fail before anything expands.
    const QByteArray billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<d>&c;</d>";
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><d>&e;</d>";
    QByteArray randomBytes;
    // The bytes are made by a multiply and shift of the index, so they are the same on every run.
    for (int i = 0; i < 4096; ++i)
        randomBytes.append(char((unsigned(i) * 2654435761u) >> 13));
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    const QList<Case> cases = {
        {"empty", QByteArray(), "the file is empty"},
        {"not XML", "Title,Star\nHeat,Someone\n", "not a well-formed XML document"},
        {"random bytes", randomBytes, "not a well-formed XML document"},
        {"truncated", good.left(good.size() * 2 / 3), "ends too early"},
        {"only a declaration", "<?xml version=\"1.0\"?>", "ends too early"},
        {"no schema", "<NewDataSet><T><V>x</V></T></NewDataSet>", "inline schema is missing"},
        {"no data set in schema",
         "<D><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/></D>",
         "does not describe a data set"},
        {"entity expansion", billionLaughs, "declares entities"},
        {"external entity", external, "declares entities"},
        {"mismatched tags", QByteArray(good).replace("</V>", "</W>"), "line "},
    };
    for (const Case& c : cases) {
        try {
            // Each case must throw FileFormatError. Its message must contain the quoted path and
            // the case's phrase.
            parseDataSetXml(c.bytes, u"/home/u/bad file.dvd"_s);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileFormatError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"/home/u/bad file.dvd\""), std::string::npos)
                << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
    // A file that does not exist also fails as FileFormatError.
    EXPECT_THROW(readDataSetXml(u"/nonexistent/catalog.dvd"_s), FileFormatError);
}

TEST(DataSetXml, AFailedWriteLeavesThePreviousFileAsItWas) {
    QTemporaryDir dir;
    // Writing into a folder that does not exist must fail rather than create the folder.
    EXPECT_THROW(writeDataSetXml(newCatalog(), dir.filePath(u"missing/dir/c.dvd"_s)),
                 FileFormatError);
    // A folder where the file should be cannot be replaced.
    QDir(dir.path()).mkdir(u"taken.dvd"_s);
    try {
        // The path is taken by a folder. The write must fail with a message naming the file.
        writeDataSetXml(newCatalog(), dir.filePath(u"taken.dvd"_s));
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("taken.dvd"), std::string::npos);
    }
    // The folder must still be there, not replaced.
    EXPECT_TRUE(QFileInfo(dir.filePath(u"taken.dvd"_s)).isDir());
    // No regular file is left in the temporary folder, not even a half-written one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0); // no temporary left behind
}

// Files the platform component wrote, ours and real ones from elsewhere, each with the listing
// it must read as beside it.
TEST(DataSetXml, ReadsReferenceFilesAsThePlatformComponentDoes) {
    // The fixture folders come from build-time macros. Each *.xml file there has a matching .dump
    // listing.
    for (const char* folder :
         {REELKEEPER_FIXTURES "/dataset", REELKEEPER_SHARED_FIXTURES "/dataset-xml"}) {
        const QDir fixtures(QString::fromUtf8(folder));
        const QStringList files = fixtures.entryList({u"*.xml"_s}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            // chopped(4) removes ".xml", so "x.xml" pairs with "x.dump".
            QFile expected(fixtures.filePath(name.chopped(4) + u".dump"_s));
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
            try {
                // No template is given, so the file's own schema decides the tables and columns.
                const DataSet set = readDataSetXml(fixtures.filePath(name));
                EXPECT_EQ(dumpDataSet(set).toStdString(),
                          QString::fromUtf8(expected.readAll()).toStdString());
                // What we write of it, keys and all, reads back the same.
                EXPECT_EQ(parseDataSetXml(dataSetXmlBytes(set), name), set);
            } catch (const FileFormatError& error) {
                // The error is recorded as a failure and the loop goes on, so every fixture gets
                // checked.
                ADD_FAILURE() << error.what();
            }
        }
    }
}
