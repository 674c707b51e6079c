// SPDX-License-Identifier: GPL-3.0-or-later
// Which reader a file goes to: the format named, or the one its first bytes show.

#include "import/peer_csv.h"
#include "import/peer_gcstar.h"
#include "import/peer_source.h"
#include "import/peer_tellico.h"
#include "import/peer_text.h"
#include "import/peer_xml.h"
#include "import/peer_zip.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace peer {

// These names also serve formatFromName, so changing one changes the name it accepts.
QString formatName(Format format) {
    switch (format) {
    case Format::Csv:
        return u"CSV"_s;
    case Format::Tellico:
        return u"Tellico"_s;
    case Format::Gcstar:
        return u"GCstar"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

// Matched in any case against the display names, so "csv" and "TELLICO" both work; any other name
// gives nullopt.
std::optional<Format> formatFromName(QStringView name) {
    for (const Format format : {Format::Csv, Format::Tellico, Format::Gcstar}) {
        if (name.compare(formatName(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

namespace {

QString quoted(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// The delimiter is detected on the decoded text when none is given; a delimiter of more than one
// character is refused before parsing.
void readCsv(const QByteArray& bytes, const ReadOptions& options, SourceFile& file) {
    DecodedText decoded = decodeText(bytes, options.encoding, file.path);
    file.encoding = decoded.encoding;
    if (options.delimiter.size() > 1)
        throw ImportError(u"The delimiter \""_s + options.delimiter +
                          u"\" is more than one character."_s);
    file.delimiter =
        options.delimiter.isEmpty() ? detectCsvDelimiter(decoded.text) : options.delimiter[0];
    file.header = options.header;
    CsvRecords records = parseCsv(decoded.text, file.delimiter, file.path);
    // The parsed fields are separate strings, so the decoded text can be freed before the table is
    // built.
    decoded.text.clear();
    file.table = csvTable(std::move(records), options.header);
}

// Tellico is tried before GCstar, and a requested format rules out the other reader. When nothing
// matches, the error names the requested format, or else the document element.
void readXml(const QByteArray& bytes, std::optional<Format> wanted, SourceFile& file) {
    const xml::Document document = xml::parse(bytes, file.path);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    file.encoding = u"UTF-8"_s;
    if (root != nullptr && isTellicoDocument(root) && wanted != Format::Gcstar) {
        file.format = Format::Tellico;
        readTellico(root, file.path, file);
        return;
    }
    if (root != nullptr && isGcstarDocument(root) && wanted != Format::Tellico) {
        file.format = Format::Gcstar;
        readGcstar(root, file.path, file);
        return;
    }
    if (wanted)
        throw ImportError(quoted(file.path) + u" is not a "_s + formatName(*wanted) +
                          u" collection file."_s);
    throw ImportError(quoted(file.path) + u" is XML, but neither Tellico's nor GCstar's: "_s +
                      u"its document element is <"_s +
                      (root != nullptr ? xml::name(root) : QString()) + u">."_s);
}

} // namespace

// The checks run in order: the size limit; an explicit CSV request, which skips all sniffing; a
// zip, read as Tellico and refused when GCstar was asked for; an HTML page, always refused; then
// XML when a format was named or the bytes look like markup. Everything else is read as CSV.
SourceFile readSourceBytes(const QByteArray& bytes, const QString& path,
                           const ReadOptions& options) {
    SourceFile file;
    file.path = path;
    // Shifting by 20 gives the limit in MiB, rounded down.
    if (bytes.size() > kMaxImportBytes)
        throw ImportError(quoted(path) + u" is larger than "_s +
                          QString::number(kMaxImportBytes >> 20) +
                          u" MB, beyond any collection."_s);
    const std::optional<Format> wanted = options.format;
    if (wanted == Format::Csv) {
        readCsv(bytes, options, file);
        return file;
    }
    if (looksLikeZip(bytes)) {
        if (wanted == Format::Gcstar)
            throw ImportError(quoted(path) + u" is a zip, not a GCstar collection file."_s);
        const QByteArray member = tellicoZipMember(bytes, path, kMaxImportBytes, file.notes);
        // A zip's member is always read as Tellico, whatever format was asked for.
        readXml(member, Format::Tellico, file);
        return file;
    }
    if (xml::looksLikeHtml(bytes))
        throw ImportError(quoted(path) +
                          u" is a web page, which holds only what its table shows: export the "
                          u"collection as CSV or XML, and import that."_s);
    if (wanted || xml::looksLikeMarkup(bytes)) {
        readXml(bytes, wanted, file);
        return file;
    }
    readCsv(bytes, options, file);
    return file;
}

// The size is checked before reading, so an oversized file is never loaded; readSourceBytes checks
// it again on the bytes.
SourceFile readSourceFile(const QString& path, const ReadOptions& options) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw ImportError(quoted(path) + u" cannot be read: "_s + input.errorString() + u'.');
    if (input.size() > kMaxImportBytes)
        throw ImportError(quoted(path) + u" is larger than "_s +
                          QString::number(kMaxImportBytes >> 20) +
                          u" MB, beyond any collection."_s);
    const QByteArray bytes = input.readAll();
    // readAll can fail partway, so the device error is checked after the read as well.
    if (input.error() != QFileDevice::NoError)
        throw ImportError(quoted(path) + u" cannot be read: "_s + input.errorString() + u'.');
    return readSourceBytes(bytes, path, options);
}

} // namespace peer
