// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "reports/collection_stats.h"
#include "stats_test_catalog.h"
#include "tool_run.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using namespace Qt::StringLiterals;
using stats_test::collection;

// Each form must agree with figures computed in this process from the same collection and culture,
// so a change in either the tool or collectionStats shows up here.
TEST(StatsTool, PrintsTheFiguresAsTextOrJson) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalog.dvd"_s);
    catalog::writeDataSetXml(collection(), path);
    // The tool reads prices and orders values in the user's culture, as the tests set it.
    const CollectionStats expected = collectionStats(collection(), {QLocale(u"en_US"_s)});

    // The text output has to equal statsText character for character, layout included.
    const ToolRun text = runTool({u"stats"_s, path});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, statsText(expected, QLocale(u"en_US"_s)));
    // This pins one exact line, with its four-space indent and quoted name, so a change in
    // statsText's layout fails here even though the comparison above would follow it.
    EXPECT_TRUE(text.out.contains(u"    \"about ten\": 2\n"_s));

    const ToolRun json = runTool({u"stats"_s, path, u"--json"_s});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    // Comparing parsed documents ignores whitespace and key layout. Two unparsable outputs both
    // give a null document and would compare equal, which is why the next check is needed.
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()),
              QJsonDocument::fromJson(statsJson(expected)));
    EXPECT_FALSE(QJsonDocument::fromJson(json.out.toUtf8()).isNull());
}

// A missing catalog argument, an unknown option and an extra argument each give status 2 with
// usage on stderr. A catalog that does not exist gives status 1.
TEST(StatsTool, BadArgumentsAndMissingCatalogsPrintNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalog.dvd"_s);
    catalog::writeDataSetXml(collection(), path);
    for (const QStringList& args :
         {QStringList{u"stats"_s}, QStringList{u"stats"_s, path, u"--xml"_s},
          QStringList{u"stats"_s, path, u"--json"_s, u"x"_s}}) {
        const ToolRun usage = runTool(args);
        EXPECT_EQ(usage.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(usage.err.startsWith(u"Usage: reelkeeper-tool stats CATALOG [--json]"_s));
        EXPECT_TRUE(usage.out.isEmpty());
    }
    // The folder exists but this file was never written.
    const ToolRun missing = runTool({u"stats"_s, dir.filePath(u"none.dvd"_s)});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(u"none.dvd"_s)) << missing.err.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());
}
