// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/records/data_table_model.h"
#include "app/reports/report_table_model.h"
#include "app/window_placement.h"

#include <QAbstractItemDelegate>
#include <QApplication>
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
#include <QScrollArea>
#include <QTableView>

#include <algorithm>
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
    ViewSwitchWatch(QObject* parent, std::function<void(QWidget*, bool)> switched)
        : QObject(parent), m_switched(std::move(switched)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_switched(static_cast<QWidget*>(watched), event->type() == QEvent::ShowToParent);
        return false;
    }

private:
    std::function<void(QWidget*, bool)> m_switched;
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
    watchGridEdits();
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
    keepBoxesOnOneLine(this);

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    bindGridToCatalog();
    markEntryFormAtRest();
}

// The grids read the catalog and the report set until the widgets are gone, and those
// members go first.
Form1::~Form1() {
    delete m_viewWatch; // views hidden while the window is taken apart are no switches
    disconnect(m_focusWatch);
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
    m_viewWatch =
        new ViewSwitchWatch(this, [this](QWidget* view, bool shown) { viewSwitched(view, shown); });
    for (QWidget* view :
         std::initializer_list<QWidget*>{panel14, panel11, panel10, panel17, panel18, panel9,
                                         panel2, panel20, panel8, panel15, findPanel})
        view->installEventFilter(m_viewWatch);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { rememberFocus(old, now); });
}

namespace {

// The views that stand one in front of the other in the client area, front to back.
QWidgetList clientViews(const Form1& form) {
    return {form.panel14, form.panel11, form.panel10, form.panel9, form.panel2, form.panel8};
}

QWidget* clientViewOf(const Form1& form, const QWidget* control) {
    for (QWidget* view : clientViews(form))
        if (control && (view == control || view->isAncestorOf(control)))
            return view;
    return nullptr;
}

// Where the keys typed into a control go, when it takes text on one line.
QLineEdit* lineOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

// Puts the focus in `control` and leaves its box as it was: the text a view selects as it opens
// stays selected, and a box the user comes back to (`returning`) has its cursor where it stood
// (`cursor`, when known) and nothing selected that the next key would replace.
void focusKeepingBox(QWidget* control, bool returning, int cursor) {
    QLineEdit* box = lineOf(control);
    if (box && (!returning || cursor < 0))
        cursor = box->cursorPosition();
    const int selectionStart = box ? box->selectionStart() : -1;
    const int selectionLength = box ? box->selectionLength() : 0;
    if (!control->hasFocus())
        control->setFocus(Qt::OtherFocusReason);
    if (!box)
        return;
    if (returning || selectionStart < 0)
        box->setCursorPosition(cursor);
    else
        box->setSelection(selectionStart, selectionLength);
}

// Scrolls the nearest scroll area holding `control` until the control is in sight.
void revealInScroller(QWidget* control) {
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroller = qobject_cast<QScrollArea*>(up)) {
            scroller->ensureWidgetVisible(control);
            return;
        }
    }
}

} // namespace

// A view just shown is entered at its first control; a part of a view just shown (the search
// bar, the import view, the designer or the viewer) is where its view is entered next.
// A handler shows and hides several views one after the other; the focus moves once, when it
// is done, so no box in between is entered and left on the way.
void Form1::viewSwitched(QWidget* view, bool shown) {
    if (QWidget* clientView = clientViewOf(*this, view); clientView == view)
        m_lastFocus.remove(view);
    else if (shown && clientView)
        m_lastFocus[clientView] = {firstControl(view)};
    updateUndoActions(); // what undo would change may have come into sight or gone out of it
    if (m_focusPending)
        return;
    m_focusPending = true;
    QMetaObject::invokeMethod(this, &Form1::focusAfterSwitch, Qt::QueuedConnection);
}

void Form1::focusAfterSwitch() {
    m_focusPending = false;
    focusFrontView();
}

// The cursor is taken as the focus leaves, before anything on the way back can move it. Only
// a place the user can come back to by Tab is kept: a button that takes the focus just while
// it is clicked is none.
void Form1::rememberFocus(QWidget* old, QWidget* now) {
    if (m_focusPending)
        return;
    if (const auto left = m_lastFocus.find(clientViewOf(*this, old));
        left != m_lastFocus.end() && left->control == old) {
        if (const QLineEdit* line = lineOf(old))
            left->cursor = line->cursorPosition();
    }
    if (now && now->focusPolicy() & Qt::TabFocus) {
        if (const QWidget* view = clientViewOf(*this, now))
            m_lastFocus[view] = {now};
    }
}

