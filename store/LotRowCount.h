#pragma once

#include "store/Database.h"

namespace zav::store {

// The number of rows of each lot, kept by the database itself: the table ZAV_Contagem_Lote
// (Lote, Linhas) holds one row per lot number and three triggers on ZAV_Remessas keep it
// (a row added, a row removed, a row whose RM_NSA_Rem changes). Every writer of ZAV_Remessas,
// this program's or any other, keeps the count in the same statement as its change, so nothing
// has to remember it. Counting a million-row lot takes a tenth of a second; reading the counter
// takes nothing. Rows whose lot number is not a whole number belong to no lot and are not counted.

// Creates the table and the triggers when any of them is missing, the table filled from one real
// count. Run inside the caller's transaction (the upgrade's); cheap when everything is there.
bool ensureLotRowCounters(Database& db);

// The rows of the lot from its counter; 0 for a lot the counter never saw; -1 when the counter
// is missing (a file not upgraded) or cannot be read.
qint64 countedLotRows(Database& db, qint64 lot);

}  // namespace zav::store
