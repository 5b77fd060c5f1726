#pragma once

#include <QString>

#include <memory>

#include "reports/ReportDocument.h"
#include "store/Database.h"
#include "store/FolderBank.h"

// The four banded reports, each its layout and its query (every value bound), ready to
// paginate. Each reads the database when it is paginated, so it shows the data as it is then.
// `bank` is the data folder's (ctx.bank()): its heading names it (reports/Logo.h).
namespace zav::reports {

// "CLIENTES CADASTRADOS": every client row, also clients without debits.
std::unique_ptr<ReportDocument> clientsListReport(store::Database& db, const store::FolderBank& bank);
// "TOTAIS DE REMESSAS POR CLIENTE": debits a return has answered with a code other than "1",
// one line per client name (clients who share a name make one line).
std::unique_ptr<ReportDocument> totalsPerClientReport(store::Database& db, const store::FolderBank& bank);
// The borderô of one lot: its debits whose client and company exist, by company name, in client
// order, with the remittance file's name in the company header.
std::unique_ptr<ReportDocument> borderoReport(store::Database& db, const store::FolderBank& bank, qint32 lot,
                                              const QString& fileName);
// The printable critique of a debit return (its sequence number): its debits by company and
// return file (a header each, with the file's name), then by return code, in client order.
std::unique_ptr<ReportDocument> critiqueReport(store::Database& db, const store::FolderBank& bank, qint32 returnNumber);

// The rows of each report (its one query, every value bound), which its spreadsheet table reads
// too (reports/ReportTables.h).
std::shared_ptr<SqlRowSource> clientsListRows(store::Database& db);
std::shared_ptr<SqlRowSource> totalsPerClientRows(store::Database& db);
std::shared_ptr<SqlRowSource> borderoRows(store::Database& db, qint32 lot);
std::shared_ptr<SqlRowSource> critiqueRows(store::Database& db, qint32 returnNumber);

// The block every report starts with: the bank's logo, or for a bank other than the one the
// program was written for the program's own mark with the bank's name (label "lblBanco"), the
// title (label "lblTitulo"), "Emissão:" and the date at `top`, "Página:" N "de" M on the line
// below, and a rule.
void addReportHeader(Band& band, const store::FolderBank& bank, const QString& title, const QRect& logo, const QRect& titleBox, Twips top,
                     const QPoint& rule, Twips ruleLength);

// The borderô's title, set when the report opens (the same for every lot, whatever its movement).
inline const QString kBorderoTitle = QStringLiteral("BORDERÔ DE REMESSA PARA DÉBITO NORMAL");
inline const QString kServico = QStringLiteral("DÉBITO AUTOMÁTICO");

}  // namespace zav::reports
