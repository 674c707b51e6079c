// SPDX-License-Identifier: GPL-3.0-or-later
// Reading data-set files as the platform's data-set component reads them: every file either
// reads to the same data or is refused with a message, never read differently.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QFile>
#include <QIODevice>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <memory>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// A source that hands over its bytes in pieces of changing size, the way a pipe or a slow
// disk may; the pieces end wherever `seed` says.
class ChoppyDevice : public QIODevice {
public:
    ChoppyDevice(QByteArray bytes, quint32 seed) : m_bytes(std::move(bytes)), m_state(seed) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_at + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_at == m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        m_state = m_state * 1664525u + 1013904223u;
        const qint64 piece =
            std::min<qint64>({maxSize, 1 + (m_state >> 8) % 70000, m_bytes.size() - m_at});
        std::memcpy(data, m_bytes.constData() + m_at, std::size_t(piece));
        m_at += piece;
        return piece;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    quint32 m_state;
};

// About 6 MB in UTF-16: long runs of characters beyond the BMP (four bytes in UTF-8 as in
// UTF-16), broken now and then by a little ASCII.
DataSet fourByteRuns() {
    DataSet set(u"Runs"_s);
    DataTable& table = set.addTable(u"T"_s);
    table.addColumn(u"V"_s);
    table.addColumn(u"W"_s);
    char32_t next = 0x1F300;
    for (int r = 0; r < 24; ++r) {
        QString text;
        for (int i = 0; i < 64000; ++i) {
            if (i % 9973 == 0)
                text += u"ascii "_s;
            text += QChar::fromUcs4(next);
            next = next >= 0x10FE00 ? 0x10000 : next + 0x1F3;
        }
        DataRow row = table.newRow();
        row.setText(0, text);
        row.setText(1, QString::number(r));
        table.appendRow(row);
    }
    return set;
}

// A data set "S" of a table T with columns A and B and a table U with column C; `rows`
// follow the schema.
QString document(const QString& rows, const QString& beforeRoot = {}) {
    return u"<?xml version=\"1.0\" standalone=\"yes\"?>\n"_s + beforeRoot +
           u"<S>\n  <xs:schema id=\"S\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\n"
           "    <xs:element name=\"S\" msdata:IsDataSet=\"true\" msdata:UseCurrentLocale=\"true\">"
           "<xs:complexType><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"
           "<xs:element name=\"T\"><xs:complexType><xs:sequence>"
           "<xs:element name=\"A\" type=\"xs:string\" minOccurs=\"0\" />"
           "<xs:element name=\"B\" type=\"xs:string\" minOccurs=\"0\" />"
           "</xs:sequence></xs:complexType></xs:element>"
           "<xs:element name=\"U\"><xs:complexType><xs:sequence>"
           "<xs:element name=\"C\" type=\"xs:string\" minOccurs=\"0\" />"
           "</xs:sequence></xs:complexType></xs:element>"
           "</xs:choice></xs:complexType></xs:element>\n  </xs:schema>\n"_s +
           rows + u"\n</S>"_s;
}

std::string refusal(const QByteArray& bytes) {
    try {
        parseDataSetXml(bytes, u"bad.xml"_s);
    } catch (const FileFormatError& error) {
        return error.what();
    }
    return "(read)";
}

// Each table's rows, one line each: "T: a|b" with "-" for an unset cell.
std::string listing(const DataSet& set) {
    QString text;
    for (const DataTable& table : set.tables()) {
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            QStringList cells;
            for (qsizetype c = 0; c < table.columnCount(); ++c)
                cells.append(table.row(r).isSet(c) ? table.text(r, c) : u"-"_s);
            text += table.name() + u": "_s + cells.join(u'|') + u'\n';
        }
    }
    return text.toStdString();
}

} // namespace

