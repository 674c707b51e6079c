// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Maps keyed by text that are searched with a view of a text, such as a cell read in place:
// a look-up costs no copy of the text, only what the map keeps does.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace catalog {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

struct TextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

template <typename Value> using TextMap = std::unordered_map<QString, Value, TextHash, TextEqual>;
using TextSet = std::unordered_set<QString, TextHash, TextEqual>;

} // namespace catalog
