#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav::bankfiles {

inline constexpr Option kReapresentar{QLatin1String("reapresentar"), QLatin1String("RETORNO")};
inline constexpr Option kVencimento{QLatin1String("vencimento"), QLatin1String("DD/MM/AAAA")};

// zav --data DIR lote --reapresentar RETORNO --vencimento DD/MM/AAAA [--convenio N] [--lote N]:
// a new lot of the debits the return numbered RETORNO refused for a reason the folder's bank
// allows to present again (lots/Representation.h), due on the date given, numbered N or the next
// lot number; --convenio names the company when the return answers several. Prints the lot made
// (exit 0); a refusal on the error stream (exit 1).
int runLote(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

}  // namespace zav::bankfiles
