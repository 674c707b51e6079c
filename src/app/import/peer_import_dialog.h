// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The import of another cataloguer's file: what was read and how, which catalog field each of
// its columns goes to, and what the import would do, all before anything is written. Import
// hands the plan to the window, which writes it as one change of the catalog; Cancel leaves
// everything as it was.

#include "import/peer_apply.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class PreviewModel;

class PeerImportDialog final : public QDialog {
    Q_OBJECT
public:
    // Where the mappings a user made are kept between imports, by the file's header.
    struct MappingMemory {
        std::function<QString(const QString& headerKey)> recall;
        std::function<void(const QString& headerKey, const QString& mapping)> remember;
    };
    // Writes the plan into the catalog, telling the dialog's progress; false when cancelled.
    using Importer = std::function<bool(const peer::ImportPlan&, const peer::Preview&,
                                        peer::ImportMode, const peer::ImportProgress&)>;

    PeerImportDialog(QWidget* parent, QString path, const catalog::DataSet& catalog,
                     const catalog::CultureCollation& collation, MappingMemory memory,
                     Importer importer);
    ~PeerImportDialog() override;

    // Reads the file with the options shown; false (and the reason shown) when it cannot be.
    bool readFile();

    // The controls, for the window's tests.
    QLabel* fileLabel = nullptr;
    QLabel* formatLabel = nullptr;
    QComboBox* delimiterBox = nullptr;
    QComboBox* encodingBox = nullptr;
    QCheckBox* headerBox = nullptr;
    QTableWidget* mappingTable = nullptr;
    QLabel* countsLabel = nullptr;
    QTableView* previewTable = nullptr;
    QButtonGroup* modeButtons = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* messageLabel = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // The catalog field chosen for source column `column`, "" when it is not imported.
    QString targetOf(int column) const;
    peer::ImportMode mode() const;

protected:
    void reject() override;

private:
    void build();
    void fillMapping();
    void mappingChanged();
    void updatePreview();
    void startImport();
    bool showProgress(qsizetype done, qsizetype total);
    peer::ReadOptions readOptions() const;

    QString m_path;
    const catalog::DataSet& m_catalog;
    const catalog::CultureCollation& m_collation;
    MappingMemory m_memory;
    Importer m_importer;
    std::optional<peer::SourceFile> m_file;
    peer::Mapping m_mapping;
    std::optional<peer::ImportPlan> m_plan;
    peer::Preview m_preview;
    PreviewModel* m_previewModel = nullptr;
    bool m_importing = false;
    bool m_cancelRequested = false;
    bool m_filling = false;
};
