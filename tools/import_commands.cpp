// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "import/peer_apply.h"
#include "import/version1_import.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// The catalog file is written only after every row is stored, so a failed import leaves it
// as it was. Two imports into one catalog take turns.
void importVersion1Command(const QStringList& args, std::FILE*) {
    // Exactly two arguments, the version 1 folder and then the catalog file; anything else prints
    // the usage.
    if (args.size() != 2)
        throw UsageError();
    const QString& folder = args[0];
    const QString& catalogPath = args[1];
    // Collects the failure's text from either path, the import's own error or an exception's
    // what(), so both end in the same "Unable to import Data" message.
    QString reason;
    try {
        // The turn is held across the read, the import and the write; its destructor releases the
        // lock on the early return and on a throw alike.
        CatalogTurn turn(catalogPath);
        // A catalog file that does not exist yet is started from an empty catalog instead of
        // failing the read.
        catalog::DataSet set =
            turn.identity().exists ? catalog::readCatalogFile(catalogPath) : catalog::newCatalog();
        const legacy::ImportResult result =
            legacy::importVersion1(folder, set, catalog::CultureCollation());
        // Only a successful import is written; on failure the changed in-memory set is dropped and
        // the file stays as it was.
        if (result.ok()) {
            turn.write(set, catalog::Backup::KeepPrevious);
            return;
        }
        reason = result.error;
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    // Reached only on failure: a failed result or any std::exception from locking, reading,
    // importing or saving, which run then reports with status 1.
    throw std::runtime_error(QString(u"Unable to import Data\n"_s + reason).toStdString());
}

// Defaults to appending without a dry run; the read options keep their own defaults unless an
// option below changes them.
struct PeerImportArguments {
    QString file;
    QString catalogPath;
    peer::ReadOptions read;
    QStringList assignments;
    peer::ImportMode mode = peer::ImportMode::Append;
    bool dryRun = false;
};

// An option that needs a value but is given last falls through to the "--" branch and is a usage
// error; "--format", "--delimiter", "--encoding" and "--mode" given twice keep the last value,
// while each "--map" is added to the list.
PeerImportArguments peerImportArguments(const QStringList& args) {
    PeerImportArguments parsed;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--dry-run") {
            parsed.dryRun = true;
        } else if (arg == u"--no-header") {
            parsed.read.header = false;
        } else if (arg == u"--format" && hasValue) {
            parsed.read.format = peer::formatFromName(args[++i]);
            if (!parsed.read.format)
                throw UsageError();
        } else if (arg == u"--delimiter" && hasValue) {
            // "tab" stands for the tab character; any other value must be a single character, so
            // ";" is taken while ";;" or an empty value is a usage error.
            parsed.read.delimiter = args[++i] == u"tab" ? u"\t"_s : args[i];
            if (parsed.read.delimiter.size() != 1)
                throw UsageError();
        } else if (arg == u"--encoding" && hasValue && !args[i + 1].isEmpty()) {
            parsed.read.encoding = args[++i];
        } else if (arg == u"--map" && hasValue) {
            parsed.assignments.append(args[++i]);
        } else if (arg == u"--mode" && hasValue) {
            const std::optional<peer::ImportMode> mode = peer::modeFromName(args[++i]);
            if (!mode)
                throw UsageError();
            parsed.mode = *mode;
        } else if (arg.startsWith(u"--")) {
            throw UsageError();
        } else {
            files.append(arg);
        }
    }
    // The two positional arguments are the source file first and the catalog file second, in any
    // position among the options.
    if (files.size() != 2)
        throw UsageError();
    parsed.file = files[0];
    parsed.catalogPath = files[1];
    return parsed;
}

// Builds the "how it was read" part of the first line: the format's name and the encoding, and for
// a CSV the delimiter (a tab shown as "tab") and whether a header row was used; the result is
// closed with ")".
QString howRead(const peer::SourceFile& source) {
    QString how = formatName(source.format) + u" ("_s + source.encoding;
    if (source.format == peer::Format::Csv) {
        const QString delimiter = source.delimiter == u'\t' ? u"tab"_s : QString(source.delimiter);
        how += u", delimiter \""_s + delimiter + u'"' +
               (source.header ? u", header row"_s : u", no header row"_s);
    }
    return how + u')';
}

