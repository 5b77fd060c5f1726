#pragma once

#include <QString>

namespace zav::bench {

// The bank the "real profile" figures are taken with: Banco do Brasil, whose returns are matched
// on agency and account keys (bankfiles/ReturnMatch.h) and whose E records carry the account
// left-aligned.
inline const char* const kRealBank = "001";

// Makes a program folder of makeProgramFolder() a real bank's: its profile stored in ZAV.mdb and,
// with withReturn, the return's header naming that bank and its version. The register, the lot
// and the return's records stay the same (the benchmark's clients have no agency: both sides
// have it empty), so both profiles do the same work on the same rows; with agencies, every row
// of the lot gets agency 1487, as the bank's debits need one. The folder stays one the program
// has checked before (recordCheckedToday), as it was.
bool useRealBank(const QString& folder, bool withReturn, bool agencies = false);

}  // namespace zav::bench
