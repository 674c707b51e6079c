// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"
#include "dbase_writer.h"
#include "tool_run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace testdbf;
using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An empty result stands for a file that can't be opened; the before and after comparisons
    // rely on it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RowCells dvd(const QByteArray& id, const QByteArray& title) {
    // The eleven cells follow version1Fields: ID, title, then fixed values, the last one a date.
    return {{id, title, "Drama", "Star", "", "Director", "", "1999", "120", "Shop", "20040315"}};
}

} // namespace

TEST(ImportTool, ImportsIntoANewOrAnExistingCatalog) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(u"Dvd.dbf"_s),
                          dbaseTable({version1Fields(), {dvd("2", "Ran"), dvd("1", "Heat")}})));
    const QString fresh = dir.filePath(u"new.dvd"_s);
    ToolRun run = runTool({u"import-v1"_s, dir.path(), fresh});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const DataSet created = readDataSetXml(fresh, newCatalog());
    // Heat comes first in the catalog although it was written to the table second.
    EXPECT_EQ(created.table(kBooks).text(0, BookTitle), u"Heat"_s);
    EXPECT_EQ(created.table(kBooks).text(1, BookTitle), u"Ran"_s);
    EXPECT_EQ(created.table(kBooks).text(1, BookCoStar), u"Star"_s);

    DataSet existing = newCatalog();
    // Every column of the existing row is "Kept".
    insertCatalogRow(existing, CatalogTable::Books, QStringList(BooksColumnCount, u"Kept"_s),
                     CultureCollation());
    const QString old = dir.filePath(u"old.dvd"_s);
    writeDataSetXml(existing, old);
    run = runTool({u"import-v1"_s, dir.path(), old});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const DataSet updated = readDataSetXml(old, newCatalog());
    const DataTable& books = updated.table(kBooks);
    ASSERT_EQ(books.rowCount(), 3);
    // Kept lands between Heat and Ran, where it falls by title.
    EXPECT_EQ(books.text(1, BookTitle), u"Kept"_s);
}

TEST(ImportTool, AFailedImportLeavesTheCatalogAsItWas) {
    QTemporaryDir dir;
    // The first ten of the version 1 fields only, which the import refuses and names by count.
    TableLayout ten{version1Fields().mid(0, 10), {{{"1", "Heat"}}}};
    ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable(ten)));
    const QString catalogPath = dir.filePath(u"catalog.dvd"_s);
    writeDataSetXml(newCatalog(), catalogPath);
    // Snapshot of the catalog's bytes, to show that the failed import didn't rewrite it.
    const QByteArray before = fileBytes(catalogPath);

    ToolRun run = runTool({u"import-v1"_s, dir.path(), catalogPath});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(u"Unable to import Data\n"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"has 10 fields"_s)) << run.err.toStdString();
    EXPECT_EQ(fileBytes(catalogPath), before);

    const QString absent = dir.filePath(u"absent.dvd"_s);
    // A missing source folder fails before any catalog file is created.
    run = runTool({u"import-v1"_s, dir.filePath(u"no-such-folder"_s), absent});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"does not exist"_s)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(absent));

    // A catalog file that cannot be read is not replaced either.
    const QString broken = dir.filePath(u"broken.dvd"_s);
    // The unreadable catalog is kept byte for byte, even though the table beside it is good.
    ASSERT_TRUE(writeFile(broken, "<not a catalog"));
    ASSERT_TRUE(
        writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable({version1Fields(), {dvd("1", "A")}})));
    run = runTool({u"import-v1"_s, dir.path(), broken});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(u"Unable to import Data\n"_s)) << run.err.toStdString();
    EXPECT_EQ(fileBytes(broken), QByteArray("<not a catalog"));
}
