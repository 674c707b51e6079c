// SPDX-License-Identifier: GPL-3.0-or-later
// The window opened under a real window manager, at scale 1 and 2 on two common screens: the
// frame the manager draws around it, title bar and all, lies on the screen.
//
// Each case starts a private X server and a window manager, and runs this same program as a
// probe there: the probe opens the window, waits for its frame and prints where it stands.

#include "app/desktop.h"
#include "app/form1.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

QString rectText(const QRect& r) {
    return u"%1 %2 %3 %4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::optional<QRect> rectFrom(const QStringList& words, qsizetype at) {
    if (words.size() < at + 4)
        return std::nullopt;
    return QRect(words[at].toInt(), words[at + 1].toInt(), words[at + 2].toInt(),
                 words[at + 3].toInt());
}

// The probe: the window as the program opens it, reported once the frame is drawn and the
// window has settled. Prints "frame X Y W H available X Y W H", or "noframe".
int probe(int argc, char** argv) {
    QApplication application(argc, argv);
    QtDesktop desktop;
    Form1 window(desktop);
    window.show();
    const QWindow* handle = window.windowHandle();
    QDeadlineTimer framed(10000);
    while (!framed.hasExpired() && (!handle || handle->frameMargins().isNull()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Whatever the window does once it knows its frame is done within this.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTextStream out(stdout);
    if (!handle || handle->frameMargins().isNull())
        out << "noframe\n";
    else
        out << "frame " << rectText(window.frameGeometry()) << " available "
            << rectText(window.screen()->availableGeometry()) << '\n';
    return 0;
}

// A process started for the case, ended with it.
class Started {
public:
    Started(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(5000);
    }
    ~Started() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool running() const { return m_process.state() == QProcess::Running; }
    // The first line the process writes that `wanted` accepts, or nothing within
    // `milliseconds`; a line of anything else (a complaint about the locale) is passed over.
    QString lineSaying(const std::function<bool(const QString&)>& wanted, int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
                if (wanted(line))
                    return line;
            }
            m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        }
        return QString();
    }

private:
    QProcess m_process;
};

struct Screen {
    const char* name;
    int width, height;
    const char* scale;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class WindowFrame : public ::testing::TestWithParam<Screen> {};

} // namespace

TEST_P(WindowFrame, LiesOnTheScreenUnderAWindowManager) {
    const Screen screen = GetParam();
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (xvfb.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "Xvfb and openbox are needed (scripts/install-deps.sh installs them)";
    // The server picks a display nobody has and says which, so cases may run side by side.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    Started server(xvfb,
                   {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                    u"%1x%2x24"_s.arg(screen.width).arg(screen.height), u"-nolisten"_s, u"tcp"_s},
                   environment);
    bool number = false;
    const QString display = server.lineSaying(
        [&number](const QString& line) { return line.toInt(&number) >= 0 && number; }, 10000);
    if (display.isEmpty() || !server.running())
        GTEST_SKIP() << "Xvfb could not be started";
    const QString name = u":"_s + display;
    environment.insert(u"DISPLAY"_s, name);
    // The manager says it has started once it manages the screen, before the window maps.
    Started manager(openbox, {u"--sm-disable"_s, u"--startup"_s, u"echo started"_s}, environment);
    const auto started = [](const QString& line) {
        return line == u"started";
    };
    if (manager.lineSaying(started, 10000).isEmpty() || !manager.running())
        GTEST_SKIP() << "openbox could not be started";

    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(screen.scale));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QCoreApplication::applicationFilePath(), {u"--probe"_s});
    ASSERT_TRUE(window.waitForFinished(30000));
    const QStringList words =
        QString::fromLocal8Bit(window.readAllStandardOutput()).simplified().split(u' ');
    ASSERT_EQ(words.value(0), u"frame"_s) << words.join(u' ').toStdString();
    const std::optional<QRect> frame = rectFrom(words, 1);
    const std::optional<QRect> available = rectFrom(words, 6);
    ASSERT_TRUE(frame && available) << words.join(u' ').toStdString();
    EXPECT_TRUE(available->contains(*frame)) << "frame " << rectText(*frame).toStdString() << " on "
                                             << rectText(*available).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFrame,
                         ::testing::Values(Screen{"1024x768_scale1", 1024, 768, "1"},
                                           Screen{"1024x768_scale2", 1024, 768, "2"},
                                           Screen{"1280x1024_scale1", 1280, 1024, "1"},
                                           Screen{"1280x1024_scale2", 1280, 1024, "2"}),
                         [](const ::testing::TestParamInfo<Screen>& tested) {
                             return std::string(tested.param.name);
                         });

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
