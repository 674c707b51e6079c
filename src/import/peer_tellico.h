// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tellico's XML (its .xml export, and the tellico.xml inside its .tc files): a <tellico>
// document whose <collection> declares its fields and holds one <entry> per disc, and whose
// <borrowers> record the loans.

#include "import/peer_source.h"

#include <libxml/tree.h>

namespace peer {

// Whether the document element is Tellico's.
bool isTellicoDocument(const xmlNode* root);

// The collection as a source table: one column per declared field, named by its title, in
// the declared order; one row per entry, its place the entry's id; the loans of its
// borrowers. Multi-value fields are joined with "; ", the rows of a table field with "|" and
// their columns with ":", dates as YYYY-MM-DD, as Tellico's own CSV writes them.
void readTellico(const xmlNode* root, const QString& path, SourceFile& file);

} // namespace peer
