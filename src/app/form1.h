// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one main window. It owns every control of every view, the catalog, the report set and
// the flags; each view is a panel that is shown or hidden, never created or destroyed after
// start-up. Members are defined in the folder of the subsystem they belong to, one builder
// per view. Controls keep their established names (also their object names), so a reader
// and a test find them by the name the behaviour is described with.

#include "app/desktop.h"
#include "catalog/catalog_file.h"
#include "catalog/catalog_history.h"
#include "catalog/catalog_lock.h"
#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "records/record_lookup.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QProxyStyle;
class QScrollArea;
class QTableView;
class QToolButton;
class QTimer;
class DataTableModel;
class DueDateEdit;
class ReportTableModel;
class ReportSortModel;
class FindResultsModel;
class QTimer;
class StatisticsWindow;

class Form1 final : public QMainWindow {
    Q_OBJECT
public:
    // The desktop must outlive the window.
    explicit Form1(Desktop& desktop, QWidget* parent = nullptr);
    ~Form1() override;

    // A view or control is shown when its own flag and those of all its containers are set.
    bool isShown(const QWidget* widget) const;

    // --- Window: start-up, shut-down and view switching ---
    QWidget* client = nullptr; // the client area below the menu bar; parent of the views
    void Form1_Load();
    bool Form1_Closing(); // false: the window stays open
    void showhidetable();
    void resettextboxes();
    void showDocked(QWidget* view); // show a view docked to fill its container
    // The keyboard focus follows the view in front: whenever a view is shown or hidden, once
    // the switching handler is done, the view then in front gets it back where the user left
    // it, or at its first control when it has just been shown. What lies behind that view
    // (and the entry form's groups behind the import view) is disabled, so neither Tab nor a
    // click reaches it.
    QWidget* frontView() const;
    QWidget* firstControl(const QWidget* view) const;
    QWidget* frontControl() const;
    void focusFrontView();
    // Every command runs through this, from the menus, their keys, the toolbars and the
    // frame's close: an open cell editor commits its text first, so that the command acts
    // on what the grid shows.
    void runCommand(void (Form1::*handler)());
    void commitOpenEditors();

    // --- Catalog and catalog files ---
    catalog::DataSet books;
    catalog::DataSet rptds;
    bool changed = false;
    QString MyPath;  // the working directory, where the help file is looked for
    QString MyPath2; // the report folder
    FileDialogSettings openFileDialog1;
    FileDialogSettings saveFileDialog1; // its file name is the catalog file name
    void buildCatalogDialogs();
    void newvarnath();
    // False when the caller must not go on: the user chose to save and the write failed, or
    // cancelled the Save As that the question opened.
    bool checkforchanges();
    // Before the catalog is closed or replaced: a DVD typed into the entry form and never
    // stored is discarded only when the user says so. False: go back to the form.
    bool checkforunstoredrecord();
    void checkautosave();
    void menuItem9_Click(); // New
    void menuItem2_Click(); // Open
    void menuItem3_Click(); // Save
    void menuItem4_Click(); // Save As
    void menuItem6_Click(); // Exit
    void openFileDialog1_FileOk(const QString& path);
    bool saveFileDialog1_FileOk(const QString& path); // false when the write failed
    const QString& catalogFileName() const { return saveFileDialog1.fileName; }
    // Writes the whole catalog; on failure tells the user and returns false. A file changed on
    // disk since it was read or written here, or a read-only one, is asked about first; the
    // catalog may then go under another name, which becomes the catalog file name.
    bool writeCatalog(const QString& path);
    bool saveCatalog();               // to the catalog file name; clears `changed` on success
    bool saveCatalogElsewhere();      // the Save As dialog, then the write; false when not saved
    catalog::KnownFile catalogOnDisk; // the catalog file as last read or written here
    catalog::CatalogMark catalogMark; // this window's mark on that file as open for changes
    QString toldNoBackup;             // the file whose missing backup the user was told of

