#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::store {

// The data folder's bank: the code of its profile (bankfiles/BankProfile.h), kept in the
// one-row table ZAV_Banco (BA_Codigo) so that a copy of the folder carries it. A database
// without the row (every database made before bank profiles) is with the bank the program was
// written for, "857".
inline constexpr char kCorveltaBankCode[] = "857";

// The stored code; "857" when none is stored or the table is missing.
QString storedBankCode(Database& db);

// Stores the code (three digits), replacing the one stored. The caller says which codes are
// known and when a change is allowed (`zav banco --codigo`).
bool storeBankCode(Database& db, const QString& code);

// Creates ZAV_Banco when it is missing (upgrade step 8).
bool ensureBankTable(Database& db);

}  // namespace zav::store
