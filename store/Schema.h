#pragma once

#include "store/Database.h"

namespace zav::store {

// How values are kept in the file:
// - dates as text "yyyy-MM-dd" and times as "HH:mm:ss", so that they order and compare;
// - amounts (RM_Vlr_Debito) as whole centavos in an INTEGER column, never floating point;
// - text widths are the program's: boxes and writers keep to them.
// Version 1 is the delivered database (four tables); the upgrade brings it to kSchemaVersion.
inline constexpr int kDeliveredSchemaVersion = 1;
// Version 2: ZAV_Parametro, ZAV_Linha, CL_Dta_Opcao, CL_Tp_Opcao, EM_Sigla with ID_SIGLA, and
// the companies' acronyms and folders migrated.
// Version 3: the lot index IX_REMESSAS_LOTE dropped (IX_REMESSAS_LOTE_CONTA serves its lookups).
inline constexpr int kSchemaVersion = 3;

// Creates the four delivered tables with their indexes and the bank's return codes.
bool createDeliveredSchema(Database& db);

// Creates a new encrypted delivered database file. Refuses to touch an existing file.
bool createDeliveredDatabase(const QString& path, const QString& password, DbError* error);

}  // namespace zav::store
