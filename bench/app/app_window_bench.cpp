// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and catalog-opening figures of the main window, measured inside the process.
//
//   app_window_bench --startup             window built, loaded and first painted
//   app_window_bench --open FILE           then FILE opened until the grid paints its rows
//
// Catalogs to open are made with bench's make-catalog.
// Prints one line per figure, in milliseconds; run with QT_QPA_PLATFORM=offscreen for
// repeatable figures, or under a display to include the window system.

#include "app/desktop.h"
#include "app/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTextStream>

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

double ms(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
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
        PaintWatch gridPaint(window.dataGrid1->viewport());
        timer.restart();
        window.openFileDialog1_FileOk(args[2]);
        const double readMs = ms(timer.nsecsElapsed());
        gridPaint.wait();
        out << "open_read_ms " << readMs << '\n';
        out << "open_until_grid_painted_ms " << ms(timer.nsecsElapsed()) << '\n';
        out << "rows " << window.dataGrid1->model()->rowCount() << '\n';
    }
    return 0;
}