    // --- Undo and redo: every change of the live catalog is one step of the history ---
    catalog::CatalogHistory history;
    QAction *undoAction = nullptr, *redoAction = nullptr;
    void buildUndoActions();
    void updateUndoActions();
    void undoCatalog();
    void redoCatalog();
    void takeStep(bool back);
    // While the entry form holds an Edit or a Copy, undo and redo are greyed: taking a step
    // back under the form would change or remove the record it was filled from.
    bool holdsEditedRecord() const;
    // Whether the user sees what `step` changes where the window stands: in the collection and
    // entry views, and in the loan view for a step of the loans alone. In front of the reports,
    // the count box, the about and the import views undo and redo are greyed.
    bool stepShowsHere(const catalog::CatalogStep* step) const;
    // Brackets one change of the live catalog; when brackets nest, the outermost makes the step.
    class CatalogChange {
    public:
        CatalogChange(Form1& form, const QString& name);
        ~CatalogChange();
        CatalogChange(const CatalogChange&) = delete;
        CatalogChange& operator=(const CatalogChange&) = delete;
        void rename(const QString& name);
        // A title as step names show it, in typographic quotes.
        static QString quoted(const QString& title);

    private:
        Form1& m_form;
    };

    // --- Menus, toolbar and tooltips ---
    QMenu* fileMenu = nullptr;
    QMenu* collectionMenu = nullptr;
    QMenu* reportMenu = nullptr;
    QMenu* totalsMenu = nullptr;
    QMenu* borrowMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction *menuItem9 = nullptr, *menuItem2 = nullptr, *menuItem3 = nullptr, *menuItem4 = nullptr,
            *menuItem28 = nullptr, *menuItem6 = nullptr;
    QAction *menuItem8 = nullptr, *menuItem15 = nullptr, *menuItem16 = nullptr,
            *menuItem17 = nullptr;
    QAction *menuItem11 = nullptr, *menuItem24 = nullptr, *menuItem25 = nullptr,
            *menuItem26 = nullptr;
    QAction* menuItem13 = nullptr;
    QAction *menuItem18 = nullptr, *menuItem19 = nullptr, *menuItem20 = nullptr;
    QAction *menuItem22 = nullptr, *menuItem23 = nullptr, *menuItem27 = nullptr;
    QToolButton *button3 = nullptr, *button4 = nullptr, *button5 = nullptr;
    QToolButton *button6 = nullptr, *button15 = nullptr, *button16 = nullptr, *button7 = nullptr;
    QToolButton *button22 = nullptr, *button23 = nullptr, *button25 = nullptr;
    QToolButton *button10 = nullptr, *button11 = nullptr, *button17 = nullptr;
    QToolButton* button24 = nullptr;
    QAction* exportWebPageAction = nullptr; // File > Export as Web Page...
    FileDialogSettings webPageDialog;
    void exportWebPage();
    QProxyStyle* toolTip1 = nullptr; // the tooltip timings of the buttons that have tips
    void buildMenus();
    void createtooltips();

    // --- Collection view (panel8): toolbar, grid region, collection grid, search bar ---
    QWidget* panel8 = nullptr;
    QWidget* panel7 = nullptr;
    QTableView* dataGrid1 = nullptr;
    DataTableModel* gridModel = nullptr;
    catalog::DataSet gridSnapshot; // the copy the grid shows when bound to a snapshot
    QFrame* panel15 = nullptr;
    void buildCollectionView();
    void bindGridToCatalog();
    void bindGridToSnapshot();
    bool gridShowsSnapshot() const;
    void menuItem8_Click(); // Add DVD
    void button15_Click();  // Edit DVD
    void button16_Click();  // Copy DVD
    void button7_Click();   // Delete DVD
    void editcopy();
    void openEntryFormAs(const QString& mode); // Edit and Copy: "Edit" or "Copy"
    // The record an Edit was opened on, as it then stood: the store replaces that record,
    // wherever the grid's current row has gone since. Unset for Add and Copy, and for an Edit
    // opened without a current record, which stores a new one.
    std::optional<catalog::DataRow> editedRecord;
    // Where that record stands in the live "Books" table now; -1 when it is gone.
    qsizetype editedRecordRow() const;
    // The live "Books" row at the grid's current row, or -1 when that row names none.
    qsizetype currentRecord() const;
    void deleteGridRows(); // the grid's own row deletion
    // Every edit the grid makes reaches the live catalog, whether it shows the catalog or a
    // snapshot of it, marks it changed and is followed by the pick-list counts.
    void watchGridEdits();
    // Whether the snapshot's rows `first` to `last` (and its row count) are still the live
    // catalog's, so that an edit there may be repeated on the catalog.
    bool snapshotInStep(int first, int last) const;
    void refuseSnapshotEdit();
    // Around every grid edit: one undo step and one pick-list change. beginGridEdit refuses
    // the edit (false) when a shown snapshot no longer matches the catalog at those rows.
    bool beginGridEdit(int first, int last, const QString& stepName);
    void finishGridEdit();
    void gridRowChanged(int row);
    void gridRowsRemoved(int first, int last);
    void endGridStep();
    QListWidget* queryfield = nullptr;
    QLabel* label50 = nullptr;
    QLineEdit* query = nullptr;
    QToolButton *button26 = nullptr, *button27 = nullptr;
    void buildSearchBar();
    void button25_Click(); // search bar: open
    void button26_Click(); // search bar: find the next match
    void button27_Click(); // search bar: close
    // Find panel (findPanel), over the grid region: records holding every typed word.
    QAction* findAction = nullptr; // Collection > Find...
    QFrame* findPanel = nullptr;
    QLineEdit* findBox = nullptr;
    QLabel* findCount = nullptr; // "12 of 1,234 DVDs"
    QTableView* findResults = nullptr;
    FindResultsModel* findModel = nullptr;
    QTimer* findPause = nullptr; // a slow search waits for the typing to pause
    qint64 lastFindMs = 0;
    void buildFindPanel();
    void openFindPanel();
    void runFind();
    void pickFoundRecord(); // the chosen result becomes the grid's current row
    void closeFindPanel();

