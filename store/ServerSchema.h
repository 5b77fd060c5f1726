#pragma once

#include <QStringList>

#include "store/Database.h"

namespace zav::store {

// The parts of the schema a server keeps in its own form: the triggers of the row counters
// (store/RowCount.h, store/LotRowCount.h) and of the clients' name order (store/NameOrder.h), and
// the functions they and the program's SQL use. The tables, indexes and numbered upgrade steps
// are the file's, turned into the server's form by store/Dialect.h.
//
// Counters: one trigger per statement over the rows it added or removed (a million-row lot
// writes each counter once), and a row trigger for a debit row moved to another lot, tested in
// the trigger's own condition so that a return's updates of other columns cost nothing. Two
// desks writing the same lot add their rows to the counter row each under its row lock: the
// counts stay right under concurrent writers.
// Name order: a trigger before the row is written gives it its key, with the same fold as the
// file's (capitals A to Z only, then the accented letters of the Latin-1 range), so the keys
// are byte for byte the file's.

// Statements in the server's form (never through store/Dialect.h).
QStringList serverRowCounterSteps(const QString& table);
QStringList serverLotCounterSteps();
QStringList serverNameOrderSteps();
// The SQL expressions of the name's fold and key on a server (see nameFoldSql()).
QString serverNameFold(const QString& text);
QString serverNameKey(const QString& name);

// What a server database holds: nothing of a register (a new one is made there), this
// program's register (its schema version), or tables of another program (never touched).
struct ServerRegisterState {
    enum class Kind { Empty, Ours, Foreign, Failed } kind = Kind::Failed;
    int version = 0;
    DbError error;
};
ServerRegisterState serverRegisterState(Database& db);

// The keys a server enforces beyond the file's: a return's identity is recorded once
// (ZAV_Ret_Aplicado.RA_Identidade unique where known), so that two desks never both record it.
bool ensureServerKeys(Database& db);

// Makes the register in an empty server database: the functions, the delivered tables and
// their return codes, then every upgrade step, in one transaction (a failure leaves the
// database empty).
bool createServerRegister(Database& db, DbError* error);

}  // namespace zav::store
