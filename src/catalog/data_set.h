// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table store: a data set of named tables whose columns all hold text.
//
// Every value is text, and a cell is either *set* (possibly to the empty text) or *unset*.
// Unset reads as "" wherever a value is read as text, but files keep the difference: an
// unset cell has no element, an empty one has an empty element.
//
// All three types are values with implicit sharing: copying a data set costs a few
// reference counts whatever its size, and the copy detaches table by table as one side
// writes. The collection grid relies on this, since it snapshots the catalog after every
// stored record.
//
// Single-threaded: a data set, its copies and all they share are read and written on one
// thread, and nothing in the store takes a lock. Reading fills in caches without one (the
// search keys of RowList, the verdicts of xml_names.cpp).

#include "catalog/data_row.h"
#include "catalog/data_table.h"
#include "catalog/row_builder.h"
#include "catalog/row_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace catalog {

// A key or constraint that a data-set file declares on one of its tables. The store neither
// checks nor follows them: they are kept so that a set read from a file and written again
// still declares them.
struct DataConstraint {
    enum class Kind { Unique, Key, KeyRef };
    Kind kind = Kind::Unique;
    QString name;        // as the file names it, an XML name
    QString table;       // the table it constrains
    QStringList columns; // its columns in order, at least one
    QString refer;       // of a key reference: the name of the key or unique it refers to
    // The data-set component's own attributes of it (PrimaryKey, ConstraintName, UpdateRule
    // ...) as the file gives them: local name and value, in file order.
    QList<std::pair<QString, QString>> options;

    friend bool operator==(const DataConstraint&, const DataConstraint&) = default;
};

class DataSet {
public:
    // A data set made without a name is called this.
    static QString defaultName();

    DataSet() : m_name(defaultName()) {}
    explicit DataSet(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The locale a file names for the set ("en-US"; "" is the invariant one); none means
    // the user's own, whatever it is when the file is read.
    const std::optional<QString>& locale() const { return m_locale; }
    void setLocale(const std::optional<QString>& locale) { m_locale = locale; }

    qsizetype tableCount() const { return m_tables.size(); }
    // Adds the table at the end and returns it. A table without a name is called Table
    // followed by the lowest free number from 1; a name already taken (exactly) is refused.
    DataTable& addTable(DataTable table);
    DataTable& addTable(const QString& name) { return addTable(DataTable(name)); }
    const DataTable& table(qsizetype index) const;
    DataTable& table(qsizetype index);
    // Exact match first, else the single case-insensitive match, else -1.
    qsizetype findTable(QStringView name) const;
    // As findTable, but a miss throws LookupError naming the table.
    const DataTable& table(QStringView name) const;
    DataTable& table(QStringView name);
    const QList<DataTable>& tables() const { return m_tables; }

    // The keys and constraints the file it was read from declares, in file order.
    const QList<DataConstraint>& constraints() const { return m_constraints; }
    void setConstraints(QList<DataConstraint> constraints) {
        m_constraints = std::move(constraints);
    }

    friend bool operator==(const DataSet&, const DataSet&) = default;

private:
    qsizetype tableIndex(QStringView name) const;

    QString m_name;
    std::optional<QString> m_locale;
    QList<DataTable> m_tables;
    QList<DataConstraint> m_constraints;
};

} // namespace catalog
