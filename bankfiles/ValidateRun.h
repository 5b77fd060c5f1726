#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav::bankfiles {

// validar's switch: warnings count as a refusal.
inline constexpr Option kEstrito{QLatin1String("estrito"), QLatin1String("")};

// zav [--data DIR] validar --arquivo F [--convenio N] [--estrito]: checks the remittance F against
// the folder's bank profile as the bank's validator would (RemittanceCheck.h) and prints every
// error and warning on the standard output, one a line. The header's agreement is compared with
// --convenio, or without it with every registered company's. Exit 0 when the file has no error
// (warnings printed; 1 with --estrito when there is any), 1 with errors or when it cannot be read.
int runValidar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

}  // namespace zav::bankfiles
