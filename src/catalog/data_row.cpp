// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_row.h"

#include "catalog/row_block.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace catalog {

void rowTooLong() {
    throw std::length_error("A row's texts are too long to store.");
}

using Block = DataRow::Block;

DataRow::DataRow(qsizetype columnCount)
    : d(makeBlock(
          columnCount, QList<qsizetype>(), [](qsizetype) { return QStringView(); },
          ownBlockMemory)) {}

void DataRow::retain() const {
    if (d != nullptr)
        d->ref.ref();
}

void DataRow::release() {
    if (d != nullptr && !d->ref.deref()) {
        if (d->slab != 0)
            RowSlab::of(d)->release();
        else
            std::free(d);
    }
    d = nullptr;
}

qsizetype DataRow::cellCount() const {
    return d == nullptr ? 0 : d->width;
}

bool DataRow::isSet(qsizetype column) const {
    return d != nullptr && column >= 0 && d->span(column).first >= 0;
}

qsizetype DataRow::nextSetCell(qsizetype column) const {
    if (d == nullptr)
        return -1;
    const qint32* s = d->slotData();
    column = std::max<qsizetype>(column, 0);
    if (d->sparse == 0) {
        for (; column < d->slotCount; ++column) {
            if (s[column] >= 0)
                return column;
        }
        return -1;
    }
    const qsizetype pair = d->firstPairFrom(column);
    return pair == d->slotCount ? -1 : s[2 * pair];
}

QStringView DataRow::view(qsizetype column) const {
    if (d == nullptr || column < 0)
        return {};
    const auto [from, to] = d->span(column);
    if (from < 0)
        return {};
    return QStringView(d->text() + from, to - from);
}

std::optional<QString> DataRow::value(qsizetype column) const {
    if (!isSet(column))
        return std::nullopt;
    return view(column).toString();
}

void DataRow::replaceCell(qsizetype column, QStringView text, bool set) {
    if (column < 0)
        throw LookupError(u"Cannot find column "_s + QString::number(column) + u'.');
    QList<qsizetype> setColumns;
    if (d != nullptr) {
        const qint32* s = d->slotData();
        for (qsizetype i = 0; i < d->slotCount; ++i) {
            if (d->sparse != 0)
                setColumns.append(s[2 * i]);
            else if (s[i] >= 0)
                setColumns.append(i);
        }
    }
    const auto at = std::lower_bound(setColumns.begin(), setColumns.end(), column);
    const bool wasSet = at != setColumns.end() && *at == column;
    if (set && !wasSet)
        setColumns.insert(at, column);
    else if (!set && wasSet)
        setColumns.erase(at);
    Block* block = makeBlock(
        std::max(cellCount(), column + 1), setColumns,
        [&](qsizetype c) { return c == column ? text : view(c); }, ownBlockMemory);
    release();
    d = block;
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

bool operator==(const DataRow& a, const DataRow& b) {
    if (a.d == b.d)
        return true;
    if (a.cellCount() != b.cellCount())
        return false;
    for (qsizetype c = 0; c < a.cellCount(); ++c) {
        if (a.isSet(c) != b.isSet(c) || a.view(c) != b.view(c))
            return false;
    }
    return true;
}

} // namespace catalog
