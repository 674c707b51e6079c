// SPDX-License-Identifier: GPL-3.0-or-later
// The look-ups that fill the entry form from the live catalog, and the pick lists of its
// combo boxes.
//
// Setting a box from here fires its change event like typing does: the title look-up fills
// the studio and the store, and their own look-ups then fill their sections.

#include "app/form1.h"
#include "app/records/data_table_model.h"
#include "app/records/entry_boxes.h"
#include "catalog/catalog_schema.h"
#include "records/record_lookup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// A copy of the row of `table` whose key is `key`, if the sorted scan stops on one. A copy,
// so that whatever the fields' change events do, the row read stays as found.
std::optional<DataRow> lookUp(const DataSet& set, QStringView table, const QString& key,
                              const CultureCollation& collation) {
    const DataTable& rows = set.table(table);
    if (const auto found = records::findByKey(rows, key, collation))
        return rows.row(*found);
    return std::nullopt;
}

// The single space is the lists' blank entry: a box holding it looks nothing up.
bool isBlankEntry(const QString& text) {
    return text == u" ";
}

// Replaces the list and keeps the typed text; nothing of it counts as a change of the text.
void setEntries(QComboBox* box, const QStringList& entries) {
    const QString text = box->currentText();
    const QSignalBlocker blockBox(box);
    const QSignalBlocker blockEdit(box->lineEdit());
    static_cast<QStringListModel*>(box->model())->setStringList(entries);
    box->setCurrentIndex(-1);
    box->lineEdit()->setText(text);
}

// The order of the lists: the culture's, texts equal under it in the order of their characters.
struct SortedEntry {
    CollationKey key;
    QString text;
    bool operator<(const SortedEntry& other) const {
        const int order = key.compare(other.key);
        return order != 0 ? order < 0 : text < other.text;
    }
};

QStringList sortedEntries(const QStringList& entries, const CultureCollation& collation) {
    std::vector<SortedEntry> keyed;
    keyed.reserve(static_cast<size_t>(entries.size()));
    for (const QString& text : entries)
        keyed.push_back({collation.sortKey(text), text});
    std::sort(keyed.begin(), keyed.end());
    QStringList sorted;
    sorted.reserve(entries.size());
    for (SortedEntry& entry : keyed)
        sorted.append(std::move(entry.text));
    return sorted;
}

// Where `text` stands or would stand in the sorted `list`: a few dozen keys, not the list's.
qsizetype sortedPlace(const QStringList& list, const QString& text,
                      const CultureCollation& collation) {
    const SortedEntry entry{collation.sortKey(text), text};
    qsizetype low = 0;
    qsizetype high = list.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (SortedEntry{collation.sortKey(list[middle]), list[middle]} < entry)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The sorted `list` with the counted values it lacks and without the uncounted ones it holds:
// the list a rebuild from every row would give.
QStringList withChanges(const QStringList& list, const records::PickListCounts::Changes& changes,
                        const CultureCollation& collation) {
    QStringList inserts;
    std::vector<qsizetype> removals;
    for (const QString& value : changes.counted) {
        const qsizetype place = sortedPlace(list, value, collation);
        if (place == list.size() || list[place] != value)
            inserts.append(value);
    }
    for (const QString& value : changes.uncounted) {
        const qsizetype place = sortedPlace(list, value, collation);
        if (place < list.size() && list[place] == value)
            removals.push_back(place);
    }
    if (inserts.isEmpty() && removals.empty())
        return list;
    std::sort(removals.begin(), removals.end());
    const QStringList added = sortedEntries(inserts, collation);
    // One pass merging the two sorted lists; the places of the added values are found again
    // in the list as it stands, so equal places keep the added values' own order.
    QStringList result;
    result.reserve(list.size() + added.size());
    auto removal = removals.cbegin();
    qsizetype from = 0;
    for (const QString& value : added) {
        const qsizetype place = sortedPlace(list, value, collation);
        for (; from < place; ++from) {
            if (removal != removals.cend() && *removal == from)
                ++removal;
            else
                result.append(list[from]);
        }
        result.append(value);
    }
    for (; from < list.size(); ++from) {
        if (removal != removals.cend() && *removal == from)
            ++removal;
        else
            result.append(list[from]);
    }
    return result;
}

// Brings the boxes' lists up to date; they all show the same list.
void applyChanges(std::initializer_list<QComboBox*> boxes,
                  const records::PickListCounts::Changes& changes,
                  const CultureCollation& collation) {
    const QStringList current =
        static_cast<const QStringListModel*>((*boxes.begin())->model())->stringList();
    const QStringList entries = changes.whole ? sortedEntries(changes.entries, collation)
                                              : withChanges(current, changes, collation);
    for (QComboBox* box : boxes)
        setEntries(box, entries);
}

} // namespace

void Form1::gettitle(const QString& key) {
    if (const auto row = lookUp(books, kBooks, key, collation))
        fillFromRecord(*row);
}

// In column order, as the look-up and the Edit and Copy commands set them: the studio before
// the store, so their sections fill in that order.
void Form1::fillFromRecord(const DataRow& row) {
    fillEntryBoxes(*this, CatalogTable::Books, row);
}

void Form1::getrating(const QString& key) {
    if (const auto row = lookUp(books, kRating, key, collation))
        fillEntryBoxes(*this, CatalogTable::Rating, *row);
}

void Form1::getpublisher(const QString& key) {
    if (const auto row = lookUp(books, kPublishers, key, collation))
        fillEntryBoxes(*this, CatalogTable::Publishers, *row);
}

void Form1::getstore(const QString& key) {
    if (const auto row = lookUp(books, kStore, key, collation))
        fillEntryBoxes(*this, CatalogTable::Store, *row);
}

void Form1::TITLE_Leave() {
    const QString key = TITLE->text();
    if (isBlankEntry(key))
        return;
    gettitle(key);
    getrating(key);
}

void Form1::PUBLISHER_TextChanged() {
    const QString key = PUBLISHER->currentText();
    if (!isBlankEntry(key))
        getpublisher(key);
}

void Form1::STORE_TextChanged() {
    const QString key = STORE->currentText();
    if (!isBlankEntry(key))
        getstore(key);
}

void Form1::setupcombos() {
    using List = records::PickListCounts::List;
    pickListCounts.update(books);
    applyChanges({AUTHOR, coauthor}, pickListCounts.takeChanges(List::People), collation);
    applyChanges({GENRE}, pickListCounts.takeChanges(List::Genres), collation);
    applyChanges({PUBLISHER}, pickListCounts.takeChanges(List::Studios), collation);
    applyChanges({STORE}, pickListCounts.takeChanges(List::Stores), collation);
}
