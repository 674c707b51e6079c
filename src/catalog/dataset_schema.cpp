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
    if (text.isEmpty() || !(text[0].isLetter() || text[0] == u'_'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'.' ||
               c.unicode() == 0xB7;
    });
}

// Whether `text` is a name with at most one prefix, as a reference to a declaration is.
bool isQualifiedName(QStringView text) {
    const qsizetype colon = text.indexOf(u':');
    return isNonColonName(text.mid(colon + 1)) && (colon < 0 || isNonColonName(text.left(colon)));
}

bool isOccurs(QStringView text, bool maximum) {
    const QStringView value = text.trimmed();
    if (maximum && value == u"unbounded")
        return true;
    return !value.isEmpty() &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isBoolean(QStringView text) {
    return text.compare(u"true", Qt::CaseInsensitive) == 0 ||
           text.compare(u"false", Qt::CaseInsensitive) == 0;
}

// What a schema attribute is called, for a message.
QString schemaAttributeName(quint16 attribute) {
    static const std::pair<quint16, const char16_t*> kNames[] = {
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
    };
    for (const auto& [bit, name] : kNames) {
        if ((attribute & bit) != 0)
            return QString::fromUtf16(name);
    }
    return {};
}

} // namespace

void DatasetSchema::fail(const SchemaNode* node, const QString& what) const {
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
    const quint16 known = space == AttributeSpace::None ? plainAttribute(node, local, value)
                                                        : dataAttribute(node, local, value);
    if (known == 0 && node.unknownAttribute.isEmpty())
        node.unknownAttribute =
            (space == AttributeSpace::None ? QString() : u"msdata:"_s) + QString::fromUtf8(local);
    node.attributes |= known;
}

// An attribute in no namespace: which one it is, or 0 for one reading does not know.
quint16 DatasetSchema::plainAttribute(SchemaNode& node, QByteArrayView key,
                                      const QString& value) const {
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
    if (key == "type") {
        node.stringType = value == (m_prefix.isEmpty() ? u"string"_s : m_prefix + u":string"_s);
        return TypeAttribute;
    }
    if (key == "minOccurs" || key == "maxOccurs") {
        const bool maximum = key == "maxOccurs";
        if (!isOccurs(value, maximum))
            refuseValue(node, QString::fromUtf8(key), value, u"which is not a count"_s);
        if (maximum)
            node.maxOccursOne = value.trimmed() == u"1";
        return maximum ? MaxOccursAttribute : MinOccursAttribute;
    }
    if (key == "targetNamespace" && !value.isEmpty())
        refuseValue(node, u"targetNamespace"_s, value,
                    u"and this program reads data sets in no namespace only"_s);
    for (const char* defaults : {"targetNamespace", "elementFormDefault", "attributeFormDefault",
                                 "version", "blockDefault", "finalDefault"}) {
        if (key == defaults)
            return SchemaDefaultsAttribute;
    }
    return 0;
}

// An attribute in the component's namespace: which one it is, or 0 for one reading does not
// know.
quint16 DatasetSchema::dataAttribute(SchemaNode& node, QByteArrayView key,
                                     const QString& value) const {
    if (key == "Locale") {
        node.locale = value;
        return LocaleAttribute;
    }
    if (key == "MainDataTable")
        return SetOptionAttribute;
    quint16 known = 0;
    if (key == "IsDataSet") {
        node.isDataSet = value;
        known = IsDataSetAttribute;
    } else if (key == "UseCurrentLocale") {
        known = LocaleAttribute;
    } else if (key == "CaseSensitive" || key == "EnforceConstraints") {
        known = SetOptionAttribute;
    }
    if (known != 0 && !isBoolean(value))
        refuseValue(node, u"msdata:"_s + QString::fromUtf8(key), value,
                    u"which is neither true nor false"_s);
    return known;
}

