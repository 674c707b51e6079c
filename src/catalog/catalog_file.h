// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing catalog files so that no save silently replaces what another program
// wrote: a file is remembered as it was read or last written, and a write that should replace
// that file is refused when the file on disk is another by then.

#include "catalog/data_set.h"
#include "catalog/dataset_xml.h"
#include "catalog/safe_file.h"

#include <QString>

#include <optional>

namespace catalog {

// The file was changed on disk since it was read or written; found is what is there now, for
// a write that the user then allows to overwrite it.
class FileChangedError : public FileFormatError {
public:
    FileChangedError(const QString& message, const FileIdentity& found)
        : FileFormatError(message), m_found(found) {}
    const FileIdentity& found() const { return m_found; }

private:
    FileIdentity m_found;
};

// The file is marked read-only and so is not replaced.
class ReadOnlyFileError : public FileFormatError {
public:
    using FileFormatError::FileFormatError;
};

// A file as this program last read or wrote it.
struct KnownFile {
    QString path;
    FileIdentity identity;

    // What a write to `path` must find there: this file as it was known, when `path` names
    // it (by any link), else nothing.
    std::optional<FileIdentity> expectedAt(const QString& path) const;
};

// Reads a catalog file (readCatalogFile) and tells what the file was when it was read.
// Temporary files that killed saves of it left behind are removed first.
struct OpenedCatalog {
    DataSet catalog;
    FileIdentity identity;
};
OpenedCatalog openCatalogFile(const QString& path);

struct SaveOptions {
    // The file the write may replace; without it, whatever is there (a name the user chose).
    std::optional<FileIdentity> expected;
    Backup backup = Backup::KeepPrevious;
};

struct SavedFile {
    FileIdentity identity;
    QString backupProblem; // why no NAME~ could be kept, "" when it was
};

// Writes a catalog or any data-set file through a SafeFile. Throws FileChangedError when the
// file is not the expected one, ReadOnlyFileError for a read-only file, FileFormatError for
// any other failure; each names the file, and the file stays as it was.
SavedFile saveDataSetFile(const DataSet& set, const QString& path, const SaveOptions& options);

} // namespace catalog
