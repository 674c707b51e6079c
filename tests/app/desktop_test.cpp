#include "app/desktop.h"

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

TEST(FileDialogFilter, TypedNameWithoutExtensionGetsOne) {
    const struct {
        const char16_t* typed;
        const char16_t* pattern;
        const char16_t* expected;
    } cases[] = {
        {u"/tmp/films", u"*.dvd", u"/tmp/films.dvd"},
        {u"/tmp/films", u"*.XML", u"/tmp/films.XML"},
        {u"/tmp/films", u"*.*", u"/tmp/films.cds"},
        {u"/tmp/films", u"", u"/tmp/films.cds"},
        {u"/tmp/films.xml", u"*.dvd", u"/tmp/films.xml"},
        {u"/tmp/my.films/list", u"*.dvd", u"/tmp/my.films/list.dvd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withDefaultExtension(QString::fromUtf16(c.typed), QString::fromUtf16(c.pattern),
                                       u"cds"_s),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.typed).toStdString() << " with "
            << QString::fromUtf16(c.pattern).toStdString();
    }
}
