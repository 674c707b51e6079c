// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_history.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"
#include "loans/loan_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// One en_US collation is built once and passed to every insert and return, so all tests sort and
// compare by the same rules.
const CultureCollation& collation() {
    static const CultureCollation c(QLocale(u"en_US"_s));
    return c;
}

// Sets the title, id and star, and derives the studio from the title's first letter: "Title 00042"
// gives "Studio T", so most records share one studio row.
QStringList book(const QString& title, const QString& id, const QString& star = u"Star"_s) {
    QStringList texts(BooksColumnCount, QString());
    texts[BookTitle] = title;
    texts[BookId] = id;
    texts[BookStar] = star;
    texts[BookStudio] = u"Studio "_s + title.left(1);
    return texts;
}

// A record stored as the entry form stores it: the record, its studio, its store, its review.
void store(DataSet& catalog, const QStringList& texts) {
    // book() leaves the store text empty, so every record's store row has the same empty key. The
    // review row is keyed by the title.
    insertCatalogRow(catalog, CatalogTable::Books, texts, collation());
    insertCatalogRow(catalog, CatalogTable::Publishers,
                     {texts[BookStudio], u"1 Road"_s, {}, {}, {}, {}}, collation());
    insertCatalogRow(catalog, CatalogTable::Store, {texts[BookStore], u"5"_s, {}}, collation());
    insertCatalogRow(catalog, CatalogTable::Rating, {texts[BookTitle], u"Fine"_s, u"4"_s},
                     collation());
}

// Returns the first row whose title matches, or -1 if none does.
qsizetype rowOf(const DataSet& catalog, const QString& title) {
    const DataTable& books = catalog.table(kBooks);
    for (qsizetype r = 0; r < books.rowCount(); ++r) {
        if (books.text(r, BookTitle) == title)
            return r;
    }
    return -1;
}

// Titles are padded to five digits, so "Title 00010" comes before "Title 00100" in text order and
// records sort in number order. One loan to Ann under "7" is added for the return cases to act on.
DataSet startingCatalog(int records) {
    DataSet catalog = newCatalog();
    for (int i = 0; i < records; ++i)
        store(catalog, book(u"Title %1"_s.arg(i, 5, 10, QChar(u'0')), QString::number(i)));
    insertCatalogRow(catalog, CatalogTable::LoanedTo,
                     loanTexts(u"Ann"_s, {}, {}, {}, {}, u"7"_s, u"1/2/2024 10:00:00"_s),
                     collation());
    return catalog;
}

// Every row each table holds, as the observer of a step has been told of them.
using Mirror = std::map<std::pair<qsizetype, QString>, int>;

// Joins every cell with '|'. Equal rows give equal keys, which is why the mirror counts them
// instead of keeping a set.
QString rowKey(const DataRow& row) {
    QStringList cells;
    for (qsizetype c = 0; c < row.cellCount(); ++c)
        cells.append(row.text(c));
    return cells.join(u'|');
}

Mirror mirrorOf(const DataSet& catalog) {
    Mirror mirror;
    for (qsizetype t = 0; t < catalog.tableCount(); ++t) {
        for (const DataRow& row : catalog.table(t).rows())
            ++mirror[{t, rowKey(row)}];
    }
    return mirror;
}

// Counts a row up when the observer reports it entering and down when it leaves. A count that
// reaches zero is erased so that the map can equal a fresh mirrorOf, which never holds zeros.
RowObserver following(Mirror& mirror) {
    return [&mirror](qsizetype table, const DataRow& row, bool entered) {
        int& count = mirror[{table, rowKey(row)}];
        count += entered ? 1 : -1;
        if (count == 0)
            mirror.erase({table, rowKey(row)});
    };
}

} // namespace

