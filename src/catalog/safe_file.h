// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writing a file so that no failure is ever taken for a success and no failure damages the
// file it was meant to replace.
//
// Bytes go straight to the system, unbuffered, so every error is seen by the write that met
// it, however small the file. The new text goes to a temporary file beside the old one, which
// is flushed to the disk and only then renamed over it; until commit() succeeds the old file
// stays byte for byte. Where the folder refuses new files but the file itself may be written,
// the text is gathered first, room for it is reserved in the file, and only then is the file
// overwritten, so that a full disk stops the save before a byte of the old file changes.

#include <QIODevice>
#include <QString>

namespace catalog {

// Whether the file a write replaces is kept beside it as NAME~.
enum class Backup { None, KeepPrevious };

class SafeFile final : public QIODevice {
public:
    explicit SafeFile(const QString& path, Backup backup = Backup::None);
    ~SafeFile() override; // an uncommitted write is discarded
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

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
    // Whether the last save went through the folder-less path (for tests and messages).
    bool wroteInPlace() const { return m_inPlace; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    bool commitByRename();
    bool commitInPlace();
    void discard();

    QString m_path;
    QByteArray m_target; // the file replaced, symbolic links followed
    QByteArray m_temporary;
    Backup m_backup;
    bool m_targetExisted = false;
    unsigned m_targetMode = 0;
    bool m_inPlace = false;
    int m_fd = -1; // the temporary file, or the gathered text when writing in place
    int m_error = 0;
    QString m_reason;
};

// Why a write failed, for a message: the system's error number `error` (0 if unknown), else
// the device's own reason `otherwise`. A full disk says so plainly.
QString writeFailureReason(int error, const QString& otherwise);

} // namespace catalog
