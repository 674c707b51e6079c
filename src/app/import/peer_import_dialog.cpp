// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/import/peer_import_dialog.h"

#include "catalog/catalog_schema.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// At most this many non-empty values of a column are joined into its Values cell; fillMapping
// stops scanning rows as soon as it has collected that many.
constexpr int kSampleCount = 3;

// Item 0 of every target combo. targetOf treats index 0 as no target, so this caption never
// reaches the mapping itself.
const QString kNotImported = u"not imported"_s;

// The delimiters and encodings offered beside detection; the data of each item is what the
// reader is told ("" detects).
const std::pair<QString, QString> kDelimiters[] = {
    {u"Detect"_s, QString()}, {u"Comma"_s, u","_s},        {u"Semicolon"_s, u";"_s},
    {u"Tab"_s, u"\t"_s},      {u"Vertical bar"_s, u"|"_s},
};
// Same shape as kDelimiters: the caption is shown, and the data string is what readOptions hands
// the reader as the encoding.
const std::pair<QString, QString> kEncodings[] = {
    {u"Detect"_s, QString()},
    {u"UTF-8"_s, u"UTF-8"_s},
    {u"UTF-16"_s, u"UTF-16"_s},
    {u"Windows-1252"_s, u"Windows-1252"_s},
};

// Finds the kDelimiters entry whose data equals the delimiter and lowercases its caption, so ';'
// gives "semicolon". The Detect entry's empty data cannot match a single character.
QString delimiterName(QChar delimiter) {
    for (const auto& [name, text] : kDelimiters) {
        if (text == QString(delimiter))
            return name.toLower();
    }
    // A delimiter outside the list is shown quoted, so ':' gives “:”.
    return u"\u201C"_s + delimiter + u"\u201D"_s;
}

// Uses the singular only for exactly 1, so 0 takes the plural. In an English locale: "0 rows", "1
// row", "1,234 rows".
QString countText(qsizetype count, const QString& one, const QString& many) {
    return QLocale().toString(qlonglong(count)) + u' ' + (count == 1 ? one : many);
}

// What was read and how: "CSV, UTF-8, comma-separated, with a header row: 30 rows".
QString formatText(const peer::SourceFile& file) {
    // Starts from the format's name and adds details that depend on the format.
    QString text = peer::formatName(file.format);
    // Only CSV reports encoding, delimiter and header row, the three options the dialog lets the
    // user change.
    if (file.format == peer::Format::Csv) {
        text += u", "_s + file.encoding + u", "_s + delimiterName(file.delimiter) +
                u"-separated, "_s + (file.header ? u"with a header row"_s : u"no header row"_s);
    } else if (!file.title.isEmpty()) {
        // Other formats add their title in curly quotes, and only when the file has one.
        text += u", \u201C"_s + file.title + u"\u201D"_s;
    }
    // Every format ends with the row count, e.g. "…: 30 rows".
    return text + u": "_s + countText(file.table.rows.size(), u"row"_s, u"rows"_s);
}

} // namespace

// One line per source row: where it stands in the file, its title and ID as the catalog would
// take them, and what the import would do with it.
class PreviewModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The pointer swap is wrapped in a model reset so attached views requery every row. The
    // pointers are not owned; the dialog passes its own members and calls show again whenever it
    // replaces them.
    void show(const peer::ImportPlan* plan, const peer::Preview* preview) {
        beginResetModel();
        m_plan = plan;
        m_preview = preview;
        endResetModel();
    }
    // One row per plan record. A null plan, such as after a failed read, gives an empty table.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_plan ? 0 : int(m_plan->records.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    // headers.value returns an empty string for a section past the fifth.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList headers = {u"Where"_s, u"DVD"_s, u"ID"_s, u"Import as"_s,
                                            u"Why"_s};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers.value(section);
    }
    // Only the display role is answered. The preview row is read at the same index as the plan
    // record, so the two are expected to be parallel.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_plan || role != Qt::DisplayRole || !index.isValid())
            return {};
        const qsizetype row = index.row();
        const peer::PreviewRow& shown = m_preview->rows[row];
        switch (index.column()) {
        case 0:
            // The source decides how a row's position is described.
            return m_plan->source.placeOf(row);
        case 1:
            return m_plan->records[row].book[catalog::BookTitle];
        case 2:
            return m_plan->records[row].book[catalog::BookId];
        case 3:
            return peer::rowClassName(shown.kind);
        default:
            return shown.detail;
        }
    }

