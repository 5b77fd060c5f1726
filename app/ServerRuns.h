#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav {

// The data folder's database server (store/ServerRegister.h), from the command line:
//   servidor                  prints where the folder's register is (its file, or its server)
//   servidor --conexao URL    tries the server (making the register in an empty database, or
//                             upgrading an older one) and only then names it in ZAV.ini
// The connection text never carries the password: the client library reads it from the user's
// ~/.pgpass or service file.
inline constexpr Option kConexao{QLatin1String("conexao"), QLatin1String("URL")};
int runServidor(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

// migrar --para URL        copies the folder's ZAV.mdb into an empty server database in one
//                          transaction (store/RegisterMove.h); the folder keeps using its file
//                          until "servidor --conexao" names the server.
inline constexpr Option kPara{QLatin1String("para"), QLatin1String("URL")};
int runMigrar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);


}  // namespace zav
