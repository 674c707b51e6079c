// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data-set files' name encoding. A character that may not stand in an XML name becomes
// _xHHHH_ (upper-case hex; a character beyond the BMP _xHHHHHHHH_), as does a first
// character that may not start one (a digit, '-', '.'); an underscore that would otherwise
// read as the start of such an escape is itself written _x005F_.

#include <QString>

namespace catalog {

// The component's rule, which element names of rows and cells must follow to be found.
QString encodeXmlName(QStringView name);
// The same where it decodes back to `name`; otherwise every underscore before an x is escaped
// too. The component's rule alone can write "_x0020[" as "_x0020_x005B_", which decodes to
// something else. Schema names use this form, so that a name always reads back as it was.
QString encodeXmlNameExactly(QStringView name);
// Decodes every well-formed escape (either case of x and of hex); anything else stays.
QString decodeXmlName(QStringView name);

} // namespace catalog
