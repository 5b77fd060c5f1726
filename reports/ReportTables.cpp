/*
 * Builds the spreadsheet form of four reports. Each public function picks columns by name, gives
 * them a heading and a cell kind, and hands them to tableOf with a row source. tableOf takes SQL
 * text and bound values from that source for a SqlTable, so the joins, the filter and the sort
 * order stay defined in the row source alone.
 */
#include "reports/ReportTables.h"

#include <initializer_list>

#include "reports/DesignerReports.h"

namespace zav::reports {

namespace {

using store::CellKind;

struct Column {
    const char* name;     // the report's column
    const char* caption;  // the heading
    CellKind kind;
};

// One Column entry supplies both the selected name and its heading, so the two lists keep the same
// order. A name the row source does not have is selected as NULL: a misspelt one gives an empty
// column, not an error.
std::unique_ptr<store::Table> tableOf(const QString& title, store::Database& db, const SqlRowSource& rows,
                                      std::initializer_list<Column> columns) {
    QStringList names;
    for (const Column& c : columns) names << QString::fromUtf8(c.name);
    // Without a start key or a limit the text has no parameters beyond rows.values(). The order
    // keys follow the named columns in the SELECT and get no heading.
    auto table = std::make_unique<store::SqlTable>(title, db, rows.sql(names, nullptr), rows.values());
    for (const Column& c : columns) table->addColumn(QString::fromUtf8(c.caption), c.kind);
    return table;
}

}  // namespace

std::unique_ptr<store::Table> clientsListTable(store::Database& db) {
    return tableOf(QStringLiteral("Clientes Cadastrados"), db, *clientsListRows(db),
                   {{"CL_Nome", "Nome", CellKind::Text}, {"CL_Cta_Corrente", "Conta Corrente", CellKind::Text}});
}

std::unique_ptr<store::Table> totalsPerClientTable(store::Database& db) {
    return tableOf(QStringLiteral("Totais por Cliente"), db, *totalsPerClientRows(db),
                   {{"CL_Nome", "Nome", CellKind::Text},
                    {"Quantidade", "Quantidade", CellKind::Integer},
                    {"Total", "Total", CellKind::Amount}});
}

std::unique_ptr<store::Table> borderoTable(store::Database& db, qint32 lot) {
    // Zeros pad the lot to six digits: 42 gives "Borderô 000042". A longer number is not cut.
    return tableOf(QStringLiteral("Borderô %1").arg(lot, 6, 10, QLatin1Char('0')), db, *borderoRows(db, lot),
                   {{"EM_Nome", "Empresa", CellKind::Text},
                    {"EM_Cod_Convenio", "Convênio", CellKind::Text},
                    {"RM_NSA_Rem", "Lote", CellKind::Integer},
                    {"CL_Nome", "Cliente", CellKind::Text},
                    {"CL_Cta_Corrente", "Conta Corrente", CellKind::Text},
                    {"RM_Dta_Vencimento", "Vencimento", CellKind::Date},
                    {"RM_Vlr_Debito", "Valor do Débito", CellKind::Amount}});
}

std::unique_ptr<store::Table> critiqueTable(store::Database& db, qint32 returnNumber) {
    return tableOf(QStringLiteral("Crítica %1").arg(returnNumber, 6, 10, QLatin1Char('0')), db,
                   *critiqueRows(db, returnNumber),
                   {{"EM_Nome", "Empresa", CellKind::Text},
                    {"EM_Cod_Convenio", "Convênio", CellKind::Text},
                    {"RM_Nm_Arq_Ret", "Retorno", CellKind::Text},
                    {"RM_Cod_Retorno", "Código", CellKind::Text},
                    {"CR_Descricao", "Descrição", CellKind::Text},
                    {"CL_Nome", "Cliente", CellKind::Text},
                    {"CL_Cta_Corrente", "Conta Corrente", CellKind::Text},
                    {"RM_Dta_Vencimento", "Vencimento", CellKind::Date},
                    {"RM_Vlr_Debito", "Valor do Débito", CellKind::Amount}});
}

}  // namespace zav::reports
