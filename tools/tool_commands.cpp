// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_commands.h"

#include "tool_command.h"

#include "catalog/catalog_file.h"
#include "catalog/dataset_xml.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

// Writes the text's UTF-8 bytes as they are, adding no line break; callers end their own lines.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// m_standardOutput is set only when the path is "-"; the SafeFile is constructed in either case
// but opened only for a real path, and a failed open throws from the constructor.
Output::Output(const QString& path, std::FILE* standardOutput)
    : m_path(path), m_standardOutput(path == kStandardOutput ? standardOutput : nullptr),
      m_file(path) {
    if (!m_standardOutput && !m_file.open(QIODevice::WriteOnly))
        throw failure();
}

void Output::write(QByteArrayView bytes) {
    // An empty text may have no data at all, which fwrite must not be given.
    if (bytes.isEmpty())
        return;
    // For standard output the count fwrite returns must equal the size; for the file, the count
    // the SafeFile reports; a short write throws at once.
    const bool written = m_standardOutput
                             ? std::fwrite(bytes.data(), 1, std::size_t(bytes.size()),
                                           m_standardOutput) == std::size_t(bytes.size())
                             : m_file.write(bytes.data(), bytes.size()) == bytes.size();
    if (!written)
        throw failure();
}

// For a file, commit is what replaces the old file with the new text; for standard output this
// only flushes, and a failed flush also throws.
void Output::finish() {
    if (m_standardOutput ? std::fflush(m_standardOutput) != 0 : !m_file.commit())
        throw failure();
}

// For a file the message names the path in the platform's separators and adds the SafeFile's own
// reason.
std::runtime_error Output::failure() const {
    if (m_standardOutput)
        return std::runtime_error("Cannot write to standard output.");
    return std::runtime_error(QString(u"Cannot write \""_s + QDir::toNativeSeparators(m_path) +
                                      u"\": "_s + m_file.failureReason())
                                  .toStdString());
}

// A real path is written by writeDataSetXml on its own; only "-" goes through Output, which writes
// the same XML bytes to `out`.
void writeDataSetTo(const catalog::DataSet& set, const QString& path, std::FILE* out) {
    if (path != kStandardOutput) {
        catalog::writeDataSetXml(set, path);
        return;
    }
    Output output(path, out);
    output.write(catalog::dataSetXmlBytes(set));
    output.finish();
}

// A lock that cannot be taken is not an error; the turn goes on without it and the identity
// recorded below still guards the write.
CatalogTurn::CatalogTurn(const QString& path) : m_path(path), m_lock(path) {
    // Without a lock (a folder that allows none) the file's identity still guards the write.
    if (m_lock.lock())
        m_lock.markHeld(u"reelkeeper-tool"_s);
    // Removed, rather than read and written back, by the save: leftovers of a killed one.
    catalog::removeLeftoverTemporaries(path);
    // Recorded after the leftovers are removed, so the identity describes the file as the turn
    // found it.
    m_identity = catalog::FileIdentity::of(path);
}

void CatalogTurn::write(const catalog::DataSet& set, catalog::Backup backup, bool expectUnchanged) {
    catalog::SaveOptions options;
    options.backup = backup;
    // With expectUnchanged the recorded identity is passed to the save, which refuses the write if
    // the file changed since the turn began.
    if (expectUnchanged)
        options.expected = m_identity;
    const catalog::SavedFile saved = catalog::saveDataSetFile(set, m_path, options);
    // A backup that could not be kept does not undo the save; it is only warned of on standard
    // error.
    if (!saved.backupProblem.isEmpty())
        print(stderr, u"Warning: \""_s + QDir::toNativeSeparators(m_path) +
                          u"\" was saved; no backup copy could be kept: "_s + saved.backupProblem +
                          u".\n"_s);
}

namespace {

// Built once, on the first call; the order sets the order of the help's list, and the first
// command with a given name is the one run.
const QList<Command>& commands() {
    static const QList<Command> all = catalogCommands() + reportCommands() + pdfCommands() +
                                      importCommands() + csvCommands() + loanCommands() +
                                      findCommands() + htmlCommands() + statsCommands();
    return all;
}

QString helpText() {
    QString text = u"Usage: reelkeeper-tool COMMAND [ARGUMENTS]\n\nCommands:\n"_s;
    for (const Command& command : commands())
        text += u"  "_s + command.usage.leftJustified(44) + command.summary + u'\n';
    text += u"  "_s + u"COMMAND --help"_s.leftJustified(44) + u"show the command's usage\n"_s;
    text += u"  "_s + u"--help"_s.leftJustified(44) + u"show this help\n"_s;
    text += u"  "_s + u"--version"_s.leftJustified(44) + u"show the version\n"_s;
    return text;
}

QString commandHelp(const Command& command) {
    QString text =
        u"Usage: reelkeeper-tool "_s + command.usage + u"\n\n"_s + command.summary + u".\n"_s;
    if (!command.options.isEmpty()) {
        text += u"\nOptions:\n"_s;
        for (const Option& option : command.options) {
            const QString shown =
                option.argument.isEmpty() ? option.name : option.name + u' ' + option.argument;
            // Options are padded to 24 characters in the same way, a flag showing only its name.
            text += u"  "_s + shown.leftJustified(24) + option.help + u'\n';
        }
    }
    if (!command.details.isEmpty())
        text += u'\n' + command.details + u'\n';
    return text;
}

} // namespace

// With no arguments the help goes to standard error with status 2; asked for with --help or -h, it
// goes to standard output with status 0.
int run(const QStringList& args, std::FILE* out, std::FILE* err) {
    if (args.isEmpty()) {
        print(err, helpText());
        return 2;
    }
    if (args.first() == u"--help" || args.first() == u"-h") {
        print(out, helpText());
        return 0;
    }
    if (args.first() == u"--version" || args.first() == u"-v") {
        print(out, u"reelkeeper-tool (Reelkeeper) " REELKEEPER_VERSION "\n"_s);
        return 0;
    }
    for (const Command& command : commands()) {
        if (command.name != args.first())
            continue;
        // A command's --help is recognized only as its sole argument; "report --help X" goes to
        // the command itself.
        if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h")) {
            print(out, commandHelp(command));
            return 0;
        }
        try {
            // runWithStatus is preferred when it is set, and its value becomes the exit status;
            // run returns 0 once it completes.
            if (command.runWithStatus)
                return command.runWithStatus(args.mid(1), out);
            command.run(args.mid(1), out);
            return 0;
        } catch (const QuietExit& e) {
            return e.status;
        } catch (const UsageError&) {
            print(err, u"Usage: reelkeeper-tool "_s + command.usage + u'\n');
            return 2;
        } catch (const std::exception& e) {
            print(err, QString::fromUtf8(e.what()) + u'\n');
            return 1;
        }
    }
    // A name that matches no command prints its own message and the general help, with status 2.
    print(err, u"Unknown command \""_s + args.first() + u"\".\n\n"_s + helpText());
    return 2;
}

} // namespace tool
