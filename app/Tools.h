#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav {

// The installation's own commands, run without windows (app/Commands.h lists them):
//   trocar-senha   gives the installation a new key (ZAV.mdb, Import.Mdb, ZAV.ini)
//   verificar      the full check of ZAV.mdb
// Each takes the data folder's lock first, as every run that writes the database does.
int runTrocarSenha(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);
int runVerificar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

// --create-database (demo false) and --create-demo: a new installation in the program's folder,
// under the data folder's lock, its database under a random installation key written to ZAV.ini
// (owner-only). A folder that holds a ZAV.mdb keeps it and its key. Prints the database's path.
// `bankCode` (--banco) makes the folder's bank that profile (empty: Corvelta, 857); a
// folder that holds a ZAV.mdb with another bank is refused (`zav banco --codigo` changes it).
int createInstallation(bool demo, QTextStream& out, QTextStream& err,
                       const QString& bankCode = QString());

}  // namespace zav
