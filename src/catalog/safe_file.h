// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writing a file so that no failure is ever taken for a success and no failure damages the
// file it was meant to replace.
//
// Bytes go straight to the system, unbuffered, so every error is seen by the write that met
// it, however small the file. The new text goes to a temporary file beside the old one, which
// is flushed to the disk and only then renamed over it; until commit() succeeds the old file
// stays byte for byte. Where a rename would undo how the user set the file up (a file with
// other names, hard links) or is not allowed (a folder that refuses new files, another user's
// file in a sticky folder) but the file itself may be written, the text is gathered first,
// room for it is reserved in the file, and only then is the file overwritten, so that a full
// disk stops the save before a byte of the old file changes.
//
// A file is written as the user keeps it: a symbolic link, dangling or not, is written through
// to its target; a read-only file is refused; owner and permissions stay where the system
// allows. Temporary files are named ".NAME.reelkeeper-XXXXXXXX.tmp" and held locked while in
// use, so that leftovers of a killed save are told apart from a save under way and removed.

#include <QIODevice>
#include <QString>

#include <optional>

namespace catalog {

// Whether the file a write replaces is kept beside it as NAME~.
enum class Backup { None, KeepPrevious };

// What a file was when it was read or written: another program's write shows as a change in
// one of these, however it wrote.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    // The file at `path`, links followed; exists is false when there is none.
    static FileIdentity of(const QString& path);
    bool operator==(const FileIdentity&) const = default;
};

// Why a write was refused, where the caller acts on the kind.
enum class WriteRefusal { None, Changed, ReadOnly, Other };

class SafeFile final : public QIODevice {
public:
    explicit SafeFile(const QString& path, Backup backup = Backup::None);
    ~SafeFile() override; // an uncommitted write is discarded
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // The write is refused, at open and again just before the file is replaced, unless the
    // file on disk is still `identity` (which may be a file that does not exist) or is gone.
    void expectIdentity(const FileIdentity& identity) { m_expected = identity; }

    // WriteOnly is the only mode.
    bool open(OpenMode mode) override;
    // Makes the written text the file's. False, with the file as it was, when any write so
    // far or the final flush failed.
    bool commit();
    void cancelWriting();
    bool isSequential() const override { return true; }

    // Why the open, a write or the commit failed, in plain words ("No space left on the
    // device"); the caller names the file.
    QString failureReason() const { return m_reason; }
    WriteRefusal refusal() const { return m_refusal; }
    // The file found on disk when the write was refused as changed.
    const FileIdentity& foundIdentity() const { return m_found; }
    // The file as the commit left it.
    const FileIdentity& writtenIdentity() const { return m_written; }
    // Why no backup could be kept although one was asked for; "" when it was kept or there
    // was no previous file.
    QString backupProblem() const { return m_backupProblem; }
    // Whether the last save overwrote the file in place (for tests and messages).
    bool wroteInPlace() const { return m_inPlace; }
    QString path() const { return m_path; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    bool refuse(WriteRefusal why, const QString& reason);
    bool stillAsExpected();
    bool openTemporary();
    bool commitByRename();
    bool commitInPlace();
    void keepBackupCopy(int target);
    void discard();

    QString m_path;
    QByteArray m_target; // the file replaced, symbolic links followed
    QByteArray m_temporary;
    Backup m_backup;
    std::optional<FileIdentity> m_expected;
    FileIdentity m_found;
    FileIdentity m_written;
    bool m_targetExisted = false;
    unsigned m_targetMode = 0;
    unsigned m_targetOwner = 0;
    unsigned m_targetGroup = 0;
    bool m_inPlace = false;
    int m_fd = -1; // the temporary file, or the gathered text when writing in place
    int m_error = 0;
    WriteRefusal m_refusal = WriteRefusal::None;
    QString m_reason;
    QString m_backupProblem;
};

// Replaces (or makes) the file at `path` with `bytes` as a SafeFile does, every byte on the disk
// before the old file goes. Nothing when it is done, else the reason it could not be, for a
// message; the file that was there is then as it was.
std::optional<QString> writeWholeFile(const QString& path, QByteArrayView bytes);

// Why a write failed, for a message: the system's error number `error` (0 if unknown), else
// the device's own reason `otherwise`. A full disk says so plainly.
QString writeFailureReason(int error, const QString& otherwise);

// The file a write to `path` replaces or creates: `path` made absolute with its symbolic
// links followed, a dangling one to the name it points at. "" when the links loop.
QString writeTarget(const QString& path);

// Removes the temporary files that saves of `path` left behind when they were killed: only
// names of the temporary pattern for that file, and only those no running save holds.
void removeLeftoverTemporaries(const QString& path);

} // namespace catalog