private:
    // Both point into PeerImportDialog's m_plan and m_preview, or are null together.
    const peer::ImportPlan* m_plan = nullptr;
    const peer::Preview* m_preview = nullptr;
};

// Only the widgets are built here. Nothing is read until the caller calls readFile, as
// menuItem28_Click does before open.
PeerImportDialog::PeerImportDialog(QWidget* parent, QString path, const catalog::DataSet& catalog,
                                   const catalog::CultureCollation& collation, MappingMemory memory,
                                   Importer importer)
    : QDialog(parent), m_path(std::move(path)), m_catalog(catalog), m_collation(collation),
      m_memory(std::move(memory)), m_importer(std::move(importer)) {
    build();
}

PeerImportDialog::~PeerImportDialog() = default;

// Lays the dialog out top to bottom: file and format, CSV options, field mapping, counts and
// preview, duplicate mode, progress, message, buttons.
void PeerImportDialog::build() {
    setObjectName(u"peerImportDialog"_s);
    setWindowTitle(u"Import"_s);
    auto* layout = new QVBoxLayout(this);

    auto* about = new QFormLayout();
    fileLabel = new QLabel(QFileInfo(m_path).fileName(), this);
    fileLabel->setObjectName(u"fileLabel"_s);
    fileLabel->setToolTip(m_path);
    formatLabel = new QLabel(this);
    formatLabel->setObjectName(u"formatLabel"_s);
    about->addRow(u"File:"_s, fileLabel);
    about->addRow(u"Read as:"_s, formatLabel);
    layout->addLayout(about);

    auto* options = new QHBoxLayout();
    delimiterBox = new QComboBox(this);
    delimiterBox->setObjectName(u"delimiterBox"_s);
    for (const auto& [name, text] : kDelimiters)
        delimiterBox->addItem(name, text);
    encodingBox = new QComboBox(this);
    encodingBox->setObjectName(u"encodingBox"_s);
    for (const auto& [name, text] : kEncodings)
        encodingBox->addItem(name, text);
    headerBox = new QCheckBox(u"First row names the columns"_s, this);
    headerBox->setObjectName(u"headerBox"_s);
    headerBox->setChecked(true);
    auto* delimiterLabel = new QLabel(u"&Delimiter:"_s, this);
    delimiterLabel->setBuddy(delimiterBox);
    auto* encodingLabel = new QLabel(u"&Encoding:"_s, this);
    encodingLabel->setBuddy(encodingBox);
    options->addWidget(delimiterLabel);
    options->addWidget(delimiterBox);
    options->addWidget(encodingLabel);
    options->addWidget(encodingBox);
    options->addWidget(headerBox);
    options->addStretch();
    layout->addLayout(options);
    // Any change to a read option re-reads the whole file with readOptions, which rebuilds the
    // mapping and preview.
    const auto reread = [this] {
        if (!m_filling)
            readFile();
    };
    connect(delimiterBox, &QComboBox::currentIndexChanged, this, reread);
    connect(encodingBox, &QComboBox::currentIndexChanged, this, reread);
    connect(headerBox, &QCheckBox::toggled, this, reread);

    auto* fieldsLabel = new QLabel(u"&Fields:"_s, this);
    // Columns: the file's field name, sample values, and a combo cell widget choosing the catalog
    // field.
    mappingTable = new QTableWidget(0, 3, this);
    mappingTable->setObjectName(u"mappingTable"_s);
    mappingTable->setHorizontalHeaderLabels(
        {u"Field in the file"_s, u"Values"_s, u"Goes to the catalog field"_s});
    mappingTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mappingTable->verticalHeader()->hide();
    // Cells are read-only; only the combo in column 2 changes the mapping.
    mappingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mappingTable->setTabKeyNavigation(false);
    fieldsLabel->setBuddy(mappingTable);
    layout->addWidget(fieldsLabel);
    layout->addWidget(mappingTable, 2);

    countsLabel = new QLabel(this);
    countsLabel->setObjectName(u"countsLabel"_s);
    layout->addWidget(countsLabel);
    previewTable = new QTableView(this);
    previewTable->setObjectName(u"previewTable"_s);
    m_previewModel = new PreviewModel(previewTable);
    previewTable->setModel(m_previewModel);
    previewTable->verticalHeader()->hide();
    previewTable->horizontalHeader()->setStretchLastSection(true);
    previewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    previewTable->setTabKeyNavigation(false);
    layout->addWidget(previewTable, 2);

    // Each radio button's id is its ImportMode value, so mode() can turn checkedId straight back
    // into a mode.
    auto* modes = new QGroupBox(u"A DVD that is already in the catalog"_s, this);
    auto* modeLayout = new QVBoxLayout(modes);
    modeButtons = new QButtonGroup(this);
    const std::pair<peer::ImportMode, QString> modeCaptions[] = {
        {peer::ImportMode::Append, u"&Append: keep it as it is, add only new DVDs"_s},
        {peer::ImportMode::Merge, u"&Merge: fill its empty fields from the file"_s},
        {peer::ImportMode::Replace, u"&Replace: the file's values replace its own"_s},
    };
    for (const auto& [mode, caption] : modeCaptions) {
        auto* button = new QRadioButton(caption, modes);
        button->setObjectName(peer::modeName(mode) + u"Button"_s);
        modeButtons->addButton(button, int(mode));
        modeLayout->addWidget(button);
    }
    // Append is checked from the start, so the exclusive group always has a checked id before an
    // import begins.
    modeButtons->button(int(peer::ImportMode::Append))->setChecked(true);
    layout->addWidget(modes);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(u"progressBar"_s);
    // Shown only while startImport runs.
    progressBar->hide();
    layout->addWidget(progressBar);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(u"messageLabel"_s);
    messageLabel->setWordWrap(true);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(messageLabel);

    auto* buttons = new QDialogButtonBox(this);
    importButton = buttons->addButton(u"&Import"_s, QDialogButtonBox::AcceptRole);
    importButton->setObjectName(u"importButton"_s);
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(u"cancelButton"_s);
    importButton->setDefault(true);
    connect(importButton, &QPushButton::clicked, this, [this] { startImport(); });
    // Routed through the reject override, which during an import only requests cancellation.
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(880, 680);
}

