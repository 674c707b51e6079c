// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are damaged, strange or made to hurt: each is refused with a message naming it,
// or read exactly, and none crashes, hangs or mangles its texts.

#include "catalog/dataset_xml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// A document of one table T with columns A, B, C; `declaration` goes first, `rows` after
// the schema.
QString document(const QString& declaration, const QString& rows, const QString& schemaInner = {}) {
    return declaration +
           u"<NewDataSet><xs:schema id=\"NewDataSet\" xmlns=\"\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
           "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType>"
           "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\"><xs:element name=\"T\">"
           "<xs:complexType><xs:sequence>"
           "<xs:element name=\"A\" type=\"xs:string\" minOccurs=\"0\" />"
           "<xs:element name=\"B\" type=\"xs:string\" minOccurs=\"0\" />"
           "<xs:element name=\"C\" type=\"xs:string\" minOccurs=\"0\" />"
           "</xs:sequence></xs:complexType></xs:element></xs:choice></xs:complexType>"
           "</xs:element>"_s +
           schemaInner + u"</xs:schema>"_s + rows + u"</NewDataSet>"_s;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

std::string messageOf(const QString& path) {
    try {
        readDataSetXml(path);
    } catch (const FileFormatError& error) {
        return error.what();
    }
    return "(no error)";
}

QStringList rowTexts(const DataSet& set, qsizetype row) {
    const DataTable& table = set.table(0);
    QStringList texts;
    for (qsizetype c = 0; c < table.columnCount(); ++c)
        texts.append(table.row(row).isSet(c) ? table.text(row, c) : u"(unset)"_s);
    return texts;
}

} // namespace

// A file's encoding changes nothing of what it holds: a raw CR and a control-character
// reference come back as they were, whether the file is UTF-8, UTF-16 or UTF-32, with or
// without a byte-order mark, or in a single-byte encoding its declaration names.
TEST(HostileFiles, EveryEncodingReadsTheSameTexts) {
    struct Case {
        const char* encoding; // for the encoder
        const char* declared; // in the declaration; nullptr: no declaration
        bool byteOrderMark;
        QString accented; // text beyond ASCII that the encoding can hold
    };
    const Case cases[] = {
        {"UTF-8", nullptr, false, u"é€\U0001F600"_s},
        {"UTF-8", "utf-8", true, u"é€\U0001F600"_s},
        {"UTF-16LE", "utf-16", true, u"é€\U0001F600"_s},
        {"UTF-16BE", "utf-16", true, u"é€\U0001F600"_s},
        {"UTF-16LE", "utf-16", false, u"é€\U0001F600"_s},
        {"UTF-16BE", nullptr, false, u"é€\U0001F600"_s},
        {"UTF-32LE", "utf-32", true, u"é€\U0001F600"_s},
        {"ISO-8859-1", "ISO-8859-1", false, u"éü"_s},
        {"windows-1252", "windows-1252", false, u"é€"_s},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + (c.byteOrderMark ? " with BOM" : ""));
        const QString declaration = c.declared ? u"<?xml version=\"1.0\" encoding=\""_s +
                                                     QLatin1StringView(c.declared) +
                                                     u"\" standalone=\"yes\"?>\r\n"_s
                                               : QString();
        const QString text =
            document(declaration, u"<T><A>a\rb</A><B>a&#x1;b&#xFFFE;</B><C>"_s + c.accented +
                                      u"&#x10FFFD;</C></T><T><C>x\r\ny</C></T>"_s);
        QStringEncoder encoder(c.encoding, c.byteOrderMark ? QStringEncoder::Flag::WriteBom
                                                           : QStringEncoder::Flag::Default);
        ASSERT_TRUE(encoder.isValid());
        const QByteArray bytes = encoder.encode(text);
        const DataSet set = readDataSetXml(writeFile(dir, u"enc.xml"_s, bytes));
        ASSERT_EQ(set.table(0).rowCount(), 2);
        EXPECT_EQ(rowTexts(set, 0), (QStringList{u"a\rb"_s,
                                                 u"a\x01"
                                                 "b\uFFFE"_s,
                                                 c.accented + u"\U0010FFFD"_s}));
        EXPECT_EQ(rowTexts(set, 1), (QStringList{u"(unset)"_s, u"(unset)"_s, u"x\r\ny"_s}));
    }
}