QWidget* Form1::frontView() const {
    for (QWidget* view : clientViews(*this))
        if (isShown(view))
            return view;
    return nullptr;
}

QWidget* Form1::firstControl(const QWidget* view) const {
    if (view == panel14)
        return button36;
    if (view == panel11)
        return countfield;
    if (view == panel10)
        return firstControl(isShown(panel18) ? panel18 : panel17);
    if (view == panel18)
        return dataGrid2;
    if (view == panel17)
        return listBox1;
    if (view == panel9)
        return LNAME;
    if (view == panel2)
        return isShown(panel20) ? dir : static_cast<QWidget*>(TITLE);
    if (view == panel20)
        return dir;
    if (view == panel8)
        return dataGrid1;
    if (view == panel15)
        return query;
    if (view == findPanel)
        return findBox;
    return nullptr;
}

QWidget* Form1::frontControl() const {
    const QWidget* view = frontView();
    if (!view)
        return nullptr;
    const QWidget* last = m_lastFocus.value(view).control;
    if (last && isShown(last) && !isCovered(last, coveredControls()))
        return const_cast<QWidget*>(last);
    return firstControl(view);
}

// Every view behind the front one, whether its flag is set or not, and the entry form's groups
// while the import view lies over them.
QWidgetList Form1::coveredControls() const {
    QWidgetList covered;
    const auto stack = [&covered](const QWidgetList& frontToBack) {
        bool behind = false;
        for (QWidget* view : frontToBack) {
            if (behind)
                covered.append(view);
            else
                behind = !view->isHidden();
        }
    };
    stack(clientViews(*this));
    stack({panel18, panel17});
    if (!panel20->isHidden()) {
        for (QWidget* part : panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part != panel20)
                covered.append(part);
    }
    return covered;
}

bool Form1::isCovered(const QWidget* control, const QWidgetList& covered) const {
    return std::any_of(covered.begin(), covered.end(), [control](const QWidget* part) {
        return part == control || part->isAncestorOf(control);
    });
}

// The front view is enabled before the focus goes into it, and what is covered is disabled
// only after the focus has left it: disabling the focused control would pass the focus on.
void Form1::focusFrontView() {
    const QWidgetList covered = coveredControls();
    QWidgetList parts = clientViews(*this);
    parts << panel18 << panel17 << panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* part : parts)
        if (!covered.contains(part))
            part->setEnabled(true);

    QWidget* control = frontControl();
    if (control && isShown(control)) {
        const FocusPlace place = m_lastFocus.value(frontView());
        focusKeepingBox(control, control == place.control, place.cursor);
        revealInScroller(control);
    } else if (QWidget* focused = focusWidget(); focused && !isShown(focused)) {
        // Nothing to go to: at least no hidden control keeps the focus.
        focused->clearFocus();
    }

    for (QWidget* part : covered)
        part->setEnabled(false);
}

// Hiding or disabling the control that has the focus passes it along the chain, as Tab does,
// into whatever comes next (a box of another view, its text selected by the Tab). The focus
// waits instead for the views to settle, and goes where the user left it.
bool Form1::focusNextPrevChild(bool next) {
    if (QWidget* focused = focusWidget(); focused && (!isShown(focused) || !focused->isEnabled())) {
        focused->clearFocus();
        if (!m_focusPending) {
            m_focusPending = true;
            QMetaObject::invokeMethod(this, &Form1::focusAfterSwitch, Qt::QueuedConnection);
        }
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

void Form1::showEvent(QShowEvent* event) {
    if (!m_loaded) {
        m_loaded = true;
        Form1_Load();
        app::placeOnScreen(this, size());
    }
    QMainWindow::showEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    commitOpenEditors();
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

// The window stays open when the user goes back to an unstored DVD, or when the prompt's save
// did not happen.
bool Form1::Form1_Closing() {
    return checkforunstoredrecord() && checkforchanges();
}

void Form1::runCommand(void (Form1::*handler)()) {
    commitOpenEditors();
    (this->*handler)();
}

// An editor left open keeps its text to itself; the toolkit writes it to the model only when
// the editor loses the focus, which a menu command, a key or the frame's close never makes.
void Form1::commitOpenEditors() {
    for (QAbstractItemView* grid :
         {static_cast<QAbstractItemView*>(dataGrid1), static_cast<QAbstractItemView*>(dataGrid2)}) {
        const auto editors = grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* editor : editors) {
            if (editor->isHidden())
                continue;
            QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(
                grid, "closeEditor", Q_ARG(QWidget*, editor),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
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
    markEntryFormAtRest();
}