// Each change as the window makes it, over a catalog spread across several chunks so that the
// steps are found chunk by chunk.
TEST(CatalogHistory, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    struct Change {
        const char* name;
        std::function<void(DataSet&)> make;
    };
    const QList<Change> changes = {
        {"store new",
         [](DataSet& c) {
             store(c, book(u"Heat"_s, u"D-1"_s));
         }},
        {"store replacing",
         [](DataSet& c) {
             // "Title 01500" already exists, so this store meets a record that is already there.
             store(c, book(u"Title 01500"_s, u"1500"_s, u"Other"_s));
         }},
        {"edit, title moved later",
         [](DataSet& c) {
             // Moving record 10 to a title after "Title 02999" carries it past every later row,
             // across chunks.
             c.table(kBooks).removeRow(rowOf(c, u"Title 00010"_s));
             store(c, book(u"Title 02999x"_s, u"10"_s));
         }},
        {"edit, title moved earlier within a chunk",
         [](DataSet& c) {
             // "Title 00600x" sorts just after "Title 00600", a short move back from row 700.
             c.table(kBooks).removeRow(rowOf(c, u"Title 00700"_s));
             store(c, book(u"Title 00600x"_s, u"700"_s));
         }},
        {"edit in place",
         [](DataSet& c) {
             c.table(kBooks).removeRow(rowOf(c, u"Title 00042"_s));
             store(c, book(u"Title 00042"_s, u"42"_s, u"New star"_s));
         }},
        {"copy",
         [](DataSet& c) {
             // Stores the same title again under a different id.
             store(c, book(u"Title 00042"_s, u"42b"_s));
         }},
        {"delete",
         [](DataSet& c) {
             c.table(kBooks).removeRow(2048);
         }},
        {"delete the last row",
         [](DataSet& c) {
             // Row 2999 is the last of the 3000 starting records.
             c.table(kBooks).removeRow(2999);
         }},
        {"grid cell",
         [](DataSet& c) {
             c.table(kBooks).setText(1024, BookGenre, u"Drama");
         }},
        {"grid row added",
         [](DataSet& c) {
             c.table(kBooks).appendRow(c.table(kBooks).newRow());
         }},
        {"loan",
         [](DataSet& c) {
             insertCatalogRow(c, CatalogTable::LoanedTo,
                              loanTexts(u"Bob"_s, {}, {}, {}, {}, u"D-1"_s, u"now"_s), collation());
         }},
        {"return",
         [](DataSet& c) {
             // An ASSERT inside this lambda ends only the lambda; the test goes on to the checks
             // below.
             ASSERT_TRUE(loans::returnLoan(c.table(kLoanedTo), u"7", u"later"_s, collation()));
         }},
        {"small import",
         [](DataSet& c) {
             for (int i = 0; i < 20; ++i)
                 store(c, book(u"Import %1"_s.arg(i), u"i%1"_s.arg(i)));
         }},
        {"large import",
         [](DataSet& c) {
             // i % 3000 is not padded, so titles such as "Title 42m" fall among the padded ones.
             // Each title is inserted twice, with different ids.
             SortedBatch batch(c.table(kBooks), sortedKey(CatalogTable::Books), collation());
             for (int i = 0; i < 6000; ++i)
                 batch.insert(rowFromTexts(c.table(kBooks),
                                           book(u"Title %1m"_s.arg(i % 3000), u"m%1"_s.arg(i))));
         }},
    };
    const DataSet start = startingCatalog(3000);
    // More than two chunks, so a step can reach rows in chunks other than the first.
    ASSERT_GT(start.table(kBooks).rows().chunkCount(), 2);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        DataSet catalog = start;
        CatalogHistory history;
        history.beginStep(catalog, QString::fromUtf8(change.name));
        change.make(catalog);
        ASSERT_TRUE(history.endStep(catalog));
        const DataSet after = catalog;
        const QByteArray beforeBytes = dataSetXmlBytes(start);
        const QByteArray afterBytes = dataSetXmlBytes(after);
        // A change that left the written bytes equal would make the undo and redo checks prove
        // nothing.
        ASSERT_NE(beforeBytes, afterBytes);
        EXPECT_EQ(history.undoName(), QString::fromUtf8(change.name));

        // The mirror starts at the changed state. After undo it must equal a fresh mirror, so the
        // rows undo reports in and out are exactly the net difference.
        Mirror mirror = mirrorOf(catalog);
        ASSERT_TRUE(history.undo(catalog, following(mirror)));
        EXPECT_EQ(catalog, start);
        EXPECT_EQ(dataSetXmlBytes(catalog), beforeBytes);
        EXPECT_EQ(mirror, mirrorOf(catalog));
        EXPECT_TRUE(history.atSavedState());
        EXPECT_EQ(history.redoName(), QString::fromUtf8(change.name));

        // The same mirror goes on into redo, so undo and redo together must report consistently.
        ASSERT_TRUE(history.redo(catalog, following(mirror)));
        EXPECT_EQ(catalog, after);
        EXPECT_EQ(dataSetXmlBytes(catalog), afterBytes);
        EXPECT_EQ(mirror, mirrorOf(catalog));
        EXPECT_FALSE(history.atSavedState());
    }
}

