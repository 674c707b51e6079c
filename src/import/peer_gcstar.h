// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GCstar's collection files (.gcs): a <collection type="GC..."> document with one <item> per
// entry, most values as its attributes and the lists (genres, actors, tags...) as child
// elements of <line>s of <col>s.

#include "import/peer_source.h"

#include <libxml/tree.h>

namespace peer {

bool isGcstarDocument(const xmlNode* root);

// The items as a source table: a column for each attribute and each child element, by name,
// in the order they first appear; one row per item, its place the item's id. Lists are joined
// with "; ", lines of more than one column with "|" and their columns with ":". An image that
// names a folder rather than a picture (GCstar writes its image folder for an item without a
// cover) reads as empty.
void readGcstar(const xmlNode* root, const QString& path, SourceFile& file);

} // namespace peer
