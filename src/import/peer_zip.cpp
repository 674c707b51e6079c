// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_zip.h"

#include "import/peer_source.h"

#include <QDir>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace peer {

// These are the zip signatures of a local file header and of an end-of-central-directory record,
// which an empty zip begins with.
bool looksLikeZip(QByteArrayView bytes) {
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

namespace {

constexpr QStringView kTellicoMember = u"tellico.xml";
constexpr QStringView kImagesFolder = u"images/";

// Discards the archive, so nothing is written back.
struct ZipArchive {
    zip_t* archive = nullptr;
    ~ZipArchive() {
        if (archive != nullptr)
            zip_discard(archive);
    }
};

struct ZipMember {
    zip_file_t* file = nullptr;
    ~ZipMember() {
        if (file != nullptr)
            zip_fclose(file);
    }
};

QString libzipReason(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

QByteArray tellicoZipMember(const QByteArray& zip, const QString& path, qint64 maxBytes,
                            QStringList& notes) {
    const QString named = u'"' + QDir::toNativeSeparators(path) + u'"';
    const auto refuse = [&](const QString& why) {
        return ImportError(named + u' ' + why);
    };

    zip_error_t error;
    zip_error_init(&error);
    // The source reads `zip`'s bytes in place, and libzip is not asked to free them, so `zip` must
    // outlive the archive.
    zip_source_t* source =
        zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    if (source == nullptr)
        throw std::bad_alloc();
    ZipArchive opened;
    opened.archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (opened.archive == nullptr) {
        // A source whose open failed is still the caller's to free. After a successful open the
        // archive owns it.
        zip_source_free(source);
        const QString reason = libzipReason(&error);
        zip_error_fini(&error);
        throw refuse(u"is not a zip that can be read: "_s + reason + u'.');
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(opened.archive, 0);
    zip_int64_t member = -1;
    QStringList others;
    qsizetype images = 0;
    // Only the first tellico.xml is taken. A second one, or a member whose name cannot be read (it
    // becomes empty), lands in `others` and the zip is refused.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(opened.archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw != nullptr ? QString::fromUtf8(raw) : QString();
        if (name == kTellicoMember && member < 0)
            member = i;
        else if (name.startsWith(kImagesFolder))
            ++images;
        else
            others.append(name);
    }
    if (member < 0)
        throw refuse(u"is a zip without tellico.xml, so not a collection file."_s);
    if (!others.isEmpty())
        throw refuse(u"holds \""_s + others.first() +
                     u"\" besides tellico.xml: a collection file holds nothing else."_s);

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The declared size must be known to bound the allocation and the read.
    if (zip_stat_index(opened.archive, zip_uint64_t(member), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0)
        throw refuse(u"is damaged: the size of tellico.xml cannot be read."_s);
    const auto tooLarge = [&] {
        return refuse(u"holds a tellico.xml that unpacks to more than "_s +
                      QString::number(maxBytes >> 20) + u" MB, beyond any collection."_s);
    };
    // Checked before anything is allocated.
    if (stat.size > zip_uint64_t(maxBytes))
        throw tooLarge();

    ZipMember file;
    file.file = zip_fopen_index(opened.archive, zip_uint64_t(member), 0);
    if (file.file == nullptr)
        throw refuse(u"is damaged: "_s + QString::fromUtf8(zip_strerror(opened.archive)) + u'.');
    // Read to one byte past the declared size: a member that unpacks to more than it says is
    // refused as soon as it does, before it can fill the memory.
    QByteArray bytes(qsizetype(stat.size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    // Reads until the buffer is full or zip_fread returns 0. For a stated size of 100, the buffer
    // holds 101 bytes, and reading all 101 proves the member larger than it says.
    while (got < bytes.size()) {
        const zip_int64_t read =
            zip_fread(file.file, bytes.data() + got, zip_uint64_t(bytes.size() - got));
        if (read < 0)
            throw refuse(u"is damaged: "_s + QString::fromUtf8(zip_file_strerror(file.file)) +
                         u'.');
        if (read == 0)
            break;
        got += qsizetype(read);
    }
    if (got > qsizetype(stat.size))
        throw refuse(u"holds a tellico.xml that unpacks to more than its stated size, as a "
                     u"zip bomb does."_s);
    if (got < qsizetype(stat.size))
        throw refuse(u"is damaged: tellico.xml ends before its size."_s);
    // Drops the one spare byte, leaving exactly the stated size.
    bytes.truncate(got);
    // The note is added only once the member has been read in full.
    if (images > 0)
        notes.append(u"Pictures in the file's images folder ("_s + QString::number(images) +
                     u") were not imported: the catalog keeps the path of a cover picture, not "
                     u"the picture."_s);
    return bytes;
}

} // namespace peer
