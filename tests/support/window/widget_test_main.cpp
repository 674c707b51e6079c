// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need a QApplication; the offscreen platform stands in for a display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The build lists the cases for ctest: that needs no application, and so no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The offscreen platform's own screen is smaller than the window; the tests run on a
    // common desktop screen, on which the window opens at its designed size.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" REELKEEPER_FIXTURES "/screens/1280x1024.json");
    // The offscreen platform warns about window hints it has no use for.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QStringLiteral("propagateSizeHints")))
                standard(type, context, text);
        });
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
