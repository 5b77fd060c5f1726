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
// Version 3: ZAV_Ret_Aplicado, one row per return file applied (name, size, hash of its
// records, date and time), so that a file applied once is never applied again.
// Version 4: the per-lot row counters ZAV_Contagem_Lote and their triggers on ZAV_Remessas.
// Version 5: the clients' name order (CL_Nome_Ordem, its triggers and index; store/NameOrder.h).
// Version 6: the lot editor's order indexes (store/LotOrder.h).
// Version 7: the lot index IX_REMESSAS_LOTE dropped (IX_REMESSAS_LOTE_CONTA serves its lookups).
// Version 8: the folder's bank (ZAV_Banco, store/BankChoice.h), CL_Agencia and RM_Agencia.
// Version 9: the account unique per agency (ID_CONTA_AGENCIA in place of ID_CONTA).
// Version 10: ZAV_Ret_Aplicado knows a return by its identity (RA_Identidade: agreement, file
// number and the records applied); RA_Hash, the hash of every record, only in older rows.
// Version 11: Caixa's commitment account and environments with the company (EM_Cta_Compromisso,
// EM_Amb_Cliente, EM_Amb_Banco) and the debit's scheduling number a cancellation names
// (RM_Agendamento).
// Version 12: ZAV_Ret_Nao_Aplicado, the records of an applied return that changed nothing, for
// its critique.
// Version 13: a debit presented again names the refused debit it repeats (RM_Id_Origem).
inline constexpr int kSchemaVersion = 13;

// Creates the four delivered tables with their indexes and the bank's return codes.
bool createDeliveredSchema(Database& db);

// Creates a new encrypted delivered database file. Refuses to touch an existing file.
bool createDeliveredDatabase(const QString& path, const DatabaseKey& key, DbError* error);

// Creates the import database Import.Mdb: one table ZAV_Clientes with the columns of the main
// one (no unique account: it stages the valid lines of a client list as they come). Encrypted
// like ZAV.mdb; refuses to touch an existing file.
bool createImportDatabase(const QString& path, const DatabaseKey& key, DbError* error);

}  // namespace zav::store
