// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inline schema of a data-set file, gathered as a tree of its elements and turned into
// the data set's tables and columns. Private to the data-set reader; it needs no parser.

#include "catalog/data_set.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace catalog::detail {

// The attributes of a schema's elements that reading knows. Any other attribute in no
// namespace or in the component's namespace may change what the schema means, so the schema is
// understood whole or refused: a table or column is never dropped for want of understanding.
enum SchemaAttribute : quint32 {
    NameAttribute = 1 << 0,
    RefAttribute = 1 << 1,
    TypeAttribute = 1 << 2,
    MinOccursAttribute = 1 << 3,
    MaxOccursAttribute = 1 << 4,
    IdAttribute = 1 << 5,
    SchemaDefaultsAttribute = 1 << 6, // elementFormDefault, version and the like
    IsDataSetAttribute = 1 << 7,
    LocaleAttribute = 1 << 8,    // msdata:Locale, msdata:UseCurrentLocale
    SetOptionAttribute = 1 << 9, // msdata:MainDataTable, CaseSensitive, EnforceConstraints
    // msdata:DataType, ReadOnly, Caption, AutoIncrement... and nillable: nothing they say
    // changes the text of a cell, or they are seen to below
    ColumnOptionAttribute = 1 << 10,
    BaseAttribute = 1 << 11,      // base= of a restriction
    ValueAttribute = 1 << 12,     // value= of a facet
    KeyOptionAttribute = 1 << 13, // msdata:PrimaryKey, ConstraintName, UpdateRule...
    ReferAttribute = 1 << 14,     // refer= of a key reference
    XPathAttribute = 1 << 15,     // xpath= of a key's selector and fields
};

// One element of the schema with only the attributes reading needs: a schema of 20,000
// columns must not cost a copy of every attribute of every declaration.
struct SchemaNode {
    bool inSchemaNamespace = false;
    QString name;
    QString nameAttribute;         // name=
    std::optional<QString> ref;    // ref=
    QString isDataSet;             // msdata:IsDataSet=
    std::optional<QString> locale; // msdata:Locale=
    quint32 attributes = 0;        // the SchemaAttributes given
    QString unknownAttribute;      // the first attribute reading does not know, as written
    std::optional<QString> type;   // type=, or base= of a restriction
    QString target;                // refer= or xpath=
    bool maxOccursOne = true;      // maxOccurs= is absent or 1
    bool autoIncrement = false;    // msdata:AutoIncrement is true
    std::optional<qint64> ordinal; // msdata:Ordinal=
    // The component's attributes of a key, as written: local name and value.
    QList<std::pair<QString, QString>> keyOptions;
    int line = 0;
    int column = 0;
    std::vector<std::unique_ptr<SchemaNode>> children;

    bool isXs(QStringView local) const { return inSchemaNamespace && name == local; }
    const SchemaNode* child(QStringView local) const {
        for (const auto& c : children)
            if (c->isXs(local))
                return c.get();
        return nullptr;
    }
};

// The namespace an attribute of a schema element is in: none, the component's own, or another
// (which only annotates).
enum class AttributeSpace { None, Data, Other };

// How a fault of the schema is told: at `node`'s place, or with nullptr where the parser has
// come to; `what` follows the words "its schema". It throws.
using SchemaFault = std::function<void(const SchemaNode* node, const QString& what)>;

// A column whose missing cells the component numbers itself: (table, column).
using NumberedColumns = std::vector<std::pair<QString, QString>>;

// What the schema describes: the data set with its tables, columns and keys, and the columns
// whose cells it numbers.
struct SchemaReading {
    DataSet set;
    NumberedColumns numbered;
};

// Reads the schema's tree, refusing through the fault what reading cannot take as certain.
class DatasetSchema {
public:
    // `schemaPrefix`: the prefix the schema's own elements bear, for its type names.
    DatasetSchema(SchemaFault fault, QString schemaPrefix)
        : m_fault(std::move(fault)), m_prefix(std::move(schemaPrefix)) {}

    // Notes one attribute of `node`, its name `local` in `space`; a value that cannot mean
    // anything refuses the file at once.
    void addAttribute(SchemaNode& node, AttributeSpace space, QByteArrayView local,
                      const QString& value) const;
    // The data set, its tables, columns and keys, that the whole schema describes.
    SchemaReading dataSet(const SchemaNode& schema) const;

private:
    // The schema's global elements by name and in order, and the one that is the data set.
    struct Globals {
        QHash<QString, const SchemaNode*> byName;
        QHash<const SchemaNode*, qsizetype> order;
        const SchemaNode* set = nullptr;
    };
    [[noreturn]] void fail(const SchemaNode* node, const QString& what) const;
    quint32 plainAttribute(SchemaNode& node, QByteArrayView key, const QString& value) const;
    quint32 pointingAttribute(SchemaNode& node, QByteArrayView key, const QString& value) const;
    quint32 dataAttribute(SchemaNode& node, QByteArrayView key, const QString& value) const;
    quint32 columnOption(SchemaNode& node, QByteArrayView key, const QString& value) const;
    void refuseValue(const SchemaNode& node, const QString& attribute, const QString& value,
                     const QString& why) const;
    // Refuses an attribute or a child that is not expected where it stands; of the children,
    // only those named in `repeatable` may stand more than once.
    void check(const SchemaNode& node, quint32 attributes,
               std::initializer_list<QStringView> children,
               std::initializer_list<QStringView> repeatable = {}) const;
    Globals globals(const SchemaNode& schema) const;
    const SchemaNode* group(const SchemaNode& type) const;
    void elementsOf(const SchemaNode& group, std::vector<const SchemaNode*>& elements) const;
    std::vector<const SchemaNode*> referredTables(const std::vector<const SchemaNode*>& entries,
                                                  const Globals& globals,
                                                  std::vector<const SchemaNode*>& inside) const;
    void requireAllInSet(const SchemaNode& schema, const Globals& globals,
                         const std::vector<const SchemaNode*>& referred) const;
    DataTable table(const SchemaNode& node, QSet<QString>& tableNames,
                    NumberedColumns& numbered) const;
    void addColumn(DataTable& table, const SchemaNode& column, NumberedColumns& numbered) const;
    void requireTextType(const SchemaNode& column, const QString& name) const;
    bool isBuiltInType(const QString& type) const;
    // Keys (dataset_schema_keys.cpp).
    QList<DataConstraint> constraints(const std::vector<const SchemaNode*>& owners,
                                      const DataSet& set) const;
    DataConstraint constraint(const SchemaNode& node, const DataSet& set) const;
    const DataTable& selectedTable(const SchemaNode& node, const SchemaNode& selector,
                                   const DataSet& set) const;
    QString fieldColumn(const SchemaNode& node, const SchemaNode& field,
                        const DataTable& table) const;
    void requireReferredKeys(const QList<DataConstraint>& keys,
                             const std::vector<const SchemaNode*>& nodes) const;

    SchemaFault m_fault;
    QString m_prefix;
};

// Whether text inside the schema is white space alone, as white space carried past the parser
// counts too.
bool isSchemaSpace(QByteArrayView text);

// The keys of `keys` whose tables and columns `set` has, and the references among them whose
// key is kept too: a file read into another shape keeps what still fits it.
QList<DataConstraint> constraintsWithin(const QList<DataConstraint>& keys, const DataSet& set);

// Refuses a set in which a column the component numbers lacks a cell: the component would
// number it where this program cannot. `fail` throws with what is wrong.
void requireNumberedCells(const DataSet& set, const NumberedColumns& numbered,
                          const std::function<void(const QString&)>& fail);

} // namespace catalog::detail
