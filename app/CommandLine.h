#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

#include "app/Commands.h"

// The program's one command-line parser, made from the table of app/Commands.h, and the runs it
// starts: a command with its console dialogs, --help, --version, --manual, or the windows.
namespace zav::cli {

struct ParsedLine {
    enum class Kind { Windows, Command, Help, Version, Manual, UsageError };
    Kind kind = Kind::Windows;
    const Command* command = nullptr;  // for Kind::Command, and for a wrong line of a known command
    CommandOptions options;
    QString problem;     // for Kind::UsageError
    QString dataFolder;  // --data, when given
};

// Reads a command line (arguments[0] is the program).
ParsedLine parse(const QStringList& arguments);
// What the line needs before any application object exists; from main()'s own argv.
WindowSystem windowSystem(int argc, char* argv[]);

// Runs a parsed line that is not the windows: the command under the console dialog service (set
// as Dialogs::instance() for the run), help, version, manual or the usage error. Gives the exit
// status. The database the command opened is closed when it returns.
int run(const ParsedLine& line, QTextStream& out, QTextStream& err);
// Parses and runs; nothing when the line is the windowed program's.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString helpText();
// Why the windows cannot open with no display, and which runs need none (every command).
QString noDisplayText();
// --version as the GNU tools print it: name and version, copyright, licence.
QString versionText();

}  // namespace zav::cli
