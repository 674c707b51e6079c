// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Data-set XML files: the document element named after the data set, an inline XML Schema
// describing its tables and text columns, then one element per row, table by table. An
// unset cell has no element; an empty one is an empty element. Catalog files and report
// files are both of this form.

#include "catalog/data_set.h"
#include "catalog/safe_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace catalog {

// A file that cannot be read or written as a data set. what() names the file and what is
// wrong, with line and column where the parser knows them.
class FileFormatError : public std::runtime_error {
public:
    explicit FileFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Reads a data set whose tables and columns come from the file's inline schema. The file is
// parsed as it is read, never held whole; running out of memory on the way is a
// FileFormatError saying that the file is too large to open.
DataSet readDataSetXml(const QString& path);
// The same, with `prepare` given the tables once the schema has made them and before any row
// arrives, so that they may keep count of what the rows bring as they come.
using PrepareTables = std::function<void(DataSet&)>;
DataSet readDataSetXml(const QString& path, const PrepareTables& prepare);
// Reads the rows of a file into a copy of `shape` (its name, tables and columns, no rows):
// rows of tables and cells of columns that `shape` lacks are left out. This is how a
// catalog is opened.
DataSet readDataSetXml(const QString& path, const DataSet& shape);

// The same from bytes already in memory; `sourceName` is used in messages.
DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName);
DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName, const DataSet& shape);
// The same from an open device, which may hand over its bytes in pieces of any size.
DataSet readDataSetXml(std::unique_ptr<QIODevice> device, const QString& sourceName);

// Writes the whole data set through a SafeFile: a failed write is a FileFormatError naming the
// file and the reason, and leaves the previous file as it was; `backup` keeps that file as
// NAME~ once the new one is in place.
void writeDataSetXml(const DataSet& set, const QString& path, Backup backup = Backup::None);
// The same through a SafeFile set up by the caller, who reads how the write went from it.
void writeDataSetXml(const DataSet& set, SafeFile& file);
QByteArray dataSetXmlBytes(const DataSet& set);

} // namespace catalog
