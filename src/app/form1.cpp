#include "app/form1.h"

#include "app/controls.h"
#include "app/dock_layout.h"
#include "records/data_table_model.h"
#include "reports/report_table_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE cannot stand inside a class's scope.
static void initResources() {
    Q_INIT_RESOURCE(reelkeeper);
}

namespace {

// The window's font is not found on a Linux desktop; a metric-compatible face stands in, so
// that captions fit the places the views give them.
void installFontSubstitutes() {
    const QString family = QString::fromUtf16(kWindowFontFamily);
    if (QFont::substitutes(family).isEmpty())
        QFont::insertSubstitutions(family, {u"Liberation Sans"_s, u"Arimo"_s, u"DejaVu Sans"_s});
}

QPalette windowPalette(QPalette palette) {
    const QColor maroon(128, 0, 0);
    const QColor captionText(255, 255, 255);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, maroon);
        palette.setColor(group, QPalette::Button, maroon);
        palette.setColor(group, QPalette::WindowText, captionText);
        palette.setColor(group, QPalette::ButtonText, captionText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, maroon);
    palette.setColor(QPalette::Disabled, QPalette::Button, maroon);
    return palette;
}

} // namespace

Form1::Form1(Desktop& desktop, QWidget* parent) : QMainWindow(parent), m_desktop(desktop) {
    initResources();
    installFontSubstitutes();
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Reelkeeper"_s);
    setWindowIcon(QIcon(u":/icons/reelkeeper.svg"_s));
    setFont(windowFont(12, false));
    setPalette(windowPalette(palette()));

    client = new QWidget(this);
    client->setObjectName(u"client"_s);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    client->resize(kClientWidth, kClientHeight);

    gridModel = new DataTableModel(this);
    countGridEdits();
    // The views are built from the back to the front: where shown views overlap, the later
    // one covers the earlier.
    buildCollectionView();
    buildEntryView();
    buildImportView();
    buildLoanView();
    buildReportArea();
    buildCountBox();
    buildAboutView();
    buildMenus();
    buildCatalogDialogs();

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    bindGridToCatalog();
}

// The grids read the catalog and the report set until the widgets are gone, and those
// members go first.
Form1::~Form1() {
    gridModel->unbind();
    reportModel->bind(nullptr);
}

bool Form1::isShown(const QWidget* widget) const {
    return widget->isVisibleTo(this);
}

void Form1::showDocked(QWidget* view) {
    view->show();
    dockIn(view, Dock::Fill);
}

void Form1::showEvent(QShowEvent* event) {
    if (!m_loaded) {
        m_loaded = true;
        Form1_Load();
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    Form1_Closing();
    event->accept();
}

void Form1::Form1_Load() {
    changed = false;
    newvarnath();
    MyPath = QDir::currentPath();
    if (!MyPath.endsWith(u'/'))
        MyPath += u'/';
    MyPath = QDir::toNativeSeparators(MyPath);
    bindGridToCatalog();
    MyPath2 = m_desktop.reportFolder();
    resettextboxes();
    createtooltips();
    panel3->hide();
    panel4->hide();
    panel5->hide();
    panel2->hide();
    showDocked(panel8);
}

// The prompt may save, but never holds the window open.
void Form1::Form1_Closing() {
    checkforchanges();
}

void Form1::showhidetable() {
    if (isShown(panel2)) {
        panel2->hide();
        showDocked(panel8);
    } else {
        panel2->show();
        panel8->hide();
        if (TITLE)
            TITLE->setFocus();
    }
    panel10->hide();
    panel11->hide();
    panel17->show();
    panel18->hide();
}

void Form1::resettextboxes() {
    resetform();
    button1->setText(u"Add"_s);
    if (isShown(panel3)) {
        panel3->hide();
        panel4->hide();
        panel5->hide();
        label23->setText(u"[OPEN DETAILED]"_s);
    }
    showhidetable();
    setupcombos();
}
