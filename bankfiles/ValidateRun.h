#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"

namespace zav::bankfiles {

// zav [--data DIR] validar --arquivo F: checks the remittance F against the folder's bank profile
// as the bank's validator would (RemittanceCheck.h) and prints every fault on the standard
// output, one a line. Exit 0 when the file is clean, 1 with the list (or when it cannot be read).
int runValidar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

}  // namespace zav::bankfiles