    // --- Entry view (panel2): top section, detailed sections, bottom bar ---
    QWidget* panel2 = nullptr;
    QWidget* panel1 = nullptr;
    QGroupBox *groupBox1 = nullptr, *groupBox2 = nullptr, *groupBox3 = nullptr,
              *groupBox4 = nullptr, *groupBox5 = nullptr;
    QLineEdit *TITLE = nullptr, *ISBN = nullptr, *PAGES = nullptr, *cvrss = nullptr;
    QComboBox *AUTHOR = nullptr, *coauthor = nullptr, *cvrtype = nullptr, *GENRE = nullptr;
    QPushButton* button21 = nullptr; // Browse
    QScrollArea* panel16 = nullptr;
    QLabel* pictureBox1 = nullptr;
    QLineEdit *subgenre = nullptr, *series = nullptr, *seriespart = nullptr, *seriesnum = nullptr;
    QLineEdit *room = nullptr, *bookcase = nullptr, *shelf = nullptr;
    QComboBox* PUBLISHER = nullptr;
    QLineEdit *YEAR = nullptr, *EDITION = nullptr, *language = nullptr, *original = nullptr;
    QComboBox* STORE = nullptr;
    QLineEdit *PRICE = nullptr, *purchasedate = nullptr;
    QWidget *panel3 = nullptr, *panel4 = nullptr, *panel5 = nullptr;
    QLineEdit *STORERATE = nullptr, *STOREWEBSITE = nullptr, *TITLERATING = nullptr;
    QPlainTextEdit* TITLEREVIEW = nullptr;
    QLineEdit *Address = nullptr, *PUBCITY = nullptr, *PUBSTATE = nullptr, *PUBZIP = nullptr,
              *PUBWEBSITE = nullptr;
    QWidget* panel6 = nullptr;
    QLabel* label23 = nullptr;
    QCheckBox* autosave = nullptr;
    QPushButton *button1 = nullptr, *button19 = nullptr, *button2 = nullptr;
    FileDialogSettings openFileDialog2; // the cover picture
    void buildEntryView();
    void buildEntryFields();
    void resetform();
    // The form's texts, every box; compared with those it had when last reset or filled to
    // tell whether the user typed a DVD that is not stored.
    QStringList entryFormTexts() const;
    void markEntryFormAtRest() { entryFormAtRest = entryFormTexts(); }
    QStringList entryFormAtRest;
    void button1_Click();  // Add / Edit / Copy
    void button19_Click(); // Add + Return
    void button2_Click();  // Cancel
    void label23_Click();  // open or close the detailed sections
    // The four insertions of the form's texts. False when nothing was stored: the record an
    // Edit was opened on is gone and the user chose to go on editing.
    bool storeRecord();
    void button21_Click(); // Browse
    void openFileDialog2_FileOk(const QString& path);
    void cvrss_TextChanged();
    // Drops: every drop target takes plain text only, which replaces its whole text.
    void acceptTextDrops(QWidget* target);
    void LNAME_DragEnter(QDragEnterEvent* event);
    void textBox_DragDrop(QWidget* target, QDropEvent* event);
    // Look-ups and pick lists: the form fills itself from the live catalog.
    void gettitle(const QString& key);
    void fillFromRecord(const catalog::DataRow& row); // every record field but the title
    void getrating(const QString& key);
    void getpublisher(const QString& key);
    void getstore(const QString& key);
    void TITLE_Leave();
    void PUBLISHER_TextChanged();
    void STORE_TextChanged();
    void setupcombos();
    records::PickListCounts pickListCounts; // what the pick lists offer, kept up to date

