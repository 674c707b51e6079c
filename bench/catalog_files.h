// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Generated catalog files shared by the benchmarks: catalog-<records>.dvd in the folder that
// REELKEEPER_BENCH_DIR names (made there if missing), else in a temporary folder.

#include <QString>

namespace bench {

QString catalogFile(qsizetype records);

} // namespace bench
