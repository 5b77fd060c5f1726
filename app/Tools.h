#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace zav {

// The installation's own commands, run without windows:
//   zav [--data DIR] trocar-senha   gives the installation a new key (ZAV.mdb, Import.Mdb, ZAV.ini)
//   zav [--data DIR] verificar      the full check of ZAV.mdb
// Each takes the data folder's lock first, as every run that writes the database does. Exit
// codes as the batch runs: 0 done, 1 refused or failed, 2 wrong usage, 4 in use.

// True when the arguments (arguments[0] is the program) name one of these commands.
bool isToolRun(const QStringList& arguments);
// Runs the command the arguments name; nothing when they name none.
std::optional<int> runTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
// --create-database (demo false) and --create-demo: a new installation in the program's folder,
// under the data folder's lock, its database under a random installation key written to ZAV.ini
// (owner-only). A folder that holds a ZAV.mdb keeps it and its key. Prints the database's path.
int createInstallation(bool demo, QTextStream& out, QTextStream& err);

// The commands' part of the program's --help.
QString toolUsage();

}  // namespace zav