TEST(CatalogHistory, AStepKeepsTheRecordNotTheRowsItMovedPast) {
    DataSet catalog = startingCatalog(3000);
    CatalogHistory history;
    history.beginStep(catalog, u"Edit"_s);
    catalog.table(kBooks).removeRow(5);
    // Record 5 becomes "Title 02500x", which moves it about 2500 rows later.
    store(catalog, book(u"Title 02500x"_s, u"5"_s));
    history.endStep(catalog);
    const CatalogStep& step = history.step(0);
    // The old row and the new one in "Books", and the review and studio rows.
    EXPECT_LE(step.heldRows(), 6);
    EXPECT_FALSE(step.changesShape());
    // Undo puts the record back at row 5, and redo puts it where the new title sorts.
    EXPECT_EQ(step.placeAfterUndo(0), 5);
    EXPECT_EQ(step.placeAfterRedo(0), rowOf(catalog, u"Title 02500x"_s));
}

TEST(CatalogHistory, AChangeThatChangesNothingIsNoStep) {
    DataSet catalog = startingCatalog(10);
    CatalogHistory history;
    history.beginStep(catalog, u"Return D-9"_s);
    // No loan is kept under "D-9", so the return changes nothing and reports false.
    EXPECT_FALSE(loans::returnLoan(catalog.table(kLoanedTo), u"D-9", u"now"_s, collation()));
    EXPECT_FALSE(history.endStep(catalog));
    EXPECT_FALSE(history.canUndo());
    // Writing a row with what it already holds is no change either.
    history.beginStep(catalog, u"Edit cell"_s);
    catalog.table(kBooks).setText(3, BookTitle, catalog.table(kBooks).text(3, BookTitle));
    EXPECT_FALSE(history.endStep(catalog));
}

