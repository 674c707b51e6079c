// SPDX-License-Identifier: GPL-3.0-or-later
// The keys a data-set schema declares: unique constraints, keys and key references, each on
// one table's columns. The store checks none of them; they are read whole, or the file is
// refused, so that writing the set declares them again as they were.
#include "catalog/dataset_schema.h"

#include "catalog/xml_names.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace catalog::detail {

namespace {

// The name a path step stands for: "p:Name" or "Name", decoded; "" for anything else.
QString stepName(QStringView step) {
    const qsizetype colon = step.indexOf(u':');
    const QStringView local = step.mid(colon + 1);
    const auto isNamePart = [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'.' ||
               c.unicode() == 0xB7;
    };
    if (local.isEmpty() || !(local[0].isLetter() || local[0] == u'_') ||
        !std::all_of(local.begin(), local.end(), isNamePart))
        return {};
    return decodeXmlName(local);
}

QString kindName(const SchemaNode& node) {
    return node.name == u"keyref" ? u"key reference"_s
                                  : (node.name == u"key" ? u"key"_s : u"unique constraint"_s);
}

} // namespace

QList<DataConstraint> DatasetSchema::constraints(const std::vector<const SchemaNode*>& owners,
                                                 const DataSet& set) const {
    QList<DataConstraint> keys;
    std::vector<const SchemaNode*> nodes;
    QSet<QString> names;
    for (const SchemaNode* owner : owners) {
        for (const auto& child : owner->children) {
            if (!child->isXs(u"unique") && !child->isXs(u"key") && !child->isXs(u"keyref"))
                continue;
            DataConstraint key = constraint(*child, set);
            if (names.contains(key.name))
                fail(child.get(), u"declares the key \""_s + key.name + u"\" twice"_s);
            names.insert(key.name);
            keys.append(std::move(key));
            nodes.push_back(child.get());
        }
    }
    requireReferredKeys(keys, nodes);
    return keys;
}

DataConstraint DatasetSchema::constraint(const SchemaNode& node, const DataSet& set) const {
    const bool reference = node.name == u"keyref";
    check(node,
          NameAttribute | IdAttribute | KeyOptionAttribute | (reference ? ReferAttribute : 0u),
          {u"selector", u"field"}, {u"field"});
    DataConstraint key;
    key.kind = reference ? DataConstraint::Kind::KeyRef
                         : (node.name == u"key" ? DataConstraint::Kind::Key
                                                : DataConstraint::Kind::Unique);
    key.name = node.nameAttribute;
    if (key.name.isEmpty())
        fail(&node, u"declares a "_s + kindName(node) + u" without a name"_s);
    key.options = node.keyOptions;
    const auto nested = std::find_if(key.options.cbegin(), key.options.cend(), [](const auto& o) {
        return o.first == u"IsNested" && o.second.compare(u"true", Qt::CaseInsensitive) == 0;
    });
    // A nested relation fills a nested row's cells from the row around it.
    if (nested != key.options.cend())
        fail(&node, u"nests the rows of one table in another's by the key reference \""_s +
                        key.name + u"\", which this program cannot read"_s);
    if (reference) {
        key.refer = node.target.mid(node.target.indexOf(u':') + 1);
        if (key.refer.isEmpty())
            fail(&node, u"gives the key reference \""_s + key.name + u"\" no key it refers to"_s);
    }
    const SchemaNode* selector = node.child(u"selector");
    if (selector == nullptr || node.child(u"field") == nullptr)
        fail(&node, u"declares the "_s + kindName(node) + u" \""_s + key.name +
                        u"\" without its table or its columns"_s);
    const DataTable& table = selectedTable(node, *selector, set);
    key.table = table.name();
    for (const auto& child : node.children) {
        if (child->isXs(u"field"))
            key.columns.append(fieldColumn(node, *child, table));
    }
    return key;
}

// The table a selector names, as the component writes it (".//Name") or as a plain name.
const DataTable& DatasetSchema::selectedTable(const SchemaNode& node, const SchemaNode& selector,
                                              const DataSet& set) const {
    check(selector, XPathAttribute | IdAttribute, {});
    QStringView path = QStringView(selector.target).trimmed();
    if (path.startsWith(u".//"))
        path = path.sliced(3);
    const QString name = stepName(path);
    for (const DataTable& table : set.tables()) {
        if (!name.isEmpty() && table.name() == name)
            return table;
    }
    fail(&selector, u"gives the "_s + kindName(node) + u" \""_s + node.nameAttribute +
                        u"\" the selector \""_s + selector.target +
                        u"\", which names no table of the data set"_s);
}

QString DatasetSchema::fieldColumn(const SchemaNode& node, const SchemaNode& field,
                                   const DataTable& table) const {
    check(field, XPathAttribute | IdAttribute, {});
    const QString name = stepName(QStringView(field.target).trimmed());
    if (name.isEmpty() || !table.hasColumn(name))
        fail(&field, u"gives the "_s + kindName(node) + u" \""_s + node.nameAttribute +
                         u"\" the field \""_s + field.target +
                         u"\", which names no column of \""_s + table.name() + u'"');
    return name;
}

void DatasetSchema::requireReferredKeys(const QList<DataConstraint>& keys,
                                        const std::vector<const SchemaNode*>& nodes) const {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].kind != DataConstraint::Kind::KeyRef)
            continue;
        const bool found = std::any_of(keys.cbegin(), keys.cend(), [&](const DataConstraint& k) {
            return k.kind != DataConstraint::Kind::KeyRef && k.name == keys[i].refer;
        });
        if (!found)
            fail(nodes[std::size_t(i)], u"gives the key reference \""_s + keys[i].name +
                                            u"\" the undeclared key \""_s + keys[i].refer + u'"');
    }
}

QList<DataConstraint> constraintsWithin(const QList<DataConstraint>& keys, const DataSet& set) {
    QList<DataConstraint> kept;
    QSet<QString> keptKeys;
    for (const DataConstraint& key : keys) {
        const auto table = std::find_if(set.tables().cbegin(), set.tables().cend(),
                                        [&](const DataTable& t) { return t.name() == key.table; });
        if (table == set.tables().cend() ||
            !std::all_of(key.columns.cbegin(), key.columns.cend(),
                         [&](const QString& column) { return table->hasColumn(column); }))
            continue;
        if (key.kind != DataConstraint::Kind::KeyRef)
            keptKeys.insert(key.name);
        kept.append(key);
    }
    kept.removeIf([&](const DataConstraint& key) {
        return key.kind == DataConstraint::Kind::KeyRef && !keptKeys.contains(key.refer);
    });
    return kept;
}

} // namespace catalog::detail