// Refuses a schema element with an attribute or a child that reading does not expect where it
// stands. Annotations may stand anywhere and say anything, except where they would carry
// relations or constraints.
void DatasetSchema::check(const SchemaNode& node, quint16 attributes,
                          std::initializer_list<QStringView> children) const {
    const QString element = u"<xs:"_s + node.name + u'>';
    if (!node.unknownAttribute.isEmpty())
        fail(&node, u"gives "_s + element + u" the attribute \""_s + node.unknownAttribute +
                        u"\", which this program cannot read"_s);
    if (const quint16 unexpected = node.attributes & ~attributes; unexpected != 0)
        fail(&node, u"gives "_s + element + u" the attribute "_s + schemaAttributeName(unexpected) +
                        u", which this program cannot read there"_s);
    for (const auto& child : node.children) {
        if (!child->inSchemaNamespace)
            fail(child.get(), u"holds <"_s + child->name + u">, which is no part of XML Schema"_s);
        if (child->name == u"annotation") {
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
        const auto same = std::count_if(node.children.begin(), node.children.end(),
                                        [&](const auto& c) { return c->isXs(child->name); });
        if (same > 1 && child->name != u"element")
            fail(child.get(),
                 u"gives "_s + element + u" more than one <xs:"_s + child->name + u'>');
    }
}

DataTable DatasetSchema::table(const SchemaNode& node, QSet<QString>& tableNames) const {
    check(node,
          NameAttribute | MinOccursAttribute | MaxOccursAttribute | IdAttribute | LocaleAttribute |
              SetOptionAttribute,
          {u"complexType"});
    DataTable table(decodeXmlName(node.nameAttribute));
    if (table.name().isEmpty())
        fail(&node, u"declares a table without a name"_s);
    if (tableNames.contains(table.name()))
        fail(&node, u"declares the table \""_s + table.name() + u"\" twice"_s);
    tableNames.insert(table.name());
    const SchemaNode* type = node.child(u"complexType");
    if (type == nullptr)
        fail(&node, u"declares the table \""_s + table.name() + u"\" without its columns"_s);
    check(*type, IdAttribute, {u"sequence"});
    const SchemaNode* sequence = type->child(u"sequence");
    if (sequence == nullptr)
        return table;
    check(*sequence, IdAttribute | MinOccursAttribute | MaxOccursAttribute, {u"element"});
    for (const auto& column : sequence->children) {
        if (column->isXs(u"element"))
            addColumn(table, *column);
    }
    return table;
}

void DatasetSchema::addColumn(DataTable& table, const SchemaNode& column) const {
    check(column,
          NameAttribute | TypeAttribute | MinOccursAttribute | MaxOccursAttribute | IdAttribute,
          {});
    if (column.nameAttribute.isEmpty())
        fail(&column, u"declares a column of table \""_s + table.name() + u"\" without a name"_s);
    const QString name = decodeXmlName(column.nameAttribute);
    if (!column.stringType)
        fail(&column, u"gives the column \""_s + name + u"\" a type other than text, or none"_s);
    if (!column.maxOccursOne)
        fail(&column, u"lets the column \""_s + name + u"\" repeat in a row"_s);
    if (table.hasColumn(name))
        fail(&column,
             u"declares the column \""_s + name + u"\" twice in table \""_s + table.name() + u'"');
    table.addColumn(name);
}

// The data set is the global element marked IsDataSet.
DatasetSchema::Globals DatasetSchema::globals(const SchemaNode& schema) const {
    Globals globals;
    for (const auto& child : schema.children) {
        if (!child->isXs(u"element"))
            continue;
        if (child->nameAttribute.isEmpty())
            fail(child.get(), u"declares an element without a name"_s);
        if (globals.byName.contains(child->nameAttribute))
            fail(child.get(), u"declares the element \""_s + child->nameAttribute + u"\" twice"_s);
        globals.byName.insert(child->nameAttribute, child.get());
        globals.order.insert(child.get(), globals.order.size());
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

// The choice (or sequence) of the data set's type that lists its tables, or nullptr.
const SchemaNode* DatasetSchema::tableList(const SchemaNode& setElement) const {
    const SchemaNode* type = setElement.child(u"complexType");
    if (type == nullptr)
        return nullptr;
    check(*type, IdAttribute, {u"choice", u"sequence"});
    const SchemaNode* choice = type->child(u"choice");
    const SchemaNode* sequence = type->child(u"sequence");
    if (choice != nullptr && sequence != nullptr)
        fail(type, u"gives the data set both a choice and a sequence of tables"_s);
    const SchemaNode* list = choice != nullptr ? choice : sequence;
    if (list != nullptr)
        check(*list, IdAttribute | MinOccursAttribute | MaxOccursAttribute, {u"element"});
    return list;
}

// The global elements the list refers to, each once, in the order of declaration; the tables
// declared inside the list go to `inside`.
std::vector<const SchemaNode*>
DatasetSchema::referredTables(const SchemaNode& list, const Globals& globals,
                              std::vector<const SchemaNode*>& inside) const {
    std::vector<const SchemaNode*> referred;
    QSet<const SchemaNode*> referredOnce;
    for (const auto& entry : list.children) {
        if (!entry->isXs(u"element"))
            continue;
        if (!entry->ref) {
            inside.push_back(entry.get());
            continue;
        }
        check(*entry, RefAttribute | MinOccursAttribute | MaxOccursAttribute, {});
        const QString ref = entry->ref->mid(entry->ref->indexOf(u':') + 1);
        const SchemaNode* global = globals.byName.value(ref);
        if (global == nullptr || global == globals.set)
            fail(entry.get(), u"refers to the undeclared table \""_s + ref + u'"');
        if (!referredOnce.contains(global)) {
            referredOnce.insert(global);
            referred.push_back(global);
        }
    }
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
        if (child->isXs(u"element") && child.get() != globals.set && !tables.contains(child.get()))
            fail(child.get(), u"declares the element \""_s + child->nameAttribute +
                                  u"\" outside its data set"_s);
    }
}

DataSet DatasetSchema::dataSet(const SchemaNode& schema) const {
    check(schema, IdAttribute | SchemaDefaultsAttribute, {u"element"});
    const Globals found = globals(schema);
    const SchemaNode& setElement = *found.set;
    check(setElement,
          NameAttribute | IdAttribute | IsDataSetAttribute | LocaleAttribute | SetOptionAttribute,
          {u"complexType"});
    DataSet set(decodeXmlName(setElement.nameAttribute));
    if (setElement.locale)
        set.setLocale(*setElement.locale);
    const SchemaNode* list = tableList(setElement);
    // Tables declared globally and referred to come first, in the order of declaration; then
    // those declared inside the data set.
    std::vector<const SchemaNode*> inside;
    std::vector<const SchemaNode*> referred =
        list != nullptr ? referredTables(*list, found, inside) : std::vector<const SchemaNode*>{};
    requireAllInSet(schema, found, referred);
    QSet<QString> tableNames;
    for (const std::vector<const SchemaNode*>* group : {&referred, &inside}) {
        for (const SchemaNode* tableNode : *group)
            set.addTable(table(*tableNode, tableNames));
    }
    return set;
}

bool isSchemaSpace(QByteArrayView text) {
    if (!text.contains('\xF4'))
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    const QString decoded = QString::fromUtf8(text);
    const QList<uint> codes = QStringView(decoded).toUcs4();
    return std::all_of(codes.begin(), codes.end(), [](char32_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == kMarker || isCarriedSpace(c);
    });
}

} // namespace catalog::detail
