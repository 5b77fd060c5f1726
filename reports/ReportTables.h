#pragma once

#include <memory>

#include "store/Database.h"
#include "store/Table.h"

// The banded reports as spreadsheet tables: the same query as the printed report (the same rows,
// in the same order), one line per detail row, with the group's values (company, return code)
// repeated on each line so that a spreadsheet can filter and sum them. Amounts are numbers in
// centavos, dates days, accounts text.
namespace zav::reports {

// "Nome", "Conta Corrente".
std::unique_ptr<store::Table> clientsListTable(store::Database& db);
// "Nome", "Quantidade", "Total".
std::unique_ptr<store::Table> totalsPerClientTable(store::Database& db);
// "Empresa", "Convênio", "Lote", "Cliente", "Conta Corrente", "Vencimento", "Valor do Débito".
std::unique_ptr<store::Table> borderoTable(store::Database& db, qint32 lot);
// "Empresa", "Convênio", "Retorno", "Código", "Descrição", "Cliente", "Conta Corrente",
// "Vencimento", "Valor do Débito".
std::unique_ptr<store::Table> critiqueTable(store::Database& db, qint32 returnNumber);

}  // namespace zav::reports
