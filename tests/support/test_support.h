// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the test programs.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace test_support {

// The collation of the culture the tests run in (en-US), made once.
const catalog::CultureCollation& collation();

// The texts of `column` in every row of `table`, in table order; an unset cell reads "".
QStringList columnTexts(const catalog::DataTable& table, qsizetype column = 0);

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace test_support
