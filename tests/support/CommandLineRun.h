#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace zav::test {

// Runs a command line (arguments[0] is the program) in this process through the program's own
// parser and command table. Nothing when the line is the windowed program's.
std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// What a command line run in this process did: its exit status (-1 for the windowed program's
// line) and what it printed on each stream.
struct CommandRun {
    int code = -1;
    QString out;
    QString err;
};
// Runs "zav" and the arguments.
CommandRun runCommand(const QStringList& arguments);
// Runs "zav --data folder" and the arguments: a command in that program folder.
CommandRun runInFolder(const QString& folder, const QStringList& arguments);

}  // namespace zav::test
