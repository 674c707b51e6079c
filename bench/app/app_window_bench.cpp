// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and catalog-opening figures of the main window, measured inside the process.
//
//   app_window_bench --startup             window built, loaded and first painted
//   app_window_bench --open FILE           then FILE opened until the grid has painted its
//                                          rows and the event loop has nothing left to do
//
// Catalogs to open are made with bench's make-catalog.
// Prints one line per figure, in milliseconds (wall time, and the process's CPU time where
// the name says so); run with QT_QPA_PLATFORM=offscreen for repeatable figures, or under a
// display to include the window system.

#include "app/desktop.h"
#include "app/form1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Ends an event loop at the first paint of a widget.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    void wait() {
        if (!m_painted)
            m_loop.exec();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_loop.quit();
        }
        return false;
    }

private:
    QEventLoop m_loop;
    bool m_painted = false;
};

// Handles events until none is ready: whatever the open left queued (layouts, further paints,
// deferred work) is part of what the user waits for. Timers due later, such as a cursor's
// blink, are not waited for.
void waitUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
    }
}

double ms(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

// The process's CPU time so far, user and system, in milliseconds.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto total = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return total(usage.ru_utime) + total(usage.ru_stime);
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || (args[1] != u"--startup"_s && args[1] != u"--open"_s) ||
        (args[1] == u"--open"_s && args.size() != 3)) {
        std::fputs("usage: app_window_bench --startup | --open FILE\n", stderr);
        return 2;
    }
    QTextStream out(stdout);

    QtDesktop desktop;
    QElapsedTimer timer;
    timer.start();
    Form1 window(desktop);
    PaintWatch firstPaint(&window);
    window.show();
    firstPaint.wait();
    out << "startup_ms " << ms(timer.nsecsElapsed()) << '\n';
    out << "since_process_start_ms " << ms(sinceStart.nsecsElapsed()) << '\n';

    if (args[1] == u"--open"_s) {
        waitUntilIdle();
        PaintWatch gridPaint(window.dataGrid1->viewport());
        const double cpuBefore = cpuMs();
        timer.restart();
        window.openFileDialog1_FileOk(args[2]);
        const double readMs = ms(timer.nsecsElapsed());
        gridPaint.wait();
        const double paintedMs = ms(timer.nsecsElapsed());
        waitUntilIdle();
        out << "open_read_ms " << readMs << '\n';
        out << "open_until_grid_painted_ms " << paintedMs << '\n';
        out << "open_until_idle_ms " << ms(timer.nsecsElapsed()) << '\n';
        out << "open_until_idle_cpu_ms " << cpuMs() - cpuBefore << '\n';
        out << "since_process_start_ms " << ms(sinceStart.nsecsElapsed()) << '\n';
        out << "rows " << window.dataGrid1->model()->rowCount() << '\n';
    }
    return 0;
}
