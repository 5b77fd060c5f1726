#pragma once

#include "store/Database.h"

namespace zav::store {

// The lot editor reads one lot a page at a time in the order of the column clicked, its rows'
// RM_Id ending every order. One index per order column, (RM_NSA_Rem, column), each ending in
// the row's RM_Id as every index does, keeps a page of a large lot an index read:
// IX_REMESSAS_LOTE_CONTA (accounts, already there) and the four below. The order by name reads
// the clients' name index (store/NameOrder.h) and finds each client's row of the lot through
// IX_REMESSAS_LOTE_CONTA.
//
// The upgrade step that creates them; running it again changes nothing.
bool addLotOrderIndexes(Database& db);

}  // namespace zav::store
