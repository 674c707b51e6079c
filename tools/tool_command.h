// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One subcommand of reelkeeper-tool. Each subsystem lists its own in a file of its own.

#include "catalog/catalog_lock.h"
#include "catalog/data_set.h"
#include "catalog/safe_file.h"

#include <QStringList>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace tool {

// A command line the command cannot use: the tool prints the usage and exits with 2.
class UsageError : public std::runtime_error {
public:
    UsageError() : std::runtime_error("usage") {}
};

// A command that ran but has nothing to report, as grep finding no line: the tool exits with
// `status`, saying nothing more.
class QuietExit : public std::runtime_error {
public:
    explicit QuietExit(int exitStatus) : std::runtime_error("quiet exit"), status(exitStatus) {}
    int status;
};

// An option a command takes, for its --help and the shell's completion.
struct Option {
    QString name;     // "--table"
    QString argument; // "NAME", or "" for a flag
    QString help;
};

struct Command {
    QString name;
    QString usage;   // e.g. "dump FILE"
    QString summary; // one line for --help
    // Runs with the arguments after the command's name, printing results on `out`. Throws
    // UsageError for arguments it cannot use, any other std::exception for a failure,
    // whose what() the tool prints on stderr before exiting with 1.
    std::function<void(const QStringList& args, std::FILE* out)> run;
    QList<Option> options = {};
    QString details = {}; // more for the command's own --help
    // Instead of `run`, for a command whose exit status tells scripts what it found (overdue:
    // 3 when a loan is late): returns that status, throws as `run` does.
    std::function<int(const QStringList& args, std::FILE* out)> runWithStatus = {};
};

// The name that stands for standard output where a command takes an output file, and the
// sentence its --help says so in.
inline constexpr QStringView kStandardOutput = u"-";
inline constexpr QStringView kStandardOutputHelp = u"An output named - is standard output.";

// Where a command writes its result: the file at `path`, which is replaced only once the
// whole new text is written and synced (until then the old file stays as it was), or
// `standardOutput` when the path is "-". Every failure throws, naming the file.
class Output {
public:
    Output(const QString& path, std::FILE* standardOutput);
    void write(QByteArrayView bytes);
    // Replaces the file with what was written, or flushes standard output.
    void finish();

private:
    std::runtime_error failure() const;

    QString m_path;
    std::FILE* m_standardOutput; // null when writing the file
    catalog::SafeFile m_file;
};

// Writes a catalog or report file to `path`, or to `out` when the path is "-".
void writeDataSetTo(const catalog::DataSet& set, const QString& path, std::FILE* out);

// A command's turn at a catalog file it reads, changes and writes back: the catalog's lock is
// held from before the read until after the write, so that a second run waits for the first
// instead of writing over the rows it added. A program that takes no lock and changes the
// file meanwhile makes the write fail, and the file stays as that program left it.
class CatalogTurn {
public:
    explicit CatalogTurn(const QString& path); // waits for the turn
    ~CatalogTurn() { m_lock.unlock(false); }
    CatalogTurn(const CatalogTurn&) = delete;
    CatalogTurn& operator=(const CatalogTurn&) = delete;
    // The file as it was when the turn began; exists is false for a catalog still to be made.
    const catalog::FileIdentity& identity() const { return m_identity; }
    // Writes `set` over the file. With `expectUnchanged` the write is refused unless the file
    // is still as it was when the turn began. A backup that could not be kept is warned of
    // on standard error.
    void write(const catalog::DataSet& set, catalog::Backup backup, bool expectUnchanged = true);

private:
    QString m_path;
    catalog::CatalogLock m_lock;
    catalog::FileIdentity m_identity;
};

// Writes text as UTF-8.
void print(std::FILE* stream, const QString& text);

QList<Command> catalogCommands(); // catalog_commands.cpp
QList<Command> reportCommands();  // report_commands.cpp
QList<Command> pdfCommands();     // pdf_commands.cpp
QList<Command> importCommands();  // import_commands.cpp
QList<Command> csvCommands();     // csv_commands.cpp
QList<Command> loanCommands();    // loan_commands.cpp
QList<Command> findCommands();    // find_commands.cpp
QList<Command> htmlCommands();    // html_commands.cpp
QList<Command> statsCommands();   // stats_commands.cpp

} // namespace tool