// Empty data strings from the "Detect" items leave the delimiter and encoding to detection.
peer::ReadOptions PeerImportDialog::readOptions() const {
    peer::ReadOptions options;
    options.delimiter = delimiterBox->currentData().toString();
    options.encoding = encodingBox->currentData().toString();
    options.header = headerBox->isChecked();
    return options;
}

// On a read error every derived state is cleared and Import is disabled, so no stale plan from an
// earlier read can be imported; returns false. On success it picks a mapping, then refreshes the
// table and preview.
bool PeerImportDialog::readFile() {
    messageLabel->clear();
    try {
        m_file = peer::readSourceFile(m_path, readOptions());
    } catch (const std::exception& error) {
        m_file.reset();
        m_plan.reset();
        m_preview = {};
        m_previewModel->show(nullptr, nullptr);
        mappingTable->setRowCount(0);
        formatLabel->clear();
        countsLabel->clear();
        messageLabel->setText(QString::fromUtf8(error.what()));
        importButton->setEnabled(false);
        return false;
    }
    // The delimiter, encoding and header options are enabled only for CSV files.
    const bool csv = m_file->format == peer::Format::Csv;
    for (QWidget* option : {static_cast<QWidget*>(delimiterBox), static_cast<QWidget*>(encodingBox),
                            static_cast<QWidget*>(headerBox)})
        option->setEnabled(csv);
    formatLabel->setText(formatText(*m_file));
    // Mappings are remembered per header key of the columns. With no recall function, or nothing
    // remembered, guessMapping proposes one instead.
    const QString remembered =
        m_memory.recall ? m_memory.recall(peer::headerKey(m_file->table.columns)) : QString();
    m_mapping = remembered.isEmpty() ? peer::guessMapping(*m_file)
                                     : peer::mappingFromText(remembered, m_file->table.columns);
    fillMapping();
    updatePreview();
    return true;
}

