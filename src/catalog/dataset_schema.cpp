// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_schema.h"

#include "catalog/dataset_xml.h"
#include "catalog/xml_names.h"
#include "catalog/xml_text_escapes.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace catalog::detail {

namespace {

// Whether `text` is a name without a colon, as XML Schema wants the names it declares.
bool isNonColonName(QStringView text) {
    // The first character must be a letter or an underscore. The rest may also be digits, marks,
    // hyphens, dots and U+00B7. An empty text is refused.
    if (text.isEmpty() || !(text[0].isLetter() || text[0] == u'_'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'.' ||
               c.unicode() == 0xB7;
    });
}

// Whether `text` is a name with at most one prefix, as a reference to a declaration is.
bool isQualifiedName(QStringView text) {
    // With no colon, indexOf gives -1, and mid(0) tests the whole text. Otherwise both sides must
    // be names, so "a:" is refused, and so is "a:b:c", because its local part holds a colon.
    const qsizetype colon = text.indexOf(u':');
    return isNonColonName(text.mid(colon + 1)) && (colon < 0 || isNonColonName(text.left(colon)));
}

bool isOccurs(QStringView text, bool maximum) {
    // Surrounding space is ignored, and the rest must be decimal digits only. So "-1" and "+1" are
    // refused, and "unbounded" passes only for maxOccurs.
    const QStringView value = text.trimmed();
    if (maximum && value == u"unbounded")
        return true;
    return !value.isEmpty() &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isBoolean(QStringView text) {
    // Only the words true and false, in any case, pass. Unlike nillable, "1" and "0" are refused
    // here.
    return text.compare(u"true", Qt::CaseInsensitive) == 0 ||
           text.compare(u"false", Qt::CaseInsensitive) == 0;
}

std::optional<qint64> integer(QStringView text) {
    bool ok = false;
    // The text is trimmed first. Text that is not a whole number, or one beyond qint64, gives
    // nullopt.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// XML Schema's built-in simple types other than lists and the two that stand for any content:
// a column of any of them holds its cells as the file's text.
bool isBuiltInSimpleType(QStringView local) {
    // Built once, on first use. The views point at string literals, so they stay valid.
    static const QSet<QStringView> kTypes = {
        u"string",
        u"normalizedString",
        u"token",
        u"language",
        u"Name",
        u"NCName",
        u"NMTOKEN",
        u"ID",
        u"IDREF",
        u"ENTITY",
        u"anyURI",
        u"QName",
        u"NOTATION",
        u"boolean",
        u"decimal",
        u"integer",
        u"nonPositiveInteger",
        u"negativeInteger",
        u"long",
        u"int",
        u"short",
        u"byte",
        u"nonNegativeInteger",
        u"unsignedLong",
        u"unsignedInt",
        u"unsignedShort",
        u"unsignedByte",
        u"positiveInteger",
        u"float",
        u"double",
        u"duration",
        u"dateTime",
        u"time",
        u"date",
        u"gYearMonth",
        u"gYear",
        u"gMonthDay",
        u"gDay",
        u"gMonth",
        u"hexBinary",
        u"base64Binary",
    };
    return kTypes.contains(local);
}

// What a schema attribute is called, for a message.
QString schemaAttributeName(quint32 attribute) {
    static const std::pair<quint32, const char16_t*> kNames[] = {
        {NameAttribute, u"name"},
        {RefAttribute, u"ref"},
        {TypeAttribute, u"type"},
        {MinOccursAttribute, u"minOccurs"},
        {MaxOccursAttribute, u"maxOccurs"},
        {IdAttribute, u"id"},
        {SchemaDefaultsAttribute, u"a schema default"},
        {IsDataSetAttribute, u"msdata:IsDataSet"},
        {LocaleAttribute, u"msdata:Locale"},
        {SetOptionAttribute, u"a data-set option"},
        {ColumnOptionAttribute, u"a column option"},
        {BaseAttribute, u"base"},
        {ValueAttribute, u"value"},
        {KeyOptionAttribute, u"a key option"},
        {ReferAttribute, u"refer"},
        {XPathAttribute, u"xpath"},
    };
    // The first bit set in table order names the attribute, so a mask with several bits names only
    // the first of them. A mask with none of these bits gives an empty text.
    for (const auto& [bit, name] : kNames) {
        if ((attribute & bit) != 0)
            return QString::fromUtf16(name);
    }
    return {};
}

} // namespace

void DatasetSchema::fail(const SchemaNode* node, const QString& what) const {
    // m_fault reports the node first. If it returns, the throw still ends reading, so callers go
    // on as if fail never returns, as table does with the complexType it has just required.
    m_fault(node, what);
    throw FileFormatError(u"its schema "_s + what); // a fault that forgot to throw
}

void DatasetSchema::refuseValue(const SchemaNode& node, const QString& attribute,
                                const QString& value, const QString& why) const {
    fail(&node, u"gives <xs:"_s + node.name + u"> the "_s + attribute + u" \""_s + value +
                    u"\", "_s + why);
}

void DatasetSchema::addAttribute(SchemaNode& node, AttributeSpace space, QByteArrayView local,
                                 const QString& value) const {
    if (space == AttributeSpace::Other)
        return; // other namespaces annotate; they change nothing
    // Known attributes add their bits to node.attributes. Only the first unknown one is kept by
    // name, with msdata: for the component's namespace, and it is refused only when check runs on
    // that node.
    const quint32 known = space == AttributeSpace::None ? plainAttribute(node, local, value)
                                                        : dataAttribute(node, local, value);
    if (known == 0 && node.unknownAttribute.isEmpty())
        node.unknownAttribute =
            (space == AttributeSpace::None ? QString() : u"msdata:"_s) + QString::fromUtf8(local);
    node.attributes |= known;
}

// An attribute in no namespace: which one it is, or 0 for one reading does not know.
quint32 DatasetSchema::plainAttribute(SchemaNode& node, QByteArrayView key,
                                      const QString& value) const {
    // name and id must both be names without a colon. name is kept for what the element declares,
    // while id is only counted.
    if (key == "name" || key == "id") {
        if (!isNonColonName(value))
            refuseValue(node, QString::fromUtf8(key), value, u"which is not a name XML allows"_s);
        if (key == "id")
            return IdAttribute;
        node.nameAttribute = value;
        return NameAttribute;
    }
    if (key == "ref") {
        node.ref = value;
        if (!isQualifiedName(value))
            refuseValue(node, u"ref"_s, value, u"which is not a name XML allows"_s);
        return RefAttribute;
    }
    // Attributes that name types, keys or paths are sorted out before the occurrence counts.
    if (const quint32 known = pointingAttribute(node, key, value); known != 0)
        return known;
    if (key == "minOccurs" || key == "maxOccurs") {
        const bool maximum = key == "maxOccurs";
        if (!isOccurs(value, maximum))
            refuseValue(node, QString::fromUtf8(key), value, u"which is not a count"_s);
        // Only a maxOccurs of exactly 1, after trimming, marks the element as not repeating, and
        // addColumn refuses a column without that mark.
        if (maximum)
            node.maxOccursOne = value.trimmed() == u"1";
        return maximum ? MaxOccursAttribute : MinOccursAttribute;
    }
    // A non-empty targetNamespace is refused. An empty one falls through to the schema defaults
    // below.
    if (key == "targetNamespace" && !value.isEmpty())
        refuseValue(node, u"targetNamespace"_s, value,
                    u"and this program reads data sets in no namespace only"_s);
    // These count as schema defaults, which only the schema element itself may carry (see
    // dataSet).
    for (const char* defaults : {"targetNamespace", "elementFormDefault", "attributeFormDefault",
                                 "version", "blockDefault", "finalDefault"}) {
        if (key == defaults)
            return SchemaDefaultsAttribute;
    }
    return 0;
}

// An attribute in no namespace that names a type, a facet's value, a key or a path, or says
// whether a column may be nil: which one it is, or 0 for another.
quint32 DatasetSchema::pointingAttribute(SchemaNode& node, QByteArrayView key,
                                         const QString& value) const {
    // type and base share node.type, and refer and xpath share node.target. The bit returned keeps
    // them apart for check.
    if (key == "type" || key == "base") {
        node.type = value;
        return key == "type" ? TypeAttribute : BaseAttribute;
    }
    if (key == "refer" || key == "xpath") {
        node.target = value;
        return key == "refer" ? ReferAttribute : XPathAttribute;
    }
    // A facet's value is only counted, not read.
    if (key == "value")
        return ValueAttribute;
    if (key == "nillable") {
        // The value must be exactly true, false, 1 or 0, in that case. nillable is allowed
        // wherever column options are.
        if (value != u"true" && value != u"false" && value != u"1" && value != u"0")
            refuseValue(node, u"nillable"_s, value, u"which is neither true nor false"_s);
        return ColumnOptionAttribute;
    }
    return 0;
}

// An attribute in the component's namespace: which one it is, or 0 for one reading does not
// know.
quint32 DatasetSchema::dataAttribute(SchemaNode& node, QByteArrayView key,
                                     const QString& value) const {
    if (key == "Locale") {
        // The locale is kept as given, including the empty text, which the set takes as the
        // invariant locale.
        node.locale = value;
        return LocaleAttribute;
    }
    if (key == "MainDataTable")
        return SetOptionAttribute;
    // Key options are matched by name, and the three boolean ones are checked. Each is kept as a
    // name and a value, in the order it came.
    for (const char* option :
         {"PrimaryKey", "ConstraintName", "ConstraintOnly", "UpdateRule", "DeleteRule",
          "AcceptRejectRule", "IsNested", "RelationName", "TableNamespace"}) {
        if (key != option)
            continue;
        if ((key == "PrimaryKey" || key == "ConstraintOnly" || key == "IsNested") &&
            !isBoolean(value))
            refuseValue(node, u"msdata:"_s + QString::fromUtf8(key), value,
                        u"which is neither true nor false"_s);
        node.keyOptions.append({QString::fromUtf8(key), value});
        return KeyOptionAttribute;
    }
    // Column options come next, and what is left are the data-set switches.
    if (const quint32 option = columnOption(node, key, value); option != 0)
        return option;
    quint32 known = 0;
    // IsDataSet is kept raw, and globals compares it with true case-insensitively.
    // UseCurrentLocale shares the Locale bit, so it is allowed wherever Locale is.
    if (key == "IsDataSet") {
        node.isDataSet = value;
        known = IsDataSetAttribute;
    } else if (key == "UseCurrentLocale") {
        known = LocaleAttribute;
    } else if (key == "CaseSensitive" || key == "EnforceConstraints") {
        known = SetOptionAttribute;
    }
    // All three switches must be true or false, in any case.
    if (known != 0 && !isBoolean(value))
        refuseValue(node, u"msdata:"_s + QString::fromUtf8(key), value,
                    u"which is neither true nor false"_s);
    return known;
}

// The component's attributes of a column: which one it is, or 0 for another. The type it names
// and the caption do not change the text a cell holds; numbering and order are seen to where
// the columns are made.
quint32 DatasetSchema::columnOption(SchemaNode& node, QByteArrayView key,
                                    const QString& value) const {
    const auto refuse = [&](const QString& why) {
        refuseValue(node, u"msdata:"_s + QString::fromUtf8(key), value, why);
    };
    if (key == "DataType" || key == "Caption" || key == "DateTimeMode")
        return ColumnOptionAttribute;
    if (key == "ReadOnly" || key == "AutoIncrement") {
        if (!isBoolean(value))
            refuse(u"which is neither true nor false"_s);
        // AutoIncrement set to true puts the column on the numbered list in addColumn.
        // requireNumberedCells later demands its cells.
        if (key == "AutoIncrement")
            node.autoIncrement = value.compare(u"true", Qt::CaseInsensitive) == 0;
        return ColumnOptionAttribute;
    }
    // Seed and step are only checked to be whole numbers. The ordinal is kept for addColumn to
    // compare with the column's place.
    if (key == "AutoIncrementSeed" || key == "AutoIncrementStep" || key == "Ordinal") {
        const std::optional<qint64> number = integer(value);
        if (!number)
            refuse(u"which is not a whole number"_s);
        if (key == "Ordinal")
            node.ordinal = number;
        return ColumnOptionAttribute;
    }
    return 0;
}

// Refuses a schema element with an attribute or a child that reading does not expect where it
// stands. Annotations may stand anywhere and say anything, except where they would carry
// relations or constraints.
void DatasetSchema::check(const SchemaNode& node, quint32 attributes,
                          std::initializer_list<QStringView> children,
                          std::initializer_list<QStringView> repeatable) const {
    const QString element = u"<xs:"_s + node.name + u'>';
    // Refusals come in a fixed order: the first unknown attribute, then known attributes not
    // allowed here, then each child in document order.
    if (!node.unknownAttribute.isEmpty())
        fail(&node, u"gives "_s + element + u" the attribute \""_s + node.unknownAttribute +
                        u"\", which this program cannot read"_s);
    // `unexpected` may hold several bits, and the message names only the first in
    // schemaAttributeName's order.
    if (const quint32 unexpected = node.attributes & ~attributes; unexpected != 0)
        fail(&node, u"gives "_s + element + u" the attribute "_s + schemaAttributeName(unexpected) +
                        u", which this program cannot read there"_s);
    for (const auto& child : node.children) {
        // A child outside the schema namespace is refused before anything else about it is looked
        // at.
        if (!child->inSchemaNamespace)
            fail(child.get(), u"holds <"_s + child->name + u">, which is no part of XML Schema"_s);
        if (child->name == u"annotation") {
            // An annotation may hold only documentation, whatever its parent allows.
            for (const auto& part : child->children) {
                if (!part->isXs(u"documentation"))
                    fail(part.get(), u"holds <xs:"_s + part->name +
                                         u"> in an annotation, "
                                         "which this program cannot read"_s);
            }
            continue;
        }
        if (std::find(children.begin(), children.end(), QStringView(child->name)) == children.end())
            fail(child.get(), u"holds <xs:"_s + child->name + u"> inside "_s + element +
                                  u", which this program cannot read"_s);
        // The count covers schema-namespace children of the same name only. It runs for each
        // child, so a refused duplicate fails at its first occurrence.
        const auto same = std::count_if(node.children.begin(), node.children.end(),
                                        [&](const auto& c) { return c->isXs(child->name); });
        if (same > 1 && std::find(repeatable.begin(), repeatable.end(), QStringView(child->name)) ==
                            repeatable.end())
            fail(child.get(),
                 u"gives "_s + element + u" more than one <xs:"_s + child->name + u'>');
    }
}

DataTable DatasetSchema::table(const SchemaNode& node, QSet<QString>& tableNames,
                               NumberedColumns& numbered) const {
    // Besides its complexType, a table element may carry keys and constraints. dataSet reads them
    // by listing the element in keyOwners.
    check(node,
          NameAttribute | MinOccursAttribute | MaxOccursAttribute | IdAttribute | LocaleAttribute |
              SetOptionAttribute,
          {u"complexType", u"unique", u"key", u"keyref"}, {u"unique", u"key", u"keyref"});
    DataTable table(decodeXmlName(node.nameAttribute));
    // This is tested on the name after decodeXmlName. tableNames is shared by every table of the
    // set and compares exactly, so two names differing only in case both pass.
    if (table.name().isEmpty())
        fail(&node, u"declares a table without a name"_s);
    if (tableNames.contains(table.name()))
        fail(&node, u"declares the table \""_s + table.name() + u"\" twice"_s);
    tableNames.insert(table.name());
    const SchemaNode* type = node.child(u"complexType");
    // fail does not return, so type is not null below.
    if (type == nullptr)
        fail(&node, u"declares the table \""_s + table.name() + u"\" without its columns"_s);
    std::vector<const SchemaNode*> columns;
    // A complexType with no group gives a table without columns.
    if (const SchemaNode* list = group(*type))
        elementsOf(*list, columns);
    for (const SchemaNode* column : columns)
        addColumn(table, *column, numbered);
    return table;
}

// The one group (sequence or choice) of a complex type, or nullptr.
const SchemaNode* DatasetSchema::group(const SchemaNode& type) const {
    check(type, IdAttribute, {u"choice", u"sequence"});
    const SchemaNode* choice = type.child(u"choice");
    const SchemaNode* sequence = type.child(u"sequence");
    // check has already refused a second choice or a second sequence, since neither is repeatable;
    // this refuses one of each.
    if (choice != nullptr && sequence != nullptr)
        fail(&type, u"gives <xs:complexType> both a choice and a sequence"_s);
    return choice != nullptr ? choice : sequence;
}

// The elements a group declares, in order, those of groups inside it where they stand: the
// component reads columns, and tables, from groups at any depth.
void DatasetSchema::elementsOf(const SchemaNode& group,
                               std::vector<const SchemaNode*>& elements) const {
    check(group, IdAttribute | MinOccursAttribute | MaxOccursAttribute,
          {u"element", u"sequence", u"choice"}, {u"element", u"sequence", u"choice"});
    // The walk is depth first, in document order: sequence(a, choice(b, c), d) gives a, b, c, d.
    for (const auto& child : group.children) {
        if (child->isXs(u"element"))
            elements.push_back(child.get());
        else if (child->isXs(u"sequence") || child->isXs(u"choice"))
            elementsOf(*child, elements);
    }
}

void DatasetSchema::addColumn(DataTable& table, const SchemaNode& column,
                              NumberedColumns& numbered) const {
    check(column,
          NameAttribute | TypeAttribute | MinOccursAttribute | MaxOccursAttribute | IdAttribute |
              ColumnOptionAttribute,
          {u"simpleType"});
    // Emptiness is tested on the raw attribute here, before decoding, whereas table tests its
    // decoded name.
    if (column.nameAttribute.isEmpty())
        fail(&column, u"declares a column of table \""_s + table.name() + u"\" without a name"_s);
    const QString name = decodeXmlName(column.nameAttribute);
    requireTextType(column, name);
    if (!column.maxOccursOne)
        fail(&column, u"lets the column \""_s + name + u"\" repeat in a row"_s);
    if (table.hasColumn(name))
        fail(&column,
             u"declares the column \""_s + name + u"\" twice in table \""_s + table.name() + u'"');
    // Where the component would move a column, columns read in another order; a column may
    // name the place it has anyway.
    if (column.ordinal && *column.ordinal != table.columnCount())
        fail(&column,
             u"places the column \""_s + name + u"\" at msdata:Ordinal "_s +
                 QString::number(*column.ordinal) +
                 u", away from its place in the sequence, which this program cannot read"_s);
    // This is only reached when any Ordinal matched the column count, which is the column's
    // 0-based place: the third column may say Ordinal 2 and nothing else.
    table.addColumn(name);
    // The column is remembered by table name and column name for requireNumberedCells, which runs
    // once the rows are read.
    if (column.autoIncrement)
        numbered.emplace_back(table.name(), name);
}

// A column holds text of a built-in simple type, given by type= or by a simple type that
// restricts one: a restriction's facets only tell which texts are valid.
void DatasetSchema::requireTextType(const SchemaNode& column, const QString& name) const {
    const SchemaNode* simple = column.child(u"simpleType");
    // Without a simpleType, type= must name a built-in type. With one, type= must be absent.
    if (simple == nullptr) {
        if (!column.type)
            fail(&column, u"declares the column \""_s + name + u"\" without a type"_s);
        if (!isBuiltInType(*column.type))
            fail(&column, u"gives the column \""_s + name + u"\" the type \""_s + *column.type +
                              u"\", which this program cannot read"_s);
        return;
    }
    if (column.type)
        fail(&column, u"gives the column \""_s + name + u"\" both a type and a simple type"_s);
    check(*simple, IdAttribute, {u"restriction"});
    const SchemaNode* restriction = simple->child(u"restriction");
    // fail ends reading, so restriction is not null below.
    if (restriction == nullptr)
        fail(simple, u"declares the column \""_s + name + u"\" without a type"_s);
    check(*restriction, IdAttribute | BaseAttribute,
          {u"length", u"minLength", u"maxLength", u"pattern", u"enumeration", u"minInclusive",
           u"maxInclusive", u"minExclusive", u"maxExclusive", u"totalDigits", u"fractionDigits"},
          {u"pattern", u"enumeration"});
    // The restriction's base shares node.type with type=, and it too must be a built-in type under
    // the schema's prefix.
    if (!restriction->type || !isBuiltInType(*restriction->type))
        fail(restriction, u"gives the column \""_s + name + u"\" the type \""_s +
                              restriction->type.value_or(QString()) +
                              u"\", which this program cannot read"_s);
    // Each facet may carry only id and value and may hold nothing but annotations. The check of
    // the restriction has already dealt with annotations and with children outside the schema
    // namespace.
    for (const auto& facet : restriction->children) {
        if (facet->inSchemaNamespace && facet->name != u"annotation")
            check(*facet, IdAttribute | ValueAttribute, {});
    }
}

// A type of the schema's own namespace, by the prefix its elements bear.
bool DatasetSchema::isBuiltInType(const QString& type) const {
    const qsizetype colon = type.indexOf(u':');
    // The part before the colon, or the empty text when there is none, must equal the prefix the
    // schema's elements bear. With prefix xs, "xs:string" passes and "string" does not; "string"
    // passes only when that prefix is empty.
    if (QStringView(type).left(std::max<qsizetype>(colon, 0)) != m_prefix)
        return false;
    return isBuiltInSimpleType(QStringView(type).mid(colon + 1));
}

// The data set is the global element marked IsDataSet.
DatasetSchema::Globals DatasetSchema::globals(const SchemaNode& schema) const {
    Globals globals;
    for (const auto& child : schema.children) {
        // Only global elements count. Each needs a name unique among them, compared raw, before
        // any decoding, and order records its place for referredTables.
        if (!child->isXs(u"element"))
            continue;
        if (child->nameAttribute.isEmpty())
            fail(child.get(), u"declares an element without a name"_s);
        if (globals.byName.contains(child->nameAttribute))
            fail(child.get(), u"declares the element \""_s + child->nameAttribute + u"\" twice"_s);
        globals.byName.insert(child->nameAttribute, child.get());
        globals.order.insert(child.get(), globals.order.size());
        // Exactly one global element may be marked as the data set; having none or two fails.
        if (child->isDataSet.compare(u"true", Qt::CaseInsensitive) == 0) {
            if (globals.set != nullptr)
                fail(child.get(), u"declares two data sets"_s);
            globals.set = child.get();
        }
    }
    if (globals.set == nullptr)
        fail(nullptr, u"does not describe a data set"_s);
    return globals;
}

// The global elements the entries refer to, each once, in the order of declaration; the tables
// declared among the entries go to `inside`.
std::vector<const SchemaNode*>
DatasetSchema::referredTables(const std::vector<const SchemaNode*>& entries, const Globals& globals,
                              std::vector<const SchemaNode*>& inside) const {
    std::vector<const SchemaNode*> referred;
    QSet<const SchemaNode*> referredOnce;
    for (const SchemaNode* entry : entries) {
        // An entry without ref declares its table in place and is kept in `inside` for the caller.
        if (!entry->ref) {
            inside.push_back(entry);
            continue;
        }
        // A reference may carry only ref and the occurrence counts.
        check(*entry, RefAttribute | MinOccursAttribute | MaxOccursAttribute, {});
        // The prefix is dropped, and the local part is looked up by raw global name. A reference
        // to the data set's own element is refused like one to nothing.
        const QString ref = entry->ref->mid(entry->ref->indexOf(u':') + 1);
        const SchemaNode* global = globals.byName.value(ref);
        if (global == nullptr || global == globals.set)
            fail(entry, u"refers to the undeclared table \""_s + ref + u'"');
        // Each global is kept once, however often it is referred to.
        if (!referredOnce.contains(global)) {
            referredOnce.insert(global);
            referred.push_back(global);
        }
    }
    // The tables are sorted into declaration order, not reference order. Every referred element is
    // in globals.order, so the default value never comes into play.
    std::sort(referred.begin(), referred.end(), [&](const SchemaNode* a, const SchemaNode* b) {
        return globals.order.value(a) < globals.order.value(b);
    });
    return referred;
}

// Every other global element must be a table of the set: one standing apart would be read as
// a table of its own by the component, or not, in ways not certain.
void DatasetSchema::requireAllInSet(const SchemaNode& schema, const Globals& globals,
                                    const std::vector<const SchemaNode*>& referred) const {
    const QSet<const SchemaNode*> tables(referred.begin(), referred.end());
    for (const auto& child : schema.children) {
        // Any global element that is neither the data set nor referred to from it fails.
        if (child->isXs(u"element") && child.get() != globals.set && !tables.contains(child.get()))
            fail(child.get(), u"declares the element \""_s + child->nameAttribute +
                                  u"\" outside its data set"_s);
    }
}

SchemaReading DatasetSchema::dataSet(const SchemaNode& schema) const {
    // Only the schema element may carry schema defaults, and besides annotations it may hold only
    // elements.
    check(schema, IdAttribute | SchemaDefaultsAttribute, {u"element"}, {u"element"});
    const Globals found = globals(schema);
    const SchemaNode& setElement = *found.set;
    check(setElement,
          NameAttribute | IdAttribute | IsDataSetAttribute | LocaleAttribute | SetOptionAttribute,
          {u"complexType", u"unique", u"key", u"keyref"}, {u"unique", u"key", u"keyref"});
    // The set takes its decoded name as it is, so an empty one gives a set named "" rather than
    // the default name.
    SchemaReading reading{DataSet(decodeXmlName(setElement.nameAttribute)), {}};
    DataSet& set = reading.set;
    if (setElement.locale)
        set.setLocale(*setElement.locale);
    const SchemaNode* type = setElement.child(u"complexType");
    // A set element with no complexType, or a type with no group, gives a set without tables.
    const SchemaNode* list = type != nullptr ? group(*type) : nullptr;
    std::vector<const SchemaNode*> entries;
    if (list != nullptr)
        elementsOf(*list, entries);
    // Tables declared globally and referred to come first, in the order of declaration; then
    // those declared inside the data set.
    std::vector<const SchemaNode*> inside;
    std::vector<const SchemaNode*> referred = referredTables(entries, found, inside);
    requireAllInSet(schema, found, referred);
    QSet<QString> tableNames;
    // Keys stand in the data set's element, where the component writes them, or in a table's.
    std::vector<const SchemaNode*> keyOwners{&setElement};
    // Referred tables are added before those declared inside. keyOwners lists the set's element
    // first, then each table in the order it was added. table refuses empty and repeated names
    // first, so addTable neither renames a table nor throws here.
    for (const std::vector<const SchemaNode*>* tables : {&referred, &inside}) {
        for (const SchemaNode* tableNode : *tables) {
            set.addTable(table(*tableNode, tableNames, reading.numbered));
            keyOwners.push_back(tableNode);
        }
    }
    // Constraints are read only after all tables exist, from the set's element and every table
    // element.
    set.setConstraints(constraints(keyOwners, set));
    return reading;
}

void requireNumberedCells(const DataSet& set, const NumberedColumns& numbered,
                          const std::function<void(const QString&)>& fail) {
    // Each column named in `numbered` is found by exact table name and column name, and every row
    // must have its cell set. A table or column that is not found is skipped.
    for (const auto& numberedColumn : numbered) {
        const QString& tableName = numberedColumn.first;
        const QString& columnName = numberedColumn.second;
        const auto table = std::find_if(set.tables().cbegin(), set.tables().cend(),
                                        [&](const DataTable& t) { return t.name() == tableName; });
        const qsizetype column =
            table == set.tables().cend() ? -1 : table->columnNames().indexOf(columnName);
        // column >= 0 is tested first, so table is never dereferenced when the search for the
        // table missed.
        for (qsizetype r = 0; column >= 0 && r < table->rowCount(); ++r) {
            // fail is called once for each row missing the cell, with rows counted from 1, and the
            // walk goes on if fail returns.
            if (!table->row(r).isSet(column))
                fail(u"row "_s + QString::number(r + 1) + u" of \""_s + tableName +
                     u"\" has no cell \""_s + columnName +
                     u"\", which the data-set component numbers itself (msdata:AutoIncrement) "
                     "where this program cannot"_s);
        }
    }
}

bool isSchemaSpace(QByteArrayView text) {
    // Text without that byte is tested byte by byte, where only space, tab and line feed count. An
    // empty text passes.
    if (!text.contains('\xF4'))
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    // Otherwise the text is decoded to code points. Besides space, tab and line feed, a code point
    // may also be kMarker or pass isCarriedSpace.
    const QString decoded = QString::fromUtf8(text);
    const QList<uint> codes = QStringView(decoded).toUcs4();
    return std::all_of(codes.begin(), codes.end(), [](char32_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == kMarker || isCarriedSpace(c);
    });
}

} // namespace catalog::detail
