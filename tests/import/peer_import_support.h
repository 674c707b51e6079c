// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Imports for the tests of imports from other cataloguers: the real files written by Tellico
// (read in place), and records looked up by their ID.

#include "catalog/catalog_schema.h"
#include "import/peer_apply.h"
#include "test_support.h"
#include "window/qt_printers.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <zip.h>

namespace peer_test {

inline QString peerFixture(const QString& name) {
    return QStringLiteral(REELKEEPER_SHARED_FIXTURES "/peer-exports/") + name;
}

struct Imported {
    peer::SourceFile source;
    peer::ImportPlan plan;
    peer::Preview preview;
    peer::ImportReport report;
    catalog::DataSet catalog;
};

// `source` mapped as guessed, previewed against `catalog` and imported into it.
inline Imported importSource(peer::SourceFile source,
                             catalog::DataSet catalog = catalog::newCatalog(),
                             peer::ImportMode mode = peer::ImportMode::Append) {
    Imported done;
    done.plan = peer::planImport(source, peer::guessMapping(source));
    done.preview = peer::previewImport(done.plan, catalog, test_support::collation());
    done.report = peer::applyImport(catalog, done.plan, done.preview, mode,
                                    test_support::collation(), QLocale(QStringLiteral("en_US")));
    done.source = std::move(source);
    done.catalog = std::move(catalog);
    return done;
}

inline Imported importFile(const QString& path, const peer::ReadOptions& options = {}) {
    return importSource(peer::readSourceFile(path, options));
}

// The "Books" row whose ID is `id`, as texts; empty when there is none.
inline QStringList recordOf(const catalog::DataSet& set, const QString& id) {
    const catalog::DataTable& books = set.table(catalog::kBooks);
    for (qsizetype row = 0; row < books.rowCount(); ++row) {
        if (books.text(row, catalog::BookId) == id) {
            QStringList texts;
            for (qsizetype column = 0; column < catalog::BooksColumnCount; ++column)
                texts.append(books.text(row, column));
            return texts;
        }
    }
    return {};
}

// The review and rating of `title`, or nothing.
inline std::optional<std::pair<QString, QString>> reviewOf(const catalog::DataSet& set,
                                                           const QString& title) {
    const catalog::DataTable& ratings = set.table(catalog::kRating);
    for (qsizetype row = 0; row < ratings.rowCount(); ++row) {
        if (ratings.text(row, 0) == title)
            return std::pair{ratings.text(row, 1), ratings.text(row, 2)};
    }
    return std::nullopt;
}

// A zip of the given members, made with libzip; empty when it could not be made.
inline QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>>& members) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return {};
    for (const auto& [name, bytes] : members) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (source == nullptr || zip_file_add(archive, name.constData(), source, 0) < 0)
            return {};
    }
    if (zip_close(archive) != 0)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace peer_test
