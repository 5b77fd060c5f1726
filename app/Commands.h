#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "services/CommandOptions.h"

// The command line's one table: every command of the program with its options, the window system
// it needs and the routine that runs it. The parser (app/CommandLine.h), --help and the manual
// page (zav --manual) are all made from it; nothing else lists commands.
//
// How an area adds a command, e.g. "copia-seguranca":
//  1. In the area, write the routine (see services/CommandOptions.h):
//       int runCopiaSeguranca(const CommandOptions& options, ConsoleDialogs& dialogs,
//                             QTextStream& out, QTextStream& err);
//     Its options are declared once, beside it, as constants the routine reads them by:
//       inline constexpr Option kDestino{QLatin1String("destino"), QLatin1String("PASTA")};
//     It reads options.value(kDestino), options.path(kDestino) and options.words, shows messages
//     and asks questions through dialogs, prints its result on out and the rest on err, and
//     returns a status of services/ExitStatus.h; options.usageError("...") for a line the table
//     cannot judge.
//  2. Add its row to commandTable() in app/Commands.cpp: name, group, what it does, its options
//     ({kDestino, text, required}), words, the window system it needs, the routine. A new
//     option of a command is one more entry in that row. --help and --manual follow by themselves.
namespace zav::cli {

// What a run needs before it starts: nothing (a console run), fonts (PDF reports: a
// QGuiApplication on the offscreen platform) or the windows.
enum class WindowSystem { None, Fonts, Windows };

// The headings commands are listed under in --help and the manual, with a closing note.
enum class CommandGroup { Batch, Reports, Installation, Setup };

struct Command {
    QString name;  // the word on the line; the installation's switches keep their dashes
    CommandGroup group;
    QStringList usage;  // lines after "zav [--data PASTA] "; empty: made from the options
    QString text;       // what it does (lines broken with '\n')
    QList<CommandOption> options;
    int words = 0;  // words taken after the name (the report of "relatorio")
    WindowSystem needs = WindowSystem::None;
    CommandRoutine routine = nullptr;
};

const QList<Command>& commandTable();
// The row of a command word; nullptr when there is none.
const Command* findCommand(const QString& name);
// The usage lines of a row ("remessa --convenio N --lote N [--substituir sim|nao] ..."), without
// the program's name.
QStringList usageLines(const Command& command);

// The options of the program itself, valid with every command: --data, --help, --version, --manual.
inline constexpr Option kData{QLatin1String("data"), QLatin1String("PASTA")};
inline constexpr Option kHelp{QLatin1String("help"), QLatin1String()};
inline constexpr Option kVersion{QLatin1String("version"), QLatin1String()};
inline constexpr Option kManual{QLatin1String("manual"), QLatin1String()};
const QList<CommandOption>& programOptions();

struct GroupText {
    QString heading;
    QString note;  // printed after the group's commands; may be empty
};
GroupText groupText(CommandGroup group);

}  // namespace zav::cli
