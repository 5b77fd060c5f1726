#pragma once

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

#include "services/ExitStatus.h"

namespace zav {

class ConsoleDialogs;

// One option of the command line: its name and its value's placeholder. Each is declared once, as a
// constant beside the routine that reads it (bankfiles/Batch.h: kLote), listed by the command table
// (app/Commands.cpp) and read with options.value(kLote): a misspelt option does not compile.
struct Option {
    QLatin1String name;   // without the dashes: "lote"
    QLatin1String value;  // the value's placeholder ("N", "ARQUIVO"); empty for a switch

    // "--lote", as the messages name it.
    QString flag() const { return QStringLiteral("--") + name; }
    // "--lote N", as the usage and the help write it.
    QString spelled() const { return value.isEmpty() ? flag() : flag() + QLatin1Char(' ') + value; }
    // A file (F, ARQUIVO) or folder (PASTA): the parser makes it absolute (CommandOptions::path).
    bool namesPath() const {
        return value == QLatin1String("F") || value == QLatin1String("ARQUIVO") ||
               value == QLatin1String("PASTA");
    }
};

// An option as one command lists it: what it means there (--lote is the remittance's lot, or the
// lot of the borderô), for --help and the manual, and whether the line must give it.
struct CommandOption {
    Option option;
    QString text;
    bool required = false;  // the parser refuses a line without it
    // Written as required in the usage, but the routine itself refuses a line without it, after
    // what it judges first (remessa's --lote, after the company of --convenio).
    bool needed = false;
};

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

    bool isSet(const Option& option) const { return values.contains(option.name); }
    QString value(const Option& option) const { return values.value(option.name); }
    // The absolute path of a file or folder option (empty when it was not given).
    QString path(const Option& option) const { return paths.value(option.name); }
    // The value of an option that gives a count or a number (--lote N): nothing when the option
    // was not given or its value is no whole number above zero.
    std::optional<qint32> number(const Option& option) const {
        bool ok = false;
        const qint32 n = value(option).trimmed().toInt(&ok);
        if (!isSet(option) || !ok || n <= 0)
            return std::nullopt;
        return n;
    }
    // A wrong line found by the routine itself: says so and gives the status to end with.
    int usageError(const QString& problem) const {
        if (printUsage)
            printUsage(problem);
        return kExitUsage;
    }
};

// What every command's routine looks like: results on out, the rest on err; the dialog service
// is the console one (also installed as Dialogs::instance() for the run).
using CommandRoutine = int (*)(const CommandOptions& options, ConsoleDialogs& dialogs,
                               QTextStream& out, QTextStream& err);

}  // namespace zav
