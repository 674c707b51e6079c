#include "records/data_table_model.h"

#include <utility>

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::bind(catalog::DataSet* set, const QString& tableName) {
    beginResetModel();
    m_set = set;
    m_tableIndex = set ? set->findTable(tableName) : -1;
    endResetModel();
}

void DataTableModel::unbind() {
    bind(nullptr, QString());
}

void DataTableModel::refresh() {
    beginResetModel();
    endResetModel();
}

// Reading goes through a const reference so that a set shared with a snapshot is never
// copied just to be looked at.
const catalog::DataTable* DataTableModel::table() const {
    if (!m_set || m_tableIndex < 0 || m_tableIndex >= std::as_const(*m_set).tableCount())
        return nullptr;
    return &std::as_const(*m_set).table(m_tableIndex);
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    const catalog::DataTable* t = table();
    return parent.isValid() || !t ? 0 : static_cast<int>(t->rowCount());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    const catalog::DataTable* t = table();
    return parent.isValid() || !t ? 0 : static_cast<int>(t->columnCount());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return table()->row(index.row()).text(index.column());
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const QString text = value.toString();
    if (table()->row(index.row()).isSet(index.column()) &&
        table()->row(index.row()).view(index.column()) == text)
        return false;
    m_set->table(m_tableIndex).setText(index.row(), index.column(), text);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    const catalog::DataTable* t = table();
    if (orientation == Qt::Horizontal) {
        if (!t || section < 0 || section >= t->columnCount())
            return QVariant();
        return t->columnName(section);
    }
    // The row headers are blank markers, as in the catalog's own order there is no number
    // worth showing.
    return QString();
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}