void PeerImportDialog::fillMapping() {
    // Setting each combo's current index emits currentIndexChanged. The flag makes mappingChanged
    // ignore those signals while the table is only partly built.
    m_filling = true;
    const peer::SourceTable& table = m_file->table;
    mappingTable->setRowCount(int(table.columns.size()));
    for (int column = 0; column < table.columns.size(); ++column) {
        mappingTable->setItem(column, 0, new QTableWidgetItem(table.columns[column]));
        QStringList samples;
        // Rows are scanned in order, empty values skipped, and newlines turned into spaces so a
        // sample stays on one line.
        for (const QStringList& row : table.rows) {
            if (samples.size() == kSampleCount)
                break;
            if (!row[column].isEmpty())
                samples.append(QString(row[column]).replace(u'\n', u' '));
        }
        mappingTable->setItem(column, 1, new QTableWidgetItem(samples.join(u" \u00B7 "_s)));
        auto* target = new QComboBox(mappingTable);
        target->setObjectName(u"target%1"_s.arg(column));
        target->addItem(kNotImported);
        target->addItems(peer::targetNames());
        // A column with no entry in targets gives an empty name and selects "not imported". A name
        // missing from targetNames makes findText return -1, which targetOf also reads as no
        // target.
        const QString chosen = m_mapping.targets.value(column);
        target->setCurrentIndex(chosen.isEmpty() ? 0 : target->findText(chosen));
        connect(target, &QComboBox::currentIndexChanged, this, [this] { mappingChanged(); });
        mappingTable->setCellWidget(column, 2, target);
    }
    mappingTable->resizeColumnToContents(0);
    mappingTable->resizeColumnToContents(2);
    m_filling = false;
}

// Index 0 ("not imported") and -1 (nothing selected) both give an empty string; otherwise the
// target name is the combo's text.
QString PeerImportDialog::targetOf(int column) const {
    const auto* box = qobject_cast<const QComboBox*>(mappingTable->cellWidget(column, 2));
    if (!box || box->currentIndex() <= 0)
        return QString();
    return box->currentText();
}

peer::ImportMode PeerImportDialog::mode() const {
    return peer::ImportMode(modeButtons->checkedId());
}

// Every column's target is re-read, not just the one that changed, then the plan and preview are
// rebuilt. Ignored during fillMapping and when no file was read.
void PeerImportDialog::mappingChanged() {
    if (m_filling || !m_file)
        return;
    for (int column = 0; column < mappingTable->rowCount(); ++column)
        m_mapping.targets[column] = targetOf(column);
    updatePreview();
}

