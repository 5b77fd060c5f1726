#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

#include "services/ExitStatus.h"

namespace zav {

class ConsoleDialogs;

// A command line as the parser hands it to the routine of its command: the words after the
// command's name and the options given, already checked against the command's own list.
struct CommandOptions {
    QString command;
    QStringList words;
    QHash<QString, QString> values;  // by option name, without dashes; a switch has an empty value
    // The options that name a file or folder, made absolute when the line was read (a bare name
    // is taken from the folder the run was started in); by option name, as values.
    QHash<QString, QString> paths;
    // Prints "zav: problem" and the command's usage on the error stream.
    std::function<void(const QString& problem)> printUsage;

    bool isSet(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
    // The absolute path of a file or folder option (empty when it was not given).
    QString path(const QString& name) const { return paths.value(name); }
    // A wrong line found by the routine itself: says so and gives the status to end with.
    int usageError(const QString& problem) const {
        if (printUsage) printUsage(problem);
        return kExitUsage;
    }
};

// What every command's routine looks like: results on out, the rest on err; the dialog service
// is the console one (also installed as Dialogs::instance() for the run).
using CommandRoutine = int (*)(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
                               QTextStream& err);

}  // namespace zav