// Shapes that once crashed, hung or cost far too much; the good ones read exactly.
TEST(HostileFiles, RefusedWithTheirNameOrReadExactly) {
    QTemporaryDir dir;
    const int deep = 70000;
    const QString nested = u"<xs:group>"_s.repeated(deep) + u"</xs:group>"_s.repeated(deep);
    const QString deepSchema =
        writeFile(dir, u"deep-schema.xml"_s, document({}, {}, nested).toUtf8());
    const QString deepCell = writeFile(dir, u"deep-cell.xml"_s,
                                       document({}, u"<T><A>x"_s + u"<i>"_s.repeated(deep) +
                                                        u"</i>"_s.repeated(deep) + u"y</A></T>"_s)
                                           .toUtf8());
    const QString fifo = dir.filePath(u"pipe.dvd"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir(u"folder.dvd"_s);

    struct Refused {
        QString path;
        const char* message;
    };
    const Refused refused[] = {
        {deepSchema, "its schema nests too deeply"},
        {fifo, "it is a pipe, not a file"},
        {dir.filePath(u"folder.dvd"_s), "it is a folder, not a file"},
        {u"/dev/zero"_s, "it is a device, not a file"},
        {writeFile(dir, u"unknown-encoding.xml"_s,
                   "<?xml version=\"1.0\" encoding=\"x-none\"?><a/>"),
         "it is in the encoding \"x-none\", which this program cannot read"},
    };
    for (const Refused& r : refused) {
        const std::string message = messageOf(r.path);
        EXPECT_NE(message.find(r.message), std::string::npos) << message;
        EXPECT_NE(message.find(r.path.toStdString()), std::string::npos) << message;
    }

    // Elements nested without end inside a cell are passed through; the cell keeps its first
    // run of text.
    EXPECT_EQ(rowTexts(readDataSetXml(deepCell), 0),
              (QStringList{u"x"_s, u"(unset)"_s, u"(unset)"_s}));
    // Cells in any order, and a cell given twice keeps its first value.
    const QString reversed = writeFile(
        dir, u"reversed.xml"_s,
        document({}, u"<T><C>3</C><B>2</B><A>1</A><C>again</C></T><T><B /></T>"_s).toUtf8());
    const DataSet set = readDataSetXml(reversed);
    EXPECT_EQ(rowTexts(set, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(rowTexts(set, 1), (QStringList{u"(unset)"_s, u""_s, u"(unset)"_s}));
}

// Files refused early, at each place where reading may stop: the message names the file, and
// nothing the parser made for them outlives the refusal (the sanitizer build's leak checker
// fails this test otherwise).
TEST(HostileFiles, RefusedFilesLeaveNothingOfTheParserBehind) {
    const QString rows = u"<T><A>a</A></T>"_s;
    struct Refused {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    const Refused refused[] = {
        {"general entity", document(u"<!DOCTYPE NewDataSet [<!ENTITY e \"x\">]>"_s, rows).toUtf8(),
         "declares entities"},
        {"parameter entity",
         document(u"<!DOCTYPE NewDataSet [<!ENTITY % p \"x\"> <!ELEMENT T ANY>]>"_s, rows).toUtf8(),
         "declares entities"},
        {"external entity",
         document(
             u"<!DOCTYPE NewDataSet [<!ATTLIST T x CDATA \"1\"><!ENTITY e SYSTEM \"/etc/x\">]>"_s,
             rows)
             .toUtf8(),
         "declares entities"},
        {"undeclared entity", document({}, u"<T><A>&e;</A></T>"_s).toUtf8(), "undeclared entity"},
        {"unknown encoding",
         document(u"<?xml version=\"1.0\" encoding=\"x-none\"?>"_s, rows).toUtf8(), "cannot read"},
        {"damaged schema", document({}, rows, u"<xs:element name=\"X\" />"_s).toUtf8(),
         "its schema"},
        {"damaged row", document({}, u"<T><A>a</B></T>"_s).toUtf8(), "does not close"},
        {"cut short", document({}, rows).left(400).toUtf8(), "ends too early"},
        {"zero padding", document({}, rows).toUtf8() + QByteArray(64, '\0'), "a NUL character"},
    };
    QTemporaryDir dir;
    for (const Refused& r : refused) {
        const QString path = writeFile(dir, u"refused.xml"_s, r.bytes);
        const std::string message = messageOf(path);
        EXPECT_NE(message.find(r.message), std::string::npos) << r.what << ": " << message;
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << r.what << ": " << message;
    }
}

// The file streams in by blocks: a character reference, a raw CR, a multi-byte character, the
// private marker, a CDATA section and a comment read the same wherever a block ends inside them,
// at the first block's end and at each later one, where what the block before left over is
// carried to the front of the next.
TEST(HostileFiles, BlockBoundariesInsideEscapesAndCharactersChangeNothing) {
    const QString tricky = u"&#x1;\ré\U0010FFFD&#x10FFFD;<![CDATA[c\rd]]>&amp;<!-- c -->"_s;
    const QString expected = u"\x01\ré\U0010FFFD\U0010FFFDc\rd&"_s;
    constexpr qsizetype kBlock = 1 << 20; // the reader's block size
    constexpr int kBoundaries = 2;
    QTemporaryDir dir;
    for (const char* encoding : {"UTF-8", "UTF-16LE"}) {
        const auto bytes = [&](const QString& text) {
            return QByteArray(QStringEncoder(encoding).encode(text)).size();
        };
        const int unit = encoding == std::string("UTF-8") ? 1 : 2;
        const qsizetype headBytes = bytes(document({}, {})) - bytes(u"</NewDataSet>"_s);
        const qsizetype beforeTricky = bytes(u"<T><A></A><B>"_s);
        for (qsizetype shift = 0; shift < bytes(tricky); shift += unit) {
            // Row k's tricky text starts `shift` bytes before the end of block k.
            QString rows;
            qsizetype at = headBytes;
            for (int k = 1; k <= kBoundaries; ++k) {
                const qsizetype pad = (k * kBlock - shift - at - beforeTricky) / unit;
                const QString row =
                    u"<T><A>"_s + QString(pad, u'p') + u"</A><B>"_s + tricky + u"</B></T>"_s;
                rows += row;
                at += bytes(row);
            }
            const DataSet set = readDataSetXml(
                writeFile(dir, u"split.xml"_s,
                          QByteArray(QStringEncoder(encoding).encode(document({}, rows)))));
            ASSERT_EQ(set.table(0).rowCount(), kBoundaries) << encoding << " shift " << shift;
            for (int k = 0; k < kBoundaries; ++k)
                EXPECT_EQ(set.table(0).text(k, 1), expected)
                    << encoding << " shift " << shift << " block " << k + 1;
        }
    }
}

// A full disk is named as such, with the file.
TEST(HostileFiles, WriteFailuresSayWhatHappened) {
    struct Case {
        int error;
        QString otherwise;
        QString expected;
    };
    const Case cases[] = {
        {ENOSPC, u"Unknown error"_s, u"No space left on the device"_s},
        {EDQUOT, u""_s, u"No space left on the device"_s},
        {EIO, u"Unknown error"_s, QString::fromLocal8Bit(std::strerror(EIO))},
        {0, u"Permission denied"_s, u"Permission denied"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeFailureReason(c.error, c.otherwise), c.expected) << c.error;
}

namespace {

// Runs reelkeeper-tool with `prepare` run in the child before it starts; a child that cannot
// be prepared exits with 77.
struct ToolResult {
    int status;
    QString err;
};
ToolResult runToolPrepared(const QStringList& args, std::function<void()> prepare) {
    QProcess process;
    process.setChildProcessModifier(std::move(prepare));
    process.start(QStringLiteral(REELKEEPER_TOOL), args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray bigCatalog() {
    DataSet set;
    DataTable& table = set.addTable(u"T"_s);
    table.addColumn(u"V"_s);
    for (int i = 0; i < 2000; ++i) {
        DataRow row = table.newRow();
        row.setText(0, QString(u"some text to fill the disk with "_s + QString::number(i)));
        table.appendRow(row);
    }
    return dataSetXmlBytes(set);
}

} // namespace

// A real full disk: a tiny file system of the tool's own, mounted where it writes.
TEST(HostileFiles, AFullDiskIsToldAsSuch) {
    QTemporaryDir dir;
    const QString in = writeFile(dir, u"in.xml"_s, bigCatalog());
    const QString mountPoint = dir.filePath(u"small"_s);
    QDir(dir.path()).mkdir(u"small"_s);
    const QByteArray target = QFile::encodeName(mountPoint);
    const ToolResult run = runToolPrepared({u"resave"_s, in, mountPoint + u"/out.xml"_s}, [target] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=16k") != 0)
            ::_exit(77);
    });
    if (run.status == 77)
        GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"No space left on the device"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(mountPoint + u"/out.xml"_s)) << run.err.toStdString();
}

// Where the folder forbids the temporary file but the file may be written, the file is written
// in place; where the file may not be written either, it stays as it was.
TEST(HostileFiles, SavingWorksWhereOnlyTheFileIsWritable) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString in = writeFile(dir, u"in.xml"_s, bigCatalog());
    ::chmod(QFile::encodeName(in).constData(), 0644);
    QDir(dir.path()).mkdir(u"locked"_s);
    const QString writable = writeFile(dir, u"locked/writable.xml"_s, "old");
    const QString readOnly = writeFile(dir, u"locked/read-only.xml"_s, "old");
    ::chmod(QFile::encodeName(writable).constData(), 0666);
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    ::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0555);
    // Root may write anywhere: the tool runs as an ordinary user instead.
    auto asOrdinaryUser = [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
    };
    const ToolResult inPlace = runToolPrepared({u"resave"_s, in, writable}, asOrdinaryUser);
    if (inPlace.status == 77)
        GTEST_SKIP() << "cannot run the tool as an ordinary user";
    EXPECT_EQ(inPlace.status, 0) << inPlace.err.toStdString();
    QFile written(writable);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bigCatalog());
    EXPECT_EQ(QDir(dir.filePath(u"locked"_s)).entryList(QDir::Files).size(), 2);

    const ToolResult refused = runToolPrepared({u"resave"_s, in, readOnly}, asOrdinaryUser);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(readOnly)) << refused.err.toStdString();
    QFile untouched(readOnly);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), "old");
    ::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0755);
}
