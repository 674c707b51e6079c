#pragma once

// One subcommand of reelkeeper-tool. Each subsystem lists its own in a file of its own.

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

struct Command {
    QString name;
    QString usage;   // e.g. "dump FILE"
    QString summary; // one line for --help
    // Runs with the arguments after the command's name, printing results on `out`. Throws
    // UsageError for arguments it cannot use, any other std::exception for a failure,
    // whose what() the tool prints on stderr before exiting with 1.
    std::function<void(const QStringList& args, std::FILE* out)> run;
};

// Writes text as UTF-8.
void print(std::FILE* stream, const QString& text);

QList<Command> catalogCommands(); // catalog_commands.cpp
QList<Command> reportCommands();  // report_commands.cpp
QList<Command> pdfCommands();     // pdf_commands.cpp
QList<Command> importCommands();  // import_commands.cpp
QList<Command> csvCommands();     // csv_commands.cpp

} // namespace tool
