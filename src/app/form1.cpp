// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"

#include "app/controls.h"
#include "app/dock_layout.h"
#include "records/data_table_model.h"
#include "reports/report_table_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <functional>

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

// Tells the window of every view shown or hidden, whichever handler did it.
class ViewSwitchWatch final : public QObject {
public:
    ViewSwitchWatch(QObject* parent, std::function<void()> switched)
        : QObject(parent), m_switched(std::move(switched)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_switched();
        return false;
    }

private:
    std::function<void()> m_switched;
};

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
    watchViewSwitches();

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    bindGridToCatalog();
}

// The grids read the catalog and the report set until the widgets are gone, and those
// members go first.
Form1::~Form1() {
    delete m_viewWatch; // views hidden while the window is taken apart are no switches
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

void Form1::watchViewSwitches() {
    m_viewWatch = new ViewSwitchWatch(this, [this] { viewSwitched(); });
    for (QWidget* view :
         {panel14, panel11, panel10, panel17, panel18, panel9, panel2, panel20, panel8})
        view->installEventFilter(m_viewWatch);
}

// A handler shows and hides several views one after the other; the focus moves once, when it
// is done, so no box in between is entered and left on the way.
void Form1::viewSwitched() {
    if (m_focusPending)
        return;
    m_focusPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusPending = false;
            focusFrontView();
        },
        Qt::QueuedConnection);
}

// Front to back, as the views overlap.
QWidget* Form1::frontControl() const {
    if (isShown(panel14))
        return button36;
    if (isShown(panel11))
        return countfield;
    if (isShown(panel10))
        return isShown(panel18) ? static_cast<QWidget*>(dataGrid2) : listBox1;
    if (isShown(panel9))
        return LNAME;
    if (isShown(panel2))
        return isShown(panel20) ? static_cast<QWidget*>(dir) : TITLE;
    if (isShown(panel8))
        return dataGrid1;
    return nullptr;
}

void Form1::focusFrontView() {
    QWidget* control = frontControl();
    if (control && isShown(control)) {
        if (!control->hasFocus())
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing to go to: at least no hidden control keeps the focus.
    if (QWidget* focused = focusWidget(); focused && !isShown(focused))
        focused->clearFocus();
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
    if (Form1_Closing())
        event->accept();
    else
        event->ignore();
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

// The prompt may save; the window stays open only when that save failed.
bool Form1::Form1_Closing() {
    return checkforchanges();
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
