// The count box: floats over whatever view lies behind it, never docked.

#include "app/controls.h"
#include "app/form1.h"

using namespace Qt::StringLiterals;

void Form1::buildCountBox() {
    panel11 = newPanel(client, u"panel11"_s, QRect(168, 16, 368, 80), false);
}

void Form1::menuItem13_Click() {
    panel11->show();
}

// Counting the records whose field holds a value.
void Form1::button20_Click() {}
