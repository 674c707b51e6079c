// The loan view and the loan commands.

#include "app/controls.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"

using namespace Qt::StringLiterals;

void Form1::buildLoanView() {
    panel9 = newPanel(client, u"panel9"_s, QRect(144, 128, 24, 40), false);
}

void Form1::button10_Click() {
    if (std::as_const(books).table(catalog::kBooks).rowCount() == 0)
        return;
    panel8->hide();
    showDocked(panel9);
}

void Form1::button8_Click() {
    clearloan();
}

void Form1::button9_Click() {
    clearloan();
}

// Leaving the loan view, by "Done" or "Cancel", always ends here.
void Form1::clearloan() {
    panel9->hide();
    panel8->show();
}

// Marking returned and the status message belong with the loan records.
void Form1::button11_Click() {}
void Form1::button17_Click() {}

void Form1::menuItem25_Click() {
    showloantable();
}

void Form1::menuItem26_Click() {
    showloanhistorytable();
}

void Form1::showloantable() {}
void Form1::showloanhistorytable() {}
