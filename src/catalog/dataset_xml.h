// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Data-set XML files: the document element named after the data set, an inline XML Schema
// describing its tables and text columns, then one element per row, table by table. An
// unset cell has no element; an empty one is an empty element. Catalog files and report
// files are both of this form.

#include "catalog/data_set.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
// Reads the rows of a file into a copy of `shape` (its name, tables and columns, no rows):
// rows of tables and cells of columns that `shape` lacks are left out. This is how a
// catalog is opened.
DataSet readDataSetXml(const QString& path, const DataSet& shape);

// The same from bytes already in memory; `sourceName` is used in messages.
DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName);
DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName, const DataSet& shape);

// Writes the whole data set, replacing the file only once everything is written: a failed
// write leaves the previous file as it was. Where the folder forbids making the temporary
// file this needs but the file itself may be written, the file is written in place.
void writeDataSetXml(const DataSet& set, const QString& path);
QByteArray dataSetXmlBytes(const DataSet& set);
// Why a write failed, for a message: the system's error number `error` (0 if unknown), else
// the device's own reason `otherwise`. A full disk says so plainly.
QString writeFailureReason(int error, const QString& otherwise);

} // namespace catalog
