#include "catalog/data_set.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

qint32 encodeEnd(qsizetype end, bool set) {
    const auto e = static_cast<qint32>(end);
    return set ? e : -(e + 1);
}

qsizetype decodeEnd(qint32 stored) {
    return stored >= 0 ? stored : -(stored + 1);
}

LookupError lookupError(const QString& message) {
    return LookupError(message.toStdString());
}

} // namespace

// ---- DataRow ----------------------------------------------------------------------------

DataRow::DataRow() : d(new Cells) {}

DataRow::DataRow(qsizetype columnCount) : d(new Cells) {
    d->ends.fill(encodeEnd(0, false), columnCount);
}

qsizetype DataRow::start(qsizetype column) const {
    return column == 0 ? 0 : decodeEnd(d->ends[column - 1]);
}

bool DataRow::isSet(qsizetype column) const {
    return column >= 0 && column < d->ends.size() && d->ends[column] >= 0;
}

QStringView DataRow::view(qsizetype column) const {
    if (column < 0 || column >= d->ends.size())
        return {};
    const qsizetype from = start(column);
    return QStringView(d->chars).sliced(from, decodeEnd(d->ends[column]) - from);
}

std::optional<QString> DataRow::value(qsizetype column) const {
    if (!isSet(column))
        return std::nullopt;
    return view(column).toString();
}

void DataRow::ensureCells(qsizetype count) {
    if (count > d->ends.size())
        d->ends.resize(count, encodeEnd(d->chars.size(), false));
}

void DataRow::replaceCell(qsizetype column, QStringView text, bool set) {
    if (column < 0)
        throw lookupError(u"Cannot find column "_s + QString::number(column) + u'.');
    if (d->chars.size() - view(column).size() + text.size() > std::numeric_limits<qint32>::max())
        throw std::length_error("A row's texts are too long to store.");
    ensureCells(column + 1);
    const qsizetype from = start(column);
    const qsizetype oldLength = decodeEnd(d->ends[column]) - from;
    d->chars.replace(from, oldLength, text.data(), text.size());
    const qsizetype delta = text.size() - oldLength;
    d->ends[column] = encodeEnd(from + text.size(), set);
    if (delta != 0) {
        for (qsizetype c = column + 1; c < d->ends.size(); ++c)
            d->ends[c] = encodeEnd(decodeEnd(d->ends[c]) + delta, d->ends[c] >= 0);
    }
}

DataRow DataRow::fromSlices(QStringView chars, const QList<CellSlice>& cells) {
    qsizetype total = 0;
    for (const CellSlice& cell : cells)
        total += cell.set ? cell.length : 0;
    if (total > std::numeric_limits<qint32>::max())
        throw std::length_error("A row's texts are too long to store.");
    DataRow row;
    Cells& d = *row.d;
    d.chars.reserve(total);
    d.ends.reserve(cells.size());
    for (const CellSlice& cell : cells) {
        if (cell.set)
            d.chars.append(chars.sliced(cell.start, cell.length));
        d.ends.append(encodeEnd(d.chars.size(), cell.set));
    }
    return row;
}

void DataRow::setText(qsizetype column, QStringView text) {
    replaceCell(column, text, true);
}

void DataRow::setValue(qsizetype column, const std::optional<QString>& value) {
    if (value)
        setText(column, *value);
    else
        unset(column);
}

void DataRow::unset(qsizetype column) {
    replaceCell(column, {}, false);
}

// ---- look-up by name --------------------------------------------------------------------

// Exact first, else the single case-insensitive match: "books" finds "Books", but "id"
// finds nothing when both "Id" and "ID" exist.
template <typename NameAt>
qsizetype findNameAmong(qsizetype count, NameAt nameAt, QStringView name) {
    qsizetype caseless = -1;
    int caselessCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& candidate = nameAt(i);
        if (candidate == name)
            return i;
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
            caseless = i;
            ++caselessCount;
        }
    }
    return caselessCount == 1 ? caseless : -1;
}

