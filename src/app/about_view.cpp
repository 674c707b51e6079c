// The about view and the help file.

#include "app/controls.h"
#include "app/form1.h"

#include <QUrl>

using namespace Qt::StringLiterals;

void Form1::buildAboutView() {
    panel14 = newPanel(client, u"panel14"_s, QRect(728, 120, 48, 72), false);
}

void Form1::menuItem22_Click() {
    resettextboxes();
    panel2->hide();
    panel8->hide();
    showDocked(panel14);
}

void Form1::button36_Click() {
    resettextboxes();
    showhidetable();
}

void Form1::menuItem23_Click() {
    desktop().openWithAssociatedProgram(QUrl::fromLocalFile(MyPath + u"reelkeeper.chm"_s));
}
