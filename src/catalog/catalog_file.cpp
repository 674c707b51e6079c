// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_file.h"

#include "catalog/catalog_schema.h"

using namespace Qt::StringLiterals;

namespace catalog {

std::optional<FileIdentity> KnownFile::expectedAt(const QString& other) const {
    // Both names are compared through writeTarget rather than as written, so two names for one
    // file expect the same identity; an empty name on either side expects nothing.
    if (path.isEmpty() || other.isEmpty() || writeTarget(path) != writeTarget(other))
        return std::nullopt;
    return identity;
}

OpenedCatalog openCatalogFile(const QString& path) {
    removeLeftoverTemporaries(path);
    // Taken before the read: a change made while it reads shows as a change at the next save.
    const FileIdentity identity = FileIdentity::of(path);
    return {readCatalogFile(path), identity};
}

SavedFile saveDataSetFile(const DataSet& set, const QString& path, const SaveOptions& options) {
    SafeFile file(path, options.backup);
    // Without an expected identity, whatever the file holds is replaced.
    if (options.expected)
        file.expectIdentity(*options.expected);
    try {
        writeDataSetXml(set, file);
    } catch (const FileFormatError& error) {
        // The SafeFile's refusal tells which kind of failure this was; a changed file carries the
        // identity found, for an overwrite the user may then allow.
        if (file.refusal() == WriteRefusal::Changed)
            throw FileChangedError(QString::fromUtf8(error.what()), file.foundIdentity());
        if (file.refusal() == WriteRefusal::ReadOnly)
            throw ReadOnlyFileError(QString::fromUtf8(error.what()));
        // Any other failure is rethrown unchanged.
        throw;
    }
    return {file.writtenIdentity(), file.backupProblem()};
}

} // namespace catalog
