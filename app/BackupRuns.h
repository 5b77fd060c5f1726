#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav {

inline constexpr Option kDestino{QLatin1String("destino"), QLatin1String("PASTA")};
inline constexpr Option kOrigem{QLatin1String("origem"), QLatin1String("PASTA")};
inline constexpr Option kManter{QLatin1String("manter"), QLatin1String("N")};

// The command-line runs of store/Backup.h (rows of app/Commands.cpp):
//   zav [--data PASTA] copia-seguranca --destino PASTA [--substituir sim|nao]
//   zav [--data PASTA] copia-seguranca --destino PASTA --manter N
//   zav [--data PASTA] restaurar --origem PASTA
// With --manter, each run writes a dated folder inside PASTA and keeps the newest N of them
// (store/BackupRotation.h), for a backup run by a timer.
// A relative folder is taken from the folder the run was started in. Exit statuses: 0 done,
// 1 refused or failed (nothing changed, or what the message says), 2 wrong use, 4 in use.
int runCopiaSeguranca(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
                      QTextStream& err);
int runRestaurar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
                 QTextStream& err);

}  // namespace zav