    // --- Keyed sorted insertion: every row enters its catalog table through these ---
    catalog::CultureCollation collation;
    // The 23 "Books" texts in column order, after removing the live row `replacing` (an Edit's
    // record; -1 for none); true when a row of the same key was overwritten.
    bool addbook(const QStringList& texts, qsizetype replacing = -1);
    void removeRecord(qsizetype row); // a live "Books" row, as Delete removes it
    // A row of "Publishers", "Rating" or "Store", every column (see entryRow).
    void addpublisher(const QStringList& texts);
    void addrating(const QStringList& texts);
    void addstore(const QStringList& texts);
    void addloan(const QString& name, const QString& add, const QString& city, const QString& state,
                 const QString& zip, const QString& isbn, const QString& date);

    // --- Loan view (panel9) ---
    QWidget* panel9 = nullptr;
    QLabel *label24 = nullptr, *label25 = nullptr, *LADDRESS = nullptr, *LCITY = nullptr,
           *label26 = nullptr, *label27 = nullptr;
    QLineEdit *LNAME = nullptr, *LADD = nullptr, *LCIT = nullptr, *LSTATE = nullptr,
              *LZIP = nullptr;
    QPushButton *button8 = nullptr, *button9 = nullptr;
    void buildLoanView();
    void button10_Click(); // Loan Out
    void button11_Click(); // Return
    void button17_Click(); // Status
    void button8_Click();  // loan view: Done
    void button9_Click();  // loan view: Cancel
    void clearloan();
    void menuItem25_Click(); // Loan Out Report
    void menuItem26_Click(); // Loan History Report
    void showloantable();
    void showloanhistorytable();
    // Loan terms: a due date (empty: none) and a note, after Zip in the tab order, stored with
    // the loan in one step. The name box completes from earlier borrowers, newest first, and
    // choosing one fills in the address of their latest loan.
    QLabel *dueDateLabel = nullptr, *loanNoteLabel = nullptr;
    DueDateEdit* dueDateBox = nullptr;
    QLineEdit* loanNoteBox = nullptr;
    QCompleter* borrowerCompleter = nullptr;
    QAction *overdueLoansAction = nullptr, *loanSettingsAction = nullptr;
    void buildLoanTerms();
    void borrowerChosen(const QString& name);
    int loanPeriodDays() const;      // the default loan period, a setting; 0: no due date
    void loanSettingsAction_Click(); // Borrow: Loan Settings...
    void showoverduetable();         // Borrow: Overdue Loans
    // The overdue bar across the top of the collection view: never a modal box. Checked when
    // a catalog opens and once a day while it stays open; Dismiss hides it until then.
    QFrame* overdueBar = nullptr;
    QLabel* overdueText = nullptr;
    QPushButton *overdueShow = nullptr, *overdueDismiss = nullptr;
    QTimer* overdueTimer = nullptr;
    QDate overdueCheckedOn;
    bool overdueDismissed = false; // until the next day's check
    void buildOverdueBar();
    void checkOverdueLoans();
    void refreshOverdueBar(); // after a loan or return, while the bar shows