// Planning comes before previewing because the preview is computed from the plan. If either
// throws, both are cleared and the error is shown.
void PeerImportDialog::updatePreview() {
    messageLabel->clear();
    try {
        m_plan = peer::planImport(*m_file, m_mapping);
        m_preview = peer::previewImport(*m_plan, m_catalog, m_collation);
    } catch (const std::exception& error) {
        m_plan.reset();
        m_preview = {};
        messageLabel->setText(QString::fromUtf8(error.what()));
    }
    // Pointers to the members themselves stay valid until the next replan, which calls show again.
    m_previewModel->show(m_plan ? &*m_plan : nullptr, m_plan ? &m_preview : nullptr);
    // Import is possible only while a plan exists.
    importButton->setEnabled(m_plan.has_value());
    if (!m_plan) {
        countsLabel->clear();
        return;
    }
    using peer::RowClass;
    // Only "possible duplicate" has a different plural, giving for example "2 new, 0 the same, 1
    // conflicting, 1 possible duplicate, 0 refused".
    countsLabel->setText(
        countText(m_preview.count(RowClass::New), u"new"_s, u"new"_s) + u", "_s +
        countText(m_preview.count(RowClass::Same), u"the same"_s, u"the same"_s) + u", "_s +
        countText(m_preview.count(RowClass::Conflicting), u"conflicting"_s, u"conflicting"_s) +
        u", "_s +
        countText(m_preview.count(RowClass::PossibleDuplicate), u"possible duplicate"_s,
                  u"possible duplicates"_s) +
        u", "_s + countText(m_preview.count(RowClass::Refused), u"refused"_s, u"refused"_s));
}

// m_importing blocks a second start while processEvents in showProgress runs. The mapping is
// remembered before importing, so it is kept even if the import is cancelled or fails.
void PeerImportDialog::startImport() {
    if (!m_plan || m_importing)
        return;
    if (m_memory.remember)
        m_memory.remember(peer::headerKey(m_file->table.columns),
                          peer::mappingText(m_mapping, m_file->table.columns));
    m_importing = true;
    m_cancelRequested = false;
    // Each control's earlier enabled state is recorded so it can be restored afterwards; CSV
    // options disabled for a Tellico file stay disabled.
    const QList<QWidget*> controls = {delimiterBox, encodingBox,  headerBox,
                                      mappingTable, previewTable, importButton};
    QList<bool> enabled;
    for (QWidget* control : controls) {
        enabled.append(control->isEnabled());
        control->setEnabled(false);
    }
    // The mode buttons are re-enabled unconditionally afterwards, since all of them start enabled.
    for (QAbstractButton* button : modeButtons->buttons())
        button->setEnabled(false);
    messageLabel->clear();
    // The range starts at the record count; showProgress resets the maximum to whatever total the
    // importer reports.
    progressBar->setRange(0, int(m_plan->records.size()));
    progressBar->setValue(0);
    progressBar->show();
    bool imported = false;
    try {
        // The importer returns true when it finished and false when it was cancelled. If it
        // throws, imported stays false and the error is shown.
        imported = m_importer(*m_plan, m_preview, mode(), [this](qsizetype done, qsizetype total) {
            return showProgress(done, total);
        });
    } catch (const std::exception& error) {
        messageLabel->setText(QString::fromUtf8(error.what()) +
                              u"\nNothing was imported; the catalog is as it was."_s);
    }
    m_importing = false;
    if (imported) {
        // Closing here is the only way a completed import leaves the dialog.
        accept();
        return;
    }
    progressBar->hide();
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i]->setEnabled(enabled[i]);
    for (QAbstractButton* button : modeButtons->buttons())
        button->setEnabled(true);
    // An empty message means nothing was thrown, so a false result is reported as a cancellation.
    if (messageLabel->text().isEmpty())
        messageLabel->setText(u"The import was cancelled; the catalog is as it was."_s);
}

// The dialog stays responsive while the rows are written: Cancel (or Escape) is read between
// batches, and the import then leaves the catalog as it was.
bool PeerImportDialog::showProgress(qsizetype done, qsizetype total) {
    // processEvents lets a Cancel click or Escape reach reject, which sets m_cancelRequested.
    // Returning false then tells the importer to stop.
    progressBar->setMaximum(int(total));
    progressBar->setValue(int(done));
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

// Escape and the Cancel button both land here. During an import only the flag is set and the
// dialog stays open until the importer returns; otherwise it closes normally.
void PeerImportDialog::reject() {
    if (m_importing) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}
