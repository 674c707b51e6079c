// The import view: covers the entry view's top section while it is shown.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"

using namespace Qt::StringLiterals;

void Form1::buildImportView() {
    // Built after the entry form, so it stands in front of the form's groups.
    panel20 = newPanel(panel1, u"panel20"_s, QRect(256, 192, 576, 136), false);
}

void Form1::menuItem27_Click() {
    showhidetable();
    panel20->show();
    dockIn(panel20, Dock::Fill);
}

// Copying the earlier version's table into the catalog.
void Form1::button32_Click() {}

void Form1::button33_Click() {
    panel20->hide();
    resettextboxes();
}
