// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who is changing a catalog file. Beside each catalog (beside the file a link points at) a
// lock file ".NAME.reelkeeper-lock" is
// - locked, advisory, by whoever reads, changes and writes the catalog, so that two runs take
//   turns instead of the later write dropping what the earlier one added; and
// - while someone holds the catalog open for changes, the name of that process: its program,
//   host and process number, one to a line, so that another window can say so before opening
//   it too. A name whose process is gone is stale and counts for nothing.
// The lock file is removed with the last mark that needs it.

#include <QString>

#include <chrono>
#include <optional>

namespace catalog {

struct LockHolder {
    QString program; // "reelkeeper", "reelkeeper-tool"
    QString host;
    qint64 pid = 0;
};

class CatalogLock {
public:
    explicit CatalogLock(const QString& catalogPath);
    ~CatalogLock(); // unlocks, keeping this process's mark
    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;

    // Waits until no other process has the catalog locked: at most `wait`, without one for as
    // long as it takes. False when the time ran out or no lock can be had in that folder.
    bool lock(std::optional<std::chrono::milliseconds> wait = std::nullopt);
    bool isLocked() const { return m_fd >= 0; }
    // While locked: names this process as holding the catalog open for changes.
    void markHeld(const QString& program);
    // Unlocks. The lock file goes too unless it names a live process: this one counts as
    // live only with `keepOwnMark`.
    void unlock(bool keepOwnMark = true);

    // The live process other than this one that the catalog's lock file names, if any.
    static std::optional<LockHolder> holderOf(const QString& catalogPath);
    static QString lockFileFor(const QString& catalogPath);

private:
    QString m_catalog;
    QString m_lockFile;
    int m_fd = -1;
    bool m_onCatalogItself = false; // where the folder refuses a lock file
};

// This process's mark on a catalog it holds open for changes, taken off when another is set,
// on clear() and when the mark is destroyed.
class CatalogMark {
public:
    CatalogMark() = default;
    ~CatalogMark() { clear(); }
    CatalogMark(const CatalogMark&) = delete;
    CatalogMark& operator=(const CatalogMark&) = delete;

    void set(const QString& catalogPath, const QString& program);
    void clear();
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace catalog
