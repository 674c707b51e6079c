#include "app/desktop.h"
#include "app/form1.h"

#include <QApplication>

// Command-line arguments are not used; the program's inputs are what the user names.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelkeeper"));
    QApplication::setDesktopFileName(QStringLiteral("reelkeeper"));
    QtDesktop desktop;
    Form1 window(desktop);
    window.show();
    QApplication::exec();
    return 0;
}