// Which tables a step changes, also when it adds one: a loan view shows the loans' steps only.
TEST(CatalogHistory, AStepTellsWhichTablesItChanges) {
    // Three records and Ann's loan. The list names the loan table and a loan table that some cases
    // add.
    const DataSet before = startingCatalog(3);
    const QStringList loanTables = {u"Loaned to"_s, u"Loan Terms"_s};
    const struct {
        const char* change;
        std::function<void(DataSet&)> make;
        bool loansOnly;
    } cases[] = {
        {"a return", [](DataSet& c) { c.table(kLoanedTo).setText(0, LoanReturned, u"x"_s); }, true},
        {"a loan table added",
         [](DataSet& c) {
             c.table(kLoanedTo).setText(0, LoanReturned, u"x"_s);
             c.addTable(u"Loan Terms"_s).addColumn(u"Name"_s);
         },
         true},
        {"a record", [](DataSet& c) { c.table(kBooks).removeRow(0); }, false},
        {"a table added and a record",
         [](DataSet& c) {
             c.addTable(u"Loan Terms"_s).addColumn(u"Name"_s);
             c.table(kBooks).removeRow(0);
         },
         false},
        {"another table added", [](DataSet& c) { c.addTable(u"Tags"_s).addColumn(u"Tag"_s); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        DataSet after = before;
        c.make(after);
        // Builds the step straight from the two catalogs, without a history.
        const CatalogStep step = CatalogStep::between(before, after, u"step"_s);
        // True only when every table the step touches, including added ones, is in the list; an
        // added "Tags" makes it false.
        EXPECT_EQ(step.changesOnly(after, loanTables), c.loansOnly);
    }
}

TEST(CatalogHistory, NestedChangesMakeOneStepNamedByTheOutermost) {
    DataSet catalog = startingCatalog(10);
    CatalogHistory history;
    history.beginStep(catalog, u"Delete rows"_s);
    for (int i = 0; i < 2; ++i) {
        history.beginStep(catalog, u"Delete row"_s);
        catalog.table(kBooks).removeRow(0);
        // An inner end while the outer step is still open records nothing.
        EXPECT_FALSE(history.endStep(catalog));
    }
    EXPECT_TRUE(history.endStep(catalog));
    ASSERT_EQ(history.stepCount(), 1);
    EXPECT_EQ(history.undoName(), u"Delete rows"_s);
}

TEST(CatalogHistory, TheSavedStateIsKnownAndLostWhenItsStepsAreDropped) {
    DataSet catalog = startingCatalog(10);
    CatalogHistory history;
    const auto change = [&](const QString& title) {
        history.beginStep(catalog, title);
        store(catalog, book(title, u"x"_s));
        history.endStep(catalog);
    };
    EXPECT_TRUE(history.atSavedState());
    change(u"A"_s);
    change(u"B"_s);
    // Marks the state after B as written.
    history.markSaved();
    EXPECT_TRUE(history.atSavedState());
    history.undo(catalog);
    EXPECT_FALSE(history.atSavedState());
    history.redo(catalog);
    EXPECT_TRUE(history.atSavedState());

    // A write made while a change is recorded (an Autosave after a loan) wrote its end state.
    history.beginStep(catalog, u"Lend"_s);
    store(catalog, book(u"C"_s, u"x"_s));
    // Marking while a step is open records the state that step ends in, so the state after the
    // step counts as saved.
    history.markSaved();
    history.endStep(catalog);
    EXPECT_TRUE(history.atSavedState());

    history.undo(catalog);
    history.undo(catalog);
    // Undoing Lend and B, then making a new change, drops both redos, so the written state is
    // gone.
    change(u"D"_s); // the written state can no longer be reached
    for (; history.canUndo(); history.undo(catalog))
        EXPECT_FALSE(history.atSavedState());
    // Even the starting state no longer counts as saved once a write has been marked.
    EXPECT_FALSE(history.atSavedState());
    EXPECT_FALSE(history.canRedo() && history.redoName() == u"B"_s);

    // Clearing makes the current state the saved one again.
    history.clear();
    EXPECT_TRUE(history.atSavedState());
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

// Random changes, undos and redos; after each, the catalog must be what the changes still in
// effect make of the start when applied one after the other without a history.
TEST(CatalogHistory, RandomChangesUndosAndRedosAgreeWithAPlainReplay) {
    // A fixed seed makes every run produce the same sequence.
    std::mt19937 random(21);
    const DataSet start = startingCatalog(1200);
    using Change = std::function<void(DataSet&)>;
    const auto randomChange = [&]() -> Change {
        const int kind = int(random() % 6);
        const int n = int(random() % 4000);
        // The start holds titles 0..1199, so n % 1600 from 1200 to 1599 stores a new record and a
        // lower value meets an existing one.
        const QString title = u"Title %1"_s.arg(n % 1600, 5, 10, QChar(u'0'));
        switch (kind) {
        case 0: // store new or replacing
            return [=](DataSet& c) {
                store(c, book(title, QString::number(n % 1600)));
            };
        case 1: // edit the record at a place
            return [=](DataSet& c) {
                DataTable& books = c.table(kBooks);
                if (books.rowCount() == 0)
                    return;
                const qsizetype at = n % books.rowCount();
                // Only the old id carries over into the edited record; its star becomes "Edited"
                // under the new title.
                const QStringList old = book(books.text(at, BookTitle), books.text(at, BookId));
                books.removeRow(at);
                store(c, book(title, old[BookId], u"Edited"_s));
            };
        case 2: // delete
            return [=](DataSet& c) {
                DataTable& books = c.table(kBooks);
                if (books.rowCount() > 0)
                    books.removeRow(n % books.rowCount());
            };
        case 3: // grid cell
            return [=](DataSet& c) {
                DataTable& books = c.table(kBooks);
                if (books.rowCount() > 0)
                    books.setText(n % books.rowCount(), BookGenre, QString::number(n));
            };
        case 4: // loan, then maybe a return
            return [=](DataSet& c) {
                // Borrowers N0..N29 under keys 0..49. An odd n also returns the loan under that
                // key.
                insertCatalogRow(c, CatalogTable::LoanedTo,
                                 loanTexts(u"N%1"_s.arg(n % 30), {}, {}, {}, {},
                                           QString::number(n % 50), u"d"_s),
                                 collation());
                if (n % 2)
                    loans::returnLoan(c.table(kLoanedTo), QString::number(n % 50), u"r"_s,
                                      collation());
            };
        default: // an import, now and then a large one
            return [=](DataSet& c) {
                SortedBatch batch(c.table(kBooks), sortedKey(CatalogTable::Books), collation());
                // One n in ten imports 5000 rows; the rest import 1 to 40.
                const int rows = n % 10 == 0 ? 5000 : 1 + n % 40;
                for (int i = 0; i < rows; ++i)
                    batch.insert(
                        rowFromTexts(c.table(kBooks),
                                     book(u"Title %1"_s.arg((n + i * 7) % 1700, 5, 10, QChar(u'0')),
                                          u"m%1"_s.arg(i))));
            };
        }
    };

    DataSet catalog = start;
    CatalogHistory history;
    // The catalog after each change still in effect or undone, each made by the change alone
    // from the one before it (copies share their rows, so keeping them all is cheap).
    std::vector<DataSet> states{start};
    qsizetype inEffect = 0;
    int changes = 0;
    while (changes < 300) {
        const int action = int(random() % 10);
        // Actions 0 and 1 undo; action 2, or 0 or 1 with nothing to undo, redoes if it can.
        // Anything else makes a new change.
        if (action < 2 && history.canUndo()) {
            history.undo(catalog);
            --inEffect;
        } else if (action < 3 && history.canRedo()) {
            history.redo(catalog);
            ++inEffect;
        } else {
            const Change change = randomChange();
            history.beginStep(catalog, u"change"_s);
            change(catalog);
            // A change that alters nothing gives no step and no state. Otherwise the undone states
            // are dropped, as the history drops its redos, and the change is replayed on the last
            // state in effect.
            if (history.endStep(catalog)) {
                states.resize(size_t(inEffect + 1));
                DataSet replayed = states.back();
                change(replayed);
                states.push_back(replayed);
                ++inEffect;
            }
            ++changes;
        }
        // The history keeps undone steps for redo, just as states keeps the undone catalogs beyond
        // inEffect.
        ASSERT_EQ(history.stepCount() + 1, qsizetype(states.size()));
        ASSERT_EQ(catalog, states[size_t(inEffect)]) << "after " << changes << " changes";
    }
    // Undoing every remaining step must bring the catalog back to the start.
    while (history.canUndo()) {
        history.undo(catalog);
        --inEffect;
    }
    EXPECT_EQ(catalog, start);
}
