#pragma once

#include <QString>

#include <memory>

#include "reports/DebitSummary.h"
#include "reports/ReportDocument.h"
#include "store/FolderBank.h"
#include "store/Table.h"

// "RESUMO DE DÉBITOS" printed (reports/DebitSummary.h says what it counts): per month of due
// date, a heading, one line per lot (sent, debited, refused, not answered: count and amount),
// under it a line per refusal code of the lot with its description, the month's total, and a
// bar chart of the month's amounts (debited, refused, not answered, each as a share of what was
// sent) drawn by the report itself, so that it is the same on screen, on paper and in the PDF.
// The figures are read when the report is paginated.
namespace zav::reports {

// `bank`: the data folder's, which its heading names (reports/DesignerReports.h addReportHeader).
std::unique_ptr<ReportDocument> debitSummaryReport(store::Database& db, const store::FolderBank& bank,
                                                   const QString& fromMonth = {}, const QString& toMonth = {});

// The same lines as a table: "Mês", "Lote", "Empresa", then count and amount of "Enviados",
// "Debitados", "Recusados" and "Sem Retorno" on a lot's line, and "Código", "Motivo" with the
// count and amount of that refusal on the line of each refusal code of the lot (its lot's
// figures left empty there, so that a column's sum is the month's).
// Reads the figures at once; `error` says when they could not be read (the table is empty then).
std::unique_ptr<store::Table> debitSummaryTable(store::Database& db, const QString& fromMonth, const QString& toMonth,
                                                store::DbError* error);

// The chart's colours: distinct in grey too (a printer prints grey).
inline const QColor kDebitedColour{0x2E, 0x7D, 0x32};
inline const QColor kRefusedColour{0xE5, 0x73, 0x73};
inline const QColor kUnansweredColour{0xB0, 0xB0, 0xB0};

// "yyyy-MM" when the text is a month written AAAA-MM; empty otherwise.
QString parseMonth(const QString& text);

}  // namespace zav::reports