qsizetype findName(const QStringList& names, QStringView name) {
    return findNameAmong(
        names.size(), [&](qsizetype i) -> const QString& { return names[i]; }, name);
}

// ---- DataTable --------------------------------------------------------------------------

const QString& DataTable::columnName(qsizetype index) const {
    if (index < 0 || index >= m_columns.size())
        throw lookupError(u"Cannot find column "_s + QString::number(index) + u" in table \""_s +
                          m_name + u"\"."_s);
    return m_columns[index];
}

qsizetype DataTable::addColumn(const QString& name) {
    if (m_columns.contains(name))
        throw lookupError(u"A column named \""_s + name + u"\" already belongs to table \""_s +
                          m_name + u"\"."_s);
    m_columns.append(name);
    return m_columns.size() - 1;
}

qsizetype DataTable::findColumn(QStringView name) const {
    return findName(m_columns, name);
}

qsizetype DataTable::column(QStringView name) const {
    const qsizetype index = findColumn(name);
    if (index < 0)
        throw lookupError(u"Column \""_s + name + u"\" does not belong to table \""_s + m_name +
                          u"\"."_s);
    return index;
}

void DataTable::checkRowIndex(qsizetype index, qsizetype limit) const {
    if (index < 0 || index > limit)
        throw lookupError(u"There is no row at position "_s + QString::number(index) +
                          u" in table \""_s + m_name + u"\"."_s);
}

const DataRow& DataTable::row(qsizetype index) const {
    checkRowIndex(index, m_rows.size() - 1);
    return m_rows[index];
}

DataRow& DataTable::row(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    m_order = {};
    return m_rows[index];
}

void DataTable::appendRow(DataRow row) {
    m_order = {};
    m_rows.append(std::move(row));
}

void DataTable::insertRow(qsizetype index, DataRow row) {
    checkRowIndex(index, m_rows.size());
    m_order = {};
    m_rows.insert(index, std::move(row));
}

void DataTable::clearRows() {
    m_order = {};
    m_rows.clear();
}

void DataTable::removeRow(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    m_rows.remove(index);
}

// ---- DataSet ----------------------------------------------------------------------------

QString DataSet::defaultName() {
    return u"NewDataSet"_s;
}

DataTable& DataSet::addTable(DataTable table) {
    if (table.name().isEmpty()) {
        for (int n = 1;; ++n) {
            const QString candidate = u"Table"_s + QString::number(n);
            if (std::none_of(m_tables.cbegin(), m_tables.cend(),
                             [&](const DataTable& t) { return t.name() == candidate; })) {
                table.setName(candidate);
                break;
            }
        }
    } else if (std::any_of(m_tables.cbegin(), m_tables.cend(),
                           [&](const DataTable& t) { return t.name() == table.name(); })) {
        throw lookupError(u"A table named \""_s + table.name() +
                          u"\" already belongs to the data set."_s);
    }
    m_tables.append(std::move(table));
    return m_tables.last();
}

const DataTable& DataSet::table(qsizetype index) const {
    if (index < 0 || index >= m_tables.size())
        throw lookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

DataTable& DataSet::table(qsizetype index) {
    if (index < 0 || index >= m_tables.size())
        throw lookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

qsizetype DataSet::findTable(QStringView name) const {
    return findNameAmong(
        m_tables.size(), [&](qsizetype i) -> const QString& { return m_tables[i].name(); }, name);
}

qsizetype DataSet::tableIndex(QStringView name) const {
    const qsizetype index = findTable(name);
    if (index < 0)
        throw lookupError(u"Cannot find table \""_s + name + u"\"."_s);
    return index;
}

const DataTable& DataSet::table(QStringView name) const {
    return m_tables[tableIndex(name)];
}

DataTable& DataSet::table(QStringView name) {
    return m_tables[tableIndex(name)];
}

} // namespace catalog
