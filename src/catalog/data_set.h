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

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace catalog {

// A failed look-up by name or index; what() is a sentence the user can read.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row: the texts of all cells in one buffer, so that a catalog of 100,000 records holds
// a few allocations per row rather than one per cell. The row itself is one shared pointer,
// which keeps inserting into a long table a matter of moving pointers.
class DataRow {
public:
    DataRow();
    explicit DataRow(qsizetype columnCount);

    qsizetype cellCount() const { return d->ends.size(); }
    bool isSet(qsizetype column) const;
    // The cell's text; "" for an unset cell or a column beyond the row's cells.
    QStringView view(qsizetype column) const;
    QString text(qsizetype column) const { return view(column).toString(); }
    std::optional<QString> value(qsizetype column) const;

    void setText(qsizetype column, QStringView text);
    void setValue(qsizetype column, const std::optional<QString>& value);
    void unset(qsizetype column);
    // Where one cell's text stands in a buffer of gathered texts.
    struct CellSlice {
        qsizetype start = 0;
        qsizetype length = 0;
        bool set = false;
    };
    // A row of `cells.size()` cells from texts gathered in one buffer in any order, holding
    // its texts in exactly the space they need.
    static DataRow fromSlices(QStringView chars, const QList<CellSlice>& cells);

    // Gives back memory reserved for growth once a row is complete.
    void squeeze() {
        d->chars.squeeze();
        d->ends.squeeze();
    }

    friend bool operator==(const DataRow& a, const DataRow& b) {
        return a.d == b.d || (a.d->ends == b.d->ends && a.d->chars == b.d->chars);
    }

private:
    qsizetype start(qsizetype column) const;
    void ensureCells(qsizetype count);
    void replaceCell(qsizetype column, QStringView text, bool set);

    struct Cells : QSharedData {
        QString chars;
        // Per cell the end of its text in chars; an unset cell stores -(end + 1).
        QList<qint32> ends;
    };
    QSharedDataPointer<Cells> d;
};

} // namespace catalog

// A row is one shared pointer: the list of rows may move it with memmove.
Q_DECLARE_TYPEINFO(catalog::DataRow, Q_RELOCATABLE_TYPE);

namespace catalog {

class DataTable {
public:
    DataTable() = default;
    explicit DataTable(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Columns.
    qsizetype columnCount() const { return m_columns.size(); }
    const QStringList& columnNames() const { return m_columns; }
    const QString& columnName(qsizetype index) const;
    // Adds a text column at the end; a name already taken (exactly) is refused.
    qsizetype addColumn(const QString& name);
    // Exact match first, else the single case-insensitive match, else -1.
    qsizetype findColumn(QStringView name) const;
    // As findColumn, but a miss throws LookupError naming the column and the table.
    qsizetype column(QStringView name) const;

    // Rows, indexed from 0 in table order.
    qsizetype rowCount() const { return m_rows.size(); }
    const DataRow& row(qsizetype index) const;
    // Writable access; the table forgets any order it knew of (see OrderMark).
    DataRow& row(qsizetype index);
    const QList<DataRow>& rows() const { return m_rows; }
    DataRow newRow() const { return DataRow(columnCount()); }
    void appendRow(DataRow row);
    void insertRow(qsizetype index, DataRow row);
    void removeRow(qsizetype index);
    void clearRows();
    void reserveRows(qsizetype count) { m_rows.reserve(count); }

    // Convenience reads and writes by row index and column index or name.
    QString text(qsizetype row, qsizetype column) const { return this->row(row).text(column); }
    QString text(qsizetype row, QStringView column) const {
        return text(row, this->column(column));
    }
    void setText(qsizetype row, qsizetype column, QStringView text) {
        this->row(row).setText(column, text);
    }

    // What the table knows of its own order: whether its rows stand sorted by one column
    // under one collation, as last checked. Every change that could break the order clears
    // it (removing a row cannot); the keyed insertion sets it, so that it can halve its
    // search instead of scanning while the table is known to be in order.
    struct OrderMark {
        qsizetype column = -1; // -1: nothing known
        QString collation;
        bool sorted = false;
        friend bool operator==(const OrderMark&, const OrderMark&) = default;
    };
    const OrderMark& orderMark() const { return m_order; }
    void setOrderMark(const OrderMark& mark) const { m_order = mark; }

    friend bool operator==(const DataTable& a, const DataTable& b) {
        return a.m_name == b.m_name && a.m_columns == b.m_columns && a.m_rows == b.m_rows;
    }

private:
    void checkRowIndex(qsizetype index, qsizetype limit) const;

    QString m_name;
    QStringList m_columns;
    QList<DataRow> m_rows;
    mutable OrderMark m_order; // a cache, not part of the table's value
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

    friend bool operator==(const DataSet&, const DataSet&) = default;

private:
    qsizetype tableIndex(QStringView name) const;

    QString m_name;
    std::optional<QString> m_locale;
    QList<DataTable> m_tables;
};

// The look-up rule shared by tables and columns: exact, else the one case-insensitive match.
qsizetype findName(const QStringList& names, QStringView name);

} // namespace catalog