// The preview's counts and each row that is not simply new or the same on a line of its own;
// then, unless it is a dry run, the import in one write of the catalog file.
void peerImportCommand(const QStringList& args, std::FILE* out) {
    // Parsed outside the try, so a bad command line escapes as UsageError and prints the usage
    // (status 2) instead of "Nothing was imported."
    const PeerImportArguments parsed = peerImportArguments(args);
    QString reason;
    try {
        // The source is read, mapped and planned before the catalog's turn is taken, so the lock
        // is not held while the source is parsed.
        const peer::SourceFile source = peer::readSourceFile(parsed.file, parsed.read);
        peer::Mapping mapping = peer::guessMapping(source);
        // The "--map" assignments are applied in command-line order on top of the guessed mapping.
        for (const QString& assignment : parsed.assignments)
            peer::applyMapping(mapping, source.table.columns, assignment);
        const peer::ImportPlan plan = peer::planImport(source, mapping);

        // Taken only now; the catalog is read under the turn, so the preview and the write below
        // see the same file.
        CatalogTurn turn(parsed.catalogPath);
        catalog::DataSet set = turn.identity().exists ? catalog::readCatalogFile(parsed.catalogPath)
                                                      : catalog::newCatalog();
        const catalog::CultureCollation collation;
        // The same preview that is printed is later passed to applyImport, so the classification
        // shown is the one the import acts on.
        const peer::Preview preview = peer::previewImport(plan, set, collation);

        QString text = u"Read \""_s + QDir::toNativeSeparators(parsed.file) + u"\" as "_s +
                       howRead(source) + u": "_s + QString::number(plan.records.size()) +
                       u" rows.\n"_s;
        QStringList counts;
        // One count per row class, in the order of the class values, each as the number then the
        // class's name, all joined by ", ".
        for (qsizetype kind = 0; kind < peer::kRowClassCount; ++kind)
            counts.append(QString::number(preview.counts[size_t(kind)]) + u' ' +
                          peer::rowClassName(peer::RowClass(kind)));
        text += counts.join(u", "_s) + u".\n"_s;
        for (qsizetype row = 0; row < plan.records.size(); ++row) {
            // previewLine returns an empty text for a row that needs no line of its own, and such
            // rows are skipped.
            if (const QString line = peer::previewLine(plan, preview, row); !line.isEmpty())
                text += line + u'\n';
        }
        // A dry run prints the preview and returns before anything is applied; the turn's
        // destructor releases the lock without writing.
        if (parsed.dryRun) {
            print(out, text + u"Dry run: nothing was written.\n"_s);
            return;
        }
        const peer::ImportReport report =
            peer::applyImport(set, plan, preview, parsed.mode, collation);
        // The write expects the file to be as it was when the turn began, and the text is printed
        // only after it succeeds, so a failed write shows only the error.
        turn.write(set, catalog::Backup::KeepPrevious);
        text += u"Imported ("_s + peer::modeName(parsed.mode) + u"): "_s +
                QString::number(report.added) + u" added, "_s + QString::number(report.updated) +
                u" changed, "_s + QString::number(report.unchanged) + u" left as they were, "_s +
                QString::number(report.refused) + u" refused, "_s + QString::number(report.loans) +
                u" loans.\n"_s;
        // Each note of the report goes on a line of its own after the summary counts.
        for (const QString& note : report.notes)
            text += note + u'\n';
        print(out, text);
        return;
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    // Any failure from reading the source through writing the catalog ends here with "Nothing was
    // imported." and its reason, and run reports it with status 1.
    throw std::runtime_error(QString(u"Nothing was imported.\n"_s + reason).toStdString());
}

} // namespace

QList<Command> importCommands() {
    return {
        {u"import-v1"_s, u"import-v1 FOLDER CATALOG"_s,
         u"import the DVD table of version 1 in FOLDER into the catalog file CATALOG"_s,
         importVersion1Command},
        {u"import"_s,
         u"import FILE CATALOG [OPTIONS]"_s,
         u"import the discs of another cataloguer's CSV, Tellico (.xml, .tc) or GCstar (.gcs) "
         u"file into the catalog file CATALOG"_s,
         peerImportCommand,
         {{u"--format"_s, u"FORMAT"_s, u"csv, tellico or gcstar; detected when not given"_s},
          {u"--delimiter"_s, u"C"_s,
           u"the CSV's delimiter, one character or \"tab\"; detected "
           u"from the first lines when not given"_s},
          {u"--encoding"_s, u"NAME"_s,
           u"the CSV's encoding; detected when not given (UTF-8, "
           u"UTF-16 with its mark, else Windows-1252)"_s},
          {u"--no-header"_s, QString(),
           u"the CSV's first line is a record, not column names; the "
           u"columns are then 1, 2, 3..."_s},
          {u"--map"_s, u"SOURCE=FIELD"_s,
           u"import the column SOURCE into FIELD (empty: not at "
           u"all); may be given again"_s},
          {u"--mode"_s, u"MODE"_s, u"append (the default), merge or replace"_s},
          {u"--dry-run"_s, QString(), u"show what the import would do and write nothing"_s}},
         u"The import prints how it read the file, how many rows are new, the same as a record "
         u"of the catalog, conflicting (the title and ID of a record, with other values), "
         u"possible duplicates (the title of a record, under another ID) or refused (no "
         u"title), and each row that is not new or the same on a line of its own.\n\n"
         u"append adds the new rows and leaves the catalog's records as they are; merge also "
         u"fills the empty fields of conflicting records; replace writes the file's values "
         u"(empty ones too) into the mapped fields of conflicting records.\n\n"
         u"FIELD is a column of Books (DVD, Star, ... Cover Picture), Review or \"DVD Rating\" "
         u"(the title's review), \"Star + CoStar\" or \"Genre + Subgenre\" (the first two "
         u"values of a list). Tellico's and GCstar's fields are mapped without being asked; "
         u"other columns by their names.\n\n"
         u"The catalog file is written once, after every row is stored, keeping the previous "
         u"file as CATALOG~; after any error nothing is written."_s},
    };
}

} // namespace tool