// A long UTF-16 file of four-byte characters reads as its UTF-8 twin does, whether the file
// or a source that hands over pieces of any size at any offset is read.
TEST(DataSetXmlReading, LongRunsOfFourByteCharactersReadWhereverTheReadsAreCut) {
    const DataSet expected = fourByteRuns();
    const QString text = QString::fromUtf8(dataSetXmlBytes(expected));
    struct Form {
        const char* encoding;
        QByteArray bytes;
    };
    const Form forms[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-16LE", QStringEncoder("UTF-16LE", QStringEncoder::Flag::WriteBom).encode(text)},
        {"UTF-16BE", QStringEncoder("UTF-16BE", QStringEncoder::Flag::WriteBom).encode(text)},
    };
    for (const Form& form : forms) {
        for (const quint32 seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(form.encoding) + " seed " + std::to_string(seed));
            const DataSet read =
                readDataSetXml(std::make_unique<ChoppyDevice>(form.bytes, seed), u"runs.xml"_s);
            EXPECT_TRUE(read == expected);
        }
    }
    EXPECT_GT(forms[1].bytes.size(), 6'000'000);
}

// Every refusal is one line that names the file, the place and the fault in plain words.
TEST(DataSetXmlReading, RefusalsAreOnePlainLineWithThePlace) {
    const QString loneHigh = document(u"<T><A>x"_s + QChar(0xD83D) + u"y</A></T>"_s);
    const QString loneLow = document(u"<T><A>\nxy"_s + QChar(0xDE00) + u"</A></T>"_s);
    // Bytes of a single-byte encoding in a file that names none: not UTF-8.
    QByteArray latin1 = document(u"<T><A>caf\u00e9</A></T>"_s).toLatin1();
    struct Case {
        const char* what;
        QByteArray bytes;
        std::string message;
    };
    const Case cases[] = {
        {"lone high surrogate, UTF-16LE",
         QStringEncoder("UTF-16LE", QStringEncoder::Flag::WriteBom).encode(loneHigh),
         "Cannot read \"bad.xml\": it holds U+D83D, a lone surrogate, which is not a character "
         "(line 6, column 8)."},
        {"lone low surrogate, UTF-16BE", QStringEncoder("UTF-16BE").encode(loneLow),
         "Cannot read \"bad.xml\": it holds U+DE00, a lone surrogate, which is not a character "
         "(line 7, column 3)."},
        {"surrogate reference", document(u"<T><A>&#xD800;</A></T>"_s).toUtf8(),
         "Cannot read \"bad.xml\": it is not a well-formed XML document (line 6, column 15): it "
         "refers to U+D800, a lone surrogate, which is not a character."},
        {"not UTF-8", latin1,
         "Cannot read \"bad.xml\": it is not a well-formed XML document (line 6, column 10): it "
         "holds bytes that are not UTF-8 text, and names no other encoding."},
        {"end tag", document(u"<T><A>x</B></T>"_s).toUtf8(),
         "Cannot read \"bad.xml\": it is not a well-formed XML document (line 6, column 12): the "
         "end tag </B> does not close <A> of line 6."},
        {"odd UTF-16", QByteArray(QStringEncoder("UTF-16LE").encode(document({}))) + "<",
         "Cannot read \"bad.xml\": it ends in the middle of a UTF-16 character."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.what;
}

// Nothing but comments, instructions and white space may follow the document element: not
// text, and not the zero padding a damaged disk or copy leaves, which the parser would take
// for the end of the file.
TEST(DataSetXmlReading, WhatFollowsTheDocumentElementIsRefusedWithItsPlace) {
    const QByteArray file = document(u"<T><A>a</A></T>"_s).toUtf8(); // ends on line 7
    struct Case {
        const char* what;
        QByteArray after;
        std::string message; // "" for a file that reads
    };
    const Case cases[] = {
        {"zero padding", QByteArray(4096, '\0'),
         "Cannot read \"bad.xml\": a NUL character follows the end of its document element "
         "(line 7, column 5)."},
        {"NUL then text", QByteArray("\r\n\0junk<x>", 11),
         "Cannot read \"bad.xml\": a NUL character follows the end of its document element "
         "(line 8, column 1)."},
        {"text", "\njunk",
         "Cannot read \"bad.xml\": it is not a well-formed XML document (line 8, column 1): "
         "something follows the end of its document element."},
        {"comment, instruction, white space", "\r\n<!-- c --><?pi x?>\n \t", ""},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(file + c.after);
        EXPECT_EQ(message, c.message.empty() ? "(read)" : c.message) << c.what;
    }
    // The same in UTF-16, where the padding is of whole characters.
    const QByteArray wide = QStringEncoder("UTF-16LE", QStringEncoder::Flag::WriteBom)
                                .encode(QString::fromUtf8(file) + QString(64, QChar(0)));
    EXPECT_NE(refusal(wide).find("a NUL character follows"), std::string::npos) << refusal(wide);
}

// Declarations, comments and processing instructions hide no quote from what follows them: a
// raw CR and a control character further on read as they stand, whatever came before.
TEST(DataSetXmlReading, DeclarationsCommentsAndInstructionsChangeNothingAfterThem) {
    const QString prologs[] = {
        u"<!DOCTYPE S [ <!-- Bob's catalog --> ]>\n"_s,
        u"<!DOCTYPE S [ <?note it's mine ?> ]>\n"_s,
        u"<!DOCTYPE S [ <!ELEMENT S ANY> <!ATTLIST A x CDATA \"it's > here\"> ]>\n"_s,
        u"<!DOCTYPE S SYSTEM \"bob's.dtd\" [ <!-- \" --> ]>\n"_s,
        u"<?note it's mine ?>\n<!-- \"quoted' -->\n"_s,
    };
    for (const QString& prolog : prologs) {
        const QByteArray bytes =
            document(u"<T><A>line1\r\nline2</A><B>&#x1;</B><!-- it's --><?note \" ?></T>"_s, prolog)
                .toUtf8();
        try {
            const DataSet set = parseDataSetXml(bytes, u"prolog.xml"_s);
            ASSERT_EQ(set.table(0).rowCount(), 1) << prolog.toStdString();
            EXPECT_EQ(set.table(0).text(0, 0), u"line1\r\nline2"_s) << prolog.toStdString();
            EXPECT_EQ(set.table(0).text(0, 1), u"\x01"_s) << prolog.toStdString();
        } catch (const FileFormatError& error) {
            ADD_FAILURE() << prolog.toStdString() << ": " << error.what();
        }
    }
}

// White space, CDATA and content nested in cells and rows read as the component reads them.
TEST(DataSetXmlReading, NestedContentWhiteSpaceAndCdataReadAsTheComponentReadsThem) {
    struct Case {
        QString rows;
        std::string listing;
    };
    const Case cases[] = {
        // Taken from the platform's data-set component reading these files.
        {u"<T>\r\n    <A>\r\n    </A>\r\n  </T>"_s, "T: |-\n"},
        {u"<T><A> <![CDATA[x]]></A></T>"_s, "T: x|-\n"},
        {u"<T><A> <![CDATA[]]> </A></T>"_s, "T: |-\n"},
        {u"<T><A>ab<!-- c -->cd</A></T>"_s, "T: ab|-\n"},
        {u"<T><A><n>inner</n>tail</A></T>"_s, "T: inner|-\n"},
        {u"<T><A>Costar 725<B>Case 3</B></A><B>Case 5</B></T>"_s, "T: Costar 725|Case 3\n"},
        {u"<T><A>a</A><U><C>c</C></U><B>b</B></T>"_s, "T: a|b\nU: c\n"},
        {u"<T><A>line1\r\nline2</A></T>"_s, "T: line1\r\nline2|-\n"},
        // What follows from the same reading: white space alone is no text unless xml:space
        // keeps it; a cell's text is its first run of text and CDATA that is not empty.
        {u"<T><A>\r</A><B/></T>"_s, "T: |\n"},
        {u"<T><A>  <!-- c -->\t<?pi?>\n</A></T>"_s, "T: |-\n"},
        {u"<T><A><!-- c -->ab</A></T>"_s, "T: ab|-\n"},
        {u"<T><A>a <![CDATA[x]]> b<![CDATA[]]>  </A></T>"_s, "T: a x b|-\n"},
        {u"<T><A><![CDATA[]]><!-- c -->x</A></T>"_s, "T: x|-\n"},
        {u"<T><A>x<n>inner</n>tail</A></T>"_s, "T: x|-\n"},
        {u"<T><A><![CDATA[c\rd]]></A></T>"_s, "T: c\rd|-\n"},
        {u"<T><A>&#xA0;</A><B>&#x1;</B></T>"_s, "T: \u00A0|\x01\n"},
        {u"<T><A xml:space=\"preserve\"> <![CDATA[x]]></A></T>"_s, "T:  x|-\n"},
        {u"<T xml:space=\"preserve\"><A> </A><B xml:space=\"default\"> </B></T>"_s, "T:  |\n"},
        {u"<T><X><Y/></X><A>a</A></T><Other>x</Other>"_s, "T: a|-\n"},
        {u"<T><A><B>b</B>tail</A></T>"_s, "T: tail|b\n"},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(listing(parseDataSetXml(document(c.rows).toUtf8(), u"nested.xml"_s)),
                      c.listing)
                << c.rows.toStdString();
        } catch (const FileFormatError& error) {
            ADD_FAILURE() << c.rows.toStdString() << ": " << error.what();
        }
    }
    // An internal document type's attribute default is not applied.
    const QString doctype =
        u"<!DOCTYPE S [<!ATTLIST A xml:space (default|preserve) \"preserve\">]>\n"_s;
    EXPECT_EQ(
        listing(parseDataSetXml(document(u"<T><A>  </A></T>"_s, doctype).toUtf8(), u"dtd.xml"_s)),
        "T: |-\n");
}

// A cell marked xsi:nil holds no value: it reads as unset, as if it were not there, and is
// written so; with text it keeps the text, as does a cell marked not nil.
TEST(DataSetXmlReading, CellsMarkedNilReadAsUnset) {
    const QString xsi = u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""_s;
    struct Case {
        QString rows;
        std::string listing; // "" for a file refused
    };
    const Case cases[] = {
        {u"<T><A xsi:nil=\"true\"/><B>b</B></T>"_s, "T: -|b\n"},
        {u"<T><A xsi:nil=\"true\"></A><B xsi:nil=\" 1 \">\r\n  </B></T>"_s, "T: -|-\n"},
        {u"<T><A xsi:nil=\"false\"/><B xsi:nil=\"0\"></B></T>"_s, "T: |\n"},
        {u"<T><A xsi:nil=\"true\">x</A><B xsi:nil=\"false\">y</B></T>"_s, "T: x|y\n"},
        {u"<T><A xml:space=\"preserve\" xsi:nil=\"true\"><n/></A></T>"_s, "T: -|-\n"},
        {u"<T><A>a</A><A xsi:nil=\"true\"/></T><T><A xsi:nil=\"true\"/></T><T><A>c</A></T>"_s,
         "T: a|-\nT: -|-\nT: c|-\n"},
        {u"<T><A xsi:nil=\"true\"/><A>again</A></T>"_s, ""},
        {u"<T><A xsi:nil=\"yes\"/></T>"_s, ""},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = document(c.rows).replace(u"<S>"_s, u"<S"_s + xsi + u'>').toUtf8();
        if (c.listing.empty()) {
            EXPECT_NE(refusal(bytes).find("nil"), std::string::npos) << c.rows.toStdString() << "\n"
                                                                     << refusal(bytes);
            continue;
        }
        try {
            const DataSet set = parseDataSetXml(bytes, u"nil.xml"_s);
            EXPECT_EQ(listing(set), c.listing) << c.rows.toStdString();
            EXPECT_EQ(listing(parseDataSetXml(dataSetXmlBytes(set), u"saved.xml"_s)), c.listing)
                << c.rows.toStdString();
        } catch (const FileFormatError& error) {
            ADD_FAILURE() << c.rows.toStdString() << ": " << error.what();
        }
    }
}

// Where the component's reading would need the file read twice, or is not certain, the file
// is refused with what and where.
TEST(DataSetXmlReading, NestingWhoseReadingIsUncertainIsRefused) {
    struct Case {
        QString rows;
        const char* message;
    };
    const Case cases[] = {
        {u"<T><A>x</A><T><A>y</A></T></T>"_s, "a row of \"T\" holds a row of the same table"},
        {u"<T><A>x<U><C>c</C></U></A></T>"_s, "the cell \"A\" holds a row of \"U\""},
        {u"<T><A><A>in</A></A></T>"_s, "the cell \"A\" holds a cell of its own name"},
        {u"<T><B>b</B><A><B>again</B></A></T>"_s,
         "the cell \"A\" holds a second cell \"B\" of its row"},
        {u"<T><X><A>x</A></X></T>"_s,
         "the element \"X\", which means nothing here, holds an element \"A\" named like a cell"},
        {u"<T><A>1</A><A><B>2</B></A></T>"_s,
         "the element \"A\", which means nothing here, holds an element \"B\" named like a cell"},
        {u"<Other><T><A>x</A></T></Other>"_s,
         "the element \"Other\", which means nothing here, holds an element \"T\" named like a "
         "row"},
        {u"<T><A>&#x20;</A></T>"_s, "the cell \"A\" holds only white space, some of it written as "
                                    "character references"},
        {u"<T><A> &#9;\n</A></T>"_s, "holds only white space"},
        {u"<T><A xml:space=\"keep\">x</A></T>"_s, "xml:space is \"keep\""},
        {u"<p:T xmlns:p=\"urn:p\"><A>x</A></p:T>"_s, "the element \"T\" is in the namespace"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(document(c.rows).toUtf8());
        EXPECT_NE(message.find(c.message), std::string::npos) << c.rows.toStdString() << "\n"
                                                              << message;
        EXPECT_NE(message.find("(line "), std::string::npos) << message;
    }
}

namespace {

// A data set "S" whose element holds `inside` (its type and keys); `rows` follow the schema.
QByteArray setDocument(const QString& inside, const QString& rows) {
    return (u"<?xml version=\"1.0\" standalone=\"yes\"?>\n<S>\n  <xs:schema id=\"S\" xmlns=\"\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" "
            "xmlns:msprop=\"urn:schemas-microsoft-com:xml-msprop\">\n"
            "    <xs:element name=\"S\" msdata:IsDataSet=\"true\">"_s +
            inside + u"</xs:element>\n  </xs:schema>\n"_s + rows + u"\n</S>"_s)
        .toUtf8();
}

// A table's declaration: its name and the content of its sequence.
QString table(const QString& name, const QString& columns) {
    return u"<xs:element name=\""_s + name + u"\"><xs:complexType><xs:sequence>"_s + columns +
           u"</xs:sequence></xs:complexType></xs:element>"_s;
}

QString column(const QString& name, const QString& more = {}) {
    return u"<xs:element name=\""_s + name + u"\" type=\"xs:string\" minOccurs=\"0\""_s + more +
           u" />"_s;
}

// The tables of the data set's choice, then its keys.
QString tablesAndKeys(const QString& tables, const QString& keys = {}) {
    return u"<xs:complexType><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"_s + tables +
           u"</xs:choice></xs:complexType>"_s + keys;
}

// "T(A,B); unique K T(A) PrimaryKey=true; keyref F U(C)->K"
std::string tablesAndKeysOf(const DataSet& set) {
    QStringList parts;
    for (const DataTable& t : set.tables())
        parts += t.name() + u'(' + t.columnNames().join(u',') + u')';
    for (const DataConstraint& key : set.constraints()) {
        QString text = key.kind == DataConstraint::Kind::KeyRef ? u"keyref "_s
                       : key.kind == DataConstraint::Kind::Key  ? u"key "_s
                                                                : u"unique "_s;
        text += key.name + u' ' + key.table + u'(' + key.columns.join(u',') + u')';
        if (!key.refer.isEmpty())
            text += u"->"_s + key.refer;
        for (const auto& [option, value] : key.options)
            text += u' ' + option + u'=' + value;
        parts += text;
    }
    return parts.join(u"; "_s).toStdString();
}

} // namespace

// Keys, typed columns, the component's column attributes and groups inside groups read as the
// component reads them: the tables and columns in order, the keys kept, the cells as the file
// has them; a set written again declares the same keys.
TEST(DataSetXmlReading, SchemasReadAsTheComponentReadsThem) {
    const QString pair = table(u"T"_s, column(u"A"_s) + column(u"B"_s)) +
                         table(u"U"_s, column(u"C"_s) + column(u"E"_s));
    struct Case {
        const char* what;
        QString inside;
        QString rows;
        std::string tablesAndKeys;
        std::string listing;
    };
    const Case cases[] = {
        {"typed columns, column attributes, groups inside the sequence",
         tablesAndKeys(table(
             u"T"_s,
             u"<xs:element name=\"A\" msdata:DataType=\"System.Guid, mscorlib\" type=\"xs:string\" "
             "minOccurs=\"0\" />"
             "<xs:sequence><xs:element name=\"B\" type=\"xs:int\" msdata:ReadOnly=\"true\" "
             "msdata:Caption=\"Bee\" msprop:Note=\"x\" />"
             "<xs:choice><xs:element name=\"C\" type=\"xs:dateTime\" msdata:DateTimeMode=\"Utc\" "
             "nillable=\"true\" minOccurs=\"0\" /></xs:choice></xs:sequence>"
             "<xs:element name=\"D\" msdata:Ordinal=\"3\" msdata:AutoIncrement=\"true\" "
             "msdata:AutoIncrementSeed=\"-1\" msdata:AutoIncrementStep=\"-1\">"
             "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:maxLength value=\"50\" />"
             "</xs:restriction></xs:simpleType></xs:element>"_s)),
         u"<T><A>x</A><B> 7 </B><D>-1</D></T><T><C>2019-01-04T03:00:52.73-05:00</C><D>-2</D></T>"_s,
         "T(A,B,C,D)", "T: x| 7 |-|-1\nT: -|-|2019-01-04T03:00:52.73-05:00|-2\n"},
        {"keys in the data set and in a table",
         u"<xs:complexType><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"_s + pair +
             u"</xs:choice></xs:complexType>"
             "<xs:unique name=\"Constraint1\" msdata:PrimaryKey=\"true\">"
             "<xs:selector xpath=\".//T\" /><xs:field xpath=\"A\" /><xs:field xpath=\"B\" />"
             "</xs:unique><xs:keyref name=\"FK\" refer=\"mstns:Constraint1\" "
             "msdata:ConstraintOnly=\"true\" msdata:DeleteRule=\"Cascade\">"
             "<xs:selector xpath=\".//mstns:U\" /><xs:field xpath=\"C\" />"
             "<xs:field xpath=\"mstns:E\" /></xs:keyref>"_s,
         u"<T><A>1</A></T><U><C>1</C></U>"_s,
         "T(A,B); U(C,E); unique Constraint1 T(A,B) PrimaryKey=true; keyref FK U(C,E)->Constraint1 "
         "ConstraintOnly=true DeleteRule=Cascade",
         "T: 1|-\nU: 1|-\n"},
        {"a key in a table's element",
         tablesAndKeys(u"<xs:element name=\"T\"><xs:complexType><xs:sequence>"_s + column(u"A"_s) +
                       u"</xs:sequence></xs:complexType><xs:key name=\"TKey\" "
                       "msdata:ConstraintName=\"T key\"><xs:selector xpath=\".//T\" />"
                       "<xs:field xpath=\"A\" /></xs:key></xs:element>"_s),
         u"<T><A>a</A></T>"_s, "T(A); key TKey T(A) ConstraintName=T key", "T: a\n"},
        {"the tables' choice inside a sequence",
         u"<xs:complexType><xs:sequence><xs:choice maxOccurs=\"unbounded\">"_s + pair +
             u"</xs:choice></xs:sequence></xs:complexType>"_s,
         u"<U><E>e</E></U>"_s, "T(A,B); U(C,E)", "U: -|e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const DataSet set = parseDataSetXml(setDocument(c.inside, c.rows), u"keys.xml"_s);
            EXPECT_EQ(tablesAndKeysOf(set), c.tablesAndKeys);
            EXPECT_EQ(listing(set), c.listing);
            EXPECT_EQ(parseDataSetXml(dataSetXmlBytes(set), u"saved.xml"_s), set);
        } catch (const FileFormatError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Keys and columns whose reading is not certain, or that would read otherwise here, refuse the
// file with what and where.
TEST(DataSetXmlReading, SchemasThatWouldReadOtherwiseAreRefused) {
    const QString pair = table(u"T"_s, column(u"A"_s) + column(u"B"_s)) +
                         table(u"U"_s, column(u"C"_s) + column(u"E"_s));
    const QString unique = u"<xs:unique name=\"K\"><xs:selector xpath=\".//T\" />"
                           "<xs:field xpath=\"A\" /></xs:unique>"_s;
    const auto keyref = [](const QString& attributes, const QString& selector) -> QString {
        return u"<xs:keyref name=\"F\" "_s + attributes + u"><xs:selector xpath=\""_s + selector +
               u"\" /><xs:field xpath=\"C\" /></xs:keyref>"_s;
    };
    const auto oneColumn = [](const QString& declaration) -> QString {
        return tablesAndKeys(table(u"T"_s, declaration));
    };
    struct Case {
        QString inside;
        QString rows;
        const char* message;
    };
    const Case cases[] = {
        {tablesAndKeys(pair, unique + keyref(u"refer=\"K\" msdata:IsNested=\"true\""_s, u".//U"_s)),
         {},
         "nests the rows of one table in another's by the key reference \"F\""},
        {tablesAndKeys(pair, keyref(u"refer=\"Nothing\""_s, u".//U"_s)),
         {},
         "gives the key reference \"F\" the undeclared key \"Nothing\""},
        {tablesAndKeys(pair, unique + keyref(u"refer=\"K\""_s, u".//V"_s)),
         {},
         "the selector \".//V\", which names no table of the data set"},
        {tablesAndKeys(pair, unique + keyref(u"refer=\"K\""_s, u"//T/U"_s)),
         {},
         "the selector \"//T/U\", which names no table"},
        {tablesAndKeys(pair, unique + keyref(u"refer=\"K\""_s, u".//T"_s)),
         {},
         "the field \"C\", which names no column of \"T\""},
        {tablesAndKeys(pair, unique + unique), {}, "declares the key \"K\" twice"},
        {tablesAndKeys(pair, u"<xs:unique name=\"K\"><xs:field xpath=\"A\" /></xs:unique>"_s),
         {},
         "without its table or its columns"},
        {oneColumn(column(u"A"_s) + column(u"B"_s, u" msdata:Ordinal=\"0\""_s)),
         {},
         "places the column \"B\" at msdata:Ordinal 0"},
        {oneColumn(column(u"A"_s, u" msdata:AutoIncrement=\"true\""_s)), u"<T><A>1</A></T><T />"_s,
         "row 2 of \"T\" has no cell \"A\", which the data-set "
         "component numbers itself"},
        {oneColumn(column(u"A"_s, u" msdata:AutoIncrement=\"yes\""_s)),
         {},
         "the msdata:AutoIncrement \"yes\", which is neither true nor false"},
        {oneColumn(u"<xs:element name=\"A\" type=\"xs:anyType\" />"_s),
         {},
         "the type \"xs:anyType\", which this program cannot read"},
        {oneColumn(u"<xs:element name=\"A\" />"_s), {}, "declares the column \"A\" without a type"},
        {oneColumn(u"<xs:element name=\"A\"><xs:simpleType><xs:restriction base=\"Mine\" />"
                   "</xs:simpleType></xs:element>"_s),
         {},
         "the type \"Mine\", which this program cannot read"},
        {oneColumn(u"<xs:element name=\"A\"><xs:simpleType><xs:restriction base=\"xs:string\">"
                   "<xs:whiteSpace value=\"collapse\" /></xs:restriction></xs:simpleType>"
                   "</xs:element>"_s),
         {},
         "holds <xs:whiteSpace> inside <xs:restriction>"},
        {u"<xs:complexType><xs:choice>"_s + table(u"T"_s, column(u"A"_s)) +
             u"</xs:choice><xs:sequence /></xs:complexType>"_s,
         {},
         "both a choice and a sequence"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(setDocument(c.inside, c.rows));
        EXPECT_NE(message.find(c.message), std::string::npos) << c.inside.toStdString() << "\n"
                                                              << message;
    }
}

// A key read from a file is written back in the data set's element as the component writes
// it.
TEST(DataSetXmlReading, KeysAreWrittenBackAsTheComponentWritesThem) {
    const QString path =
        QStringLiteral(REELKEEPER_SHARED_FIXTURES "/dataset-xml/msdn-gallery_Textos.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const qsizetype from = original.indexOf("\n      <xs:unique");
    const qsizetype to = original.indexOf("</xs:unique>\n    </xs:element>");
    ASSERT_TRUE(from > 0 && to > from);
    const QByteArray key = original.mid(from, to - from) + "</xs:unique>\n    </xs:element>";
    EXPECT_TRUE(dataSetXmlBytes(readDataSetXml(path)).contains(key)) << key.toStdString();
}

namespace {

QByteArray replacedOnce(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from.toStdString();
    return at < 0 ? bytes : bytes.replace(at, from.size(), to);
}

} // namespace

// A schema is understood whole or the file is refused, with what and where: never a table or
// a column left out because its declaration was not understood.
TEST(DataSetXmlReading, ADamagedSchemaIsRefusedNeverReadInPart) {
    DataSet catalog = newCatalog();
    DataTable& rating = catalog.table(u"Rating");
    DataRow row = rating.newRow();
    row.setText(0, u"Heat"_s);
    row.setText(1, u"Good"_s);
    rating.appendRow(row);
    const QByteArray good = dataSetXmlBytes(catalog);
    const QByteArray review = "<xs:element name=\"Review\" type=\"xs:string\" minOccurs=\"0\" />";
    struct Case {
        QByteArray from;
        QByteArray to;
        const char* message;
    };
    const Case cases[] = {
        {"name=\"Rating\"", "name=\"Rat>ng\"",
         "<xs:element> the name \"Rat>ng\", which is not a name"},
        {"name=\"Review\"", "namm=\"Review\"", "<xs:element> the attribute \"namm\""},
        {"name=\"Review\"", "", "declares a column of table \"Rating\" without a name"},
        {"type=\"xs:string\"", "type=\"xs:strinf\"",
         "the type \"xs:strinf\", which this program cannot read"},
        {"minOccurs=\"0\"", "minOccurs=\"o\"", "the minOccurs \"o\", which is not a count"},
        {"maxOccurs=\"unbounded\"", "maxOccurs=\"unbouneed\"", "which is not a count"},
        {review, "<xs:element name=\"Review\" type=\"xs:string\" maxOccurs=\"2\" />",
         "lets the column \"Review\" repeat"},
        {review, "<xs:element name=\"Review\" type=\"xs:string\" default=\"x\" />",
         "the attribute \"default\""},
        {review, "<xs:element name=\"Review\" type=\"xs:string\" msdata:Expression=\"DVD\" />",
         "the attribute \"msdata:Expression\""},
        {review, "<xs:element name=\"Review\"><xs:complexType /></xs:element>",
         "holds <xs:complexType> inside <xs:element>"},
        {review, review + "<xs:attribute name=\"Z\" type=\"xs:string\" />",
         "holds <xs:attribute> inside <xs:sequence>"},
        {review, review + "x", "holds text inside <xs:sequence>"},
        {"msdata:IsDataSet=\"true\"", "msdata:IsDataSet=\"trme\"", "neither true nor false"},
        {"</xs:complexType>\n    </xs:element>",
         "</xs:complexType><xs:unique name=\"K\"><xs:selector xpath=\".//Rating\" />"
         "<xs:field xpath=\"Stars\" /></xs:unique>\n    </xs:element>",
         "the field \"Stars\", which names no column of \"Rating\""},
        {review, "<xs:annotation><xs:appinfo>x</xs:appinfo></xs:annotation>" + review,
         "holds <xs:appinfo> in an annotation"},
        {"xmlns=\"\"", "targetNamespace=\"urn:x\"", "reads data sets in no namespace only"},
        {"id=\"Catalog_x0020_of_x0020_Books\"", "id=\"Catalog of Books\"", "not a name XML"},
        {"<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">",
         "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\"><xs:element name=\"Extra\" />",
         "declares the table \"Extra\" without its columns"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(replacedOnce(good, c.from, c.to));
        EXPECT_NE(message.find(c.message), std::string::npos) << c.to.toStdString() << "\n"
                                                              << message;
        EXPECT_NE(message.find("(line "), std::string::npos) << message;
    }

    // What changes no meaning still reads: documentation, attributes of other namespaces, and
    // the layout between declarations.
    QByteArray annotated = replacedOnce(good, review,
                                        "<xs:annotation><xs:documentation>Bob's <b>notes</b>"
                                        "</xs:documentation></xs:annotation>\r\n\t" +
                                            review);
    annotated = replacedOnce(annotated, "<xs:element name=\"Rating\">",
                             "<xs:element name=\"Rating\" xmlns:p=\"urn:p\" p:note=\"x\" "
                             "msdata:Locale=\"en-US\">");
    EXPECT_EQ(parseDataSetXml(annotated, u"annotated.xml"_s), catalog);
}