    // --- Report area (panel10): report designer (panel17) and report viewer (panel18) ---
    QWidget* panel10 = nullptr;
    QWidget* panel17 = nullptr;
    QWidget* panel18 = nullptr;
    QWidget* filter = nullptr;
    QLabel *label28 = nullptr, *label40 = nullptr;
    QListWidget *listBox1 = nullptr, *listBox2 = nullptr; // available and chosen fields
    QPushButton *button12 = nullptr, *button13 = nullptr, *button14 = nullptr, *button18 = nullptr;
    QCheckBox* usefilter = nullptr;
    QComboBox* filterfield = nullptr;
    QLineEdit* filtertarget = nullptr;
    QWidget* panel19 = nullptr; // the viewer's bar
    QToolButton *button30 = nullptr, *button31 = nullptr, *button28 = nullptr, *button29 = nullptr;
    QTableView* dataGrid2 = nullptr;
    ReportTableModel* reportModel = nullptr;    // the report set's first table
    ReportSortModel* reportSortModel = nullptr; // header-click order, for the display only
    FileDialogSettings openFileDialog3;
    FileDialogSettings saveFileDialog2;
    void buildReportArea();
    void buildReportDesigner();
    void buildReportViewer();
    // Replaces rptds by `report` and shows its first table in the viewer: the one way every
    // producer of a report shows it.
    void showreport(catalog::DataSet report);
    void menuItem11_Click(); // Report Wizard
    void button12_Click();   // designer: move the selected field right
    void button13_Click();   // designer: move the selected field back
    void button14_Click();   // designer: Report
    void button18_Click();   // designer: Cancel
    void usefilter_CheckedChanged();
    void button30_Click(); // Load Report
    void openFileDialog3_FileOk(const QString& path);
    void button31_Click(); // viewer: save
    void saveFileDialog2_FileOk(const QString& path);
    void button28_Click(); // viewer: PDF
    void button29_Click(); // viewer: close

    // --- Count box (panel11) ---
    QWidget* panel11 = nullptr;
    QComboBox* countfield = nullptr;
    QLabel* label41 = nullptr;
    QLineEdit* textBox1 = nullptr;
    QPushButton* button20 = nullptr;
    void buildCountBox();
    void menuItem13_Click(); // Count Wizard
    void button20_Click();   // Count

    // --- Statistics window: figures and charts over the whole collection, beside the views ---
    QAction* menuItemStatistics = nullptr;        // Collection → Statistics…
    StatisticsWindow* statisticsWindow = nullptr; // made at the first use, hidden when closed
    void buildStatisticsCommand();
    void showStatistics();

    // --- About view (panel14) and help ---
    QWidget* panel14 = nullptr;
    QLabel *label53 = nullptr, *label52 = nullptr, *label51 = nullptr;
    QPushButton* button36 = nullptr;
    void buildAboutView();
    void menuItem22_Click(); // About
    void menuItem23_Click(); // Index: the help file
    void button36_Click();   // about view: back

    // --- Import view (panel20, inside the entry view's top section) ---
    QWidget* panel20 = nullptr;
    QLabel *label54 = nullptr, *label55 = nullptr;
    QLineEdit* dir = nullptr;
    QPushButton *button32 = nullptr, *button33 = nullptr;
    void buildImportView();
    void menuItem27_Click(); // Import Version 1 DVD
    void button32_Click();   // Import
    void button33_Click();   // Cancel
    // After a failed import: offers newer data-access drivers when the system has old ones.
    void checkDataAccessVersion();

    // --- Import from another cataloguer's file (a dialog of its own) ---
    FileDialogSettings importFileDialog;
    void menuItem28_Click(); // File > Import...

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void watchViewSwitches();
    void viewSwitched(QWidget* view, bool shown);
    void focusAfterSwitch();
    void rememberFocus(QWidget* old, QWidget* now);
    QWidgetList coveredControls() const;
    bool isCovered(const QWidget* control, const QWidgetList& covered) const;

    Desktop& m_desktop;
    bool m_loaded = false;
    bool m_focusPending = false;
    // The grid edit under way: refused when the snapshot no longer matches the catalog, and
    // the row as it was, for the counts.
    struct GridEdit {
        bool refused = false;
        std::optional<catalog::DataRow> before;
        bool recording = false; // the edit is a step of the history
    } m_gridEdit;
    QObject* m_viewWatch = nullptr;
    // Per view in the client area: the control that last had the focus there, and where the
    // cursor of its text stood as the focus left it (-1 while it has not left).
    struct FocusPlace {
        QPointer<QWidget> control;
        int cursor = -1;
    };
    QHash<const QWidget*, FocusPlace> m_lastFocus;
    QMetaObject::Connection m_focusWatch;

public:
    Desktop& desktop() { return m_desktop; }
};

// Client area of the main window as built, below the menu bar.
inline constexpr int kClientWidth = 1000;
inline constexpr int kClientHeight = 533;
