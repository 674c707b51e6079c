#pragma once

// The data-set files' name encoding. A character that may not stand in an XML name becomes
// _xHHHH_ (upper-case hex; a character beyond the BMP _xHHHHHHHH_), as does a first
// character that may not start one (a digit, '-', '.'); an underscore that would otherwise
// read as the start of such an escape is itself written _x005F_.

#include <QString>

namespace catalog {

QString encodeXmlName(QStringView name);
// Decodes every well-formed escape (either case of x and of hex); anything else stays.
QString decodeXmlName(QStringView name);

} // namespace catalog
