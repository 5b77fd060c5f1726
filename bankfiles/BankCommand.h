#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"
#include "services/ConsoleDialogs.h"

namespace zav::bankfiles {

// banco --codigo CODIGO, and the bank of a new installation (--create-database --banco CODIGO).
inline constexpr Option kCodigo{QLatin1String("codigo"), QLatin1String("CODIGO")};
inline constexpr Option kBanco{QLatin1String("banco"), QLatin1String("CODIGO")};

// zav [--data DIR] banco [--codigo CODE]
//
// Without --codigo: prints the folder's profile on one line, "CODE NAME VERSION" (e.g.
// "001 BANCO DO BRASIL 05").
// With --codigo: makes CODE the folder's bank and prints the new line. Refused (status 1, nothing
// changed):
// - a code with no profile (the known codes are listed);
// - while a lot has been sent and has no return yet: its remittance file is in its company's
//   folder and none of its rows has a return code. That return would come in the old bank's
//   layout and be read with the new one's (another header, other account positions); process it
//   first.
// Clients without an agency when the new bank needs one are counted on the error stream (their
// remittances would carry agency 0000): the change is made, the agencies are to be filled in.
int runBanco(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
             QTextStream& err);

// Checks a code given to --create-database or --create-demo: empty or known. Prints why not.
bool acceptBankOption(const QString& code, QTextStream& err);
// What --banco means, for the help: the codes of the bank profiles it takes, and the bank a new
// installation gets without it.
QString bankOptionText();

}  // namespace zav::bankfiles
