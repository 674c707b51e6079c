// The report area: the report designer behind the report viewer, both filling the area.

#include "app/controls.h"
#include "app/form1.h"

using namespace Qt::StringLiterals;

void Form1::buildReportArea() {
    panel10 = newPanel(client, u"panel10"_s, QRect(680, 72, 24, 320), false);
    panel17 = newPanel(panel10, u"panel17"_s, QRect(408, 72, 16, 120), true);
    filter = newPanel(panel17, u"filter"_s, QRect(88, 224, 368, 32), false);
    panel18 = newPanel(panel10, u"panel18"_s, QRect(64, 40, 224, 184), false);
}

void Form1::menuItem11_Click() {
    panel2->hide();
    panel8->hide();
    panel18->hide();
    panel10->show();
    panel17->show();
    showDocked(panel17);
    showDocked(panel10);
}

void Form1::button18_Click() {
    panel10->hide();
    panel8->show();
}

// Building a report from the designer's choices.
void Form1::button14_Click() {}
void Form1::usefilter_CheckedChanged() {}

// Report files: loading, saving, and printing as PDF.
void Form1::button30_Click() {}
void Form1::openFileDialog3_FileOk(const QString& path) {
    Q_UNUSED(path);
}
void Form1::button31_Click() {}
void Form1::button28_Click() {}

void Form1::button29_Click() {
    panel10->hide();
    panel18->hide();
    resettextboxes();
    showhidetable();
}
