/*
 * Holds the table of reports that the command line can write, and the builders each entry points
 * to. A caller finds an entry by name, fills a request from its parameters, then calls its sheet
 * builder for a spreadsheet or its document builder for the PDF. Builders that can refuse return
 * null after writing the reason to `err`, since the caller ends the run on null without adding a
 * message. The usage text, the help and the option list are made from the same table.
 */
#include "reports/ReportKinds.h"

#include "bankfiles/Batch.h"
#include "bankfiles/Remessa.h"
#include "reports/DesignerReports.h"
#include "reports/ReportTables.h"
#include "reports/SummaryReport.h"

namespace zav::reports {

namespace {

// The lot's remittance file name, which the borderô shows; nothing (said) when the lot does not
// exist.
std::optional<QString> remittanceOf(store::Database& db, qint32 lot, QTextStream& err) {
    // One row is enough: it proves the lot exists and gives the company's EM_Sigla, from which the
    // file name is built.
    store::Statement company =
        db.prepare(QStringLiteral("SELECT e.EM_Sigla FROM ZAV_Remessas r INNER JOIN ZAV_Empresa e "
                                  "ON e.EM_Codigo = r.RM_Cod_Emp"
                                  " WHERE r.RM_NSA_Rem = ?1 LIMIT 1"));
    company.bindAll(lot);
    // next() is false both at the end of the rows and on a failed query, so ok() decides between
    // the database's error and the message that the lot does not exist.
    if (!company.next()) {
        if (!company.ok())
            err << company.error().text() << Qt::endl;
        else
            err << "o lote " << lot << " não existe." << Qt::endl;
        return std::nullopt;
    }
    return bankfiles::remittanceFileName(company.text(0), lot);
}

// False (said) when a return has no listed rows: its critique is refused, as the printed one.
bool critiqueHasRows(store::Database& db, qint32 returnNumber, QTextStream& err) {
    // Asks for a single column and at most one row, so the check does not read the whole critique.
    std::unique_ptr<RowCursor> first =
        critiqueRows(db, returnNumber)->open({QStringLiteral("CL_Nome")}, nullptr, 1);
    if (first->next())
        return true;
    if (first->error().isError())
        err << first->error().text() << Qt::endl;
    else
        err << kNoRows << Qt::endl;
    return false;
}

// The file name itself is not used here; remittanceOf() is called for its check, so an unknown lot
// is refused instead of giving an empty sheet.
std::unique_ptr<store::Table> borderoSheet(store::Database& db, const ReportRequest& request,
                                           QTextStream& err) {
    const qint32 lot = request.number(bankfiles::kLote);
    return remittanceOf(db, lot, err) ? borderoTable(db, lot) : nullptr;
}

// Takes the same check as the sheet, but passes the file name on, because the printed borderô
// shows it.
std::unique_ptr<ReportDocument> borderoDocument(store::Database& db, const store::FolderBank& bank,
                                                const ReportRequest& request, QTextStream& err) {
    const qint32 lot = request.number(bankfiles::kLote);
    const std::optional<QString> fileName = remittanceOf(db, lot, err);
    return fileName ? borderoReport(db, bank, lot, *fileName) : nullptr;
}

// Checks for rows before the table is built. The document side has no such call: its entry carries
// the final `true`, and the run refuses it after pagination if it counted no rows.
std::unique_ptr<store::Table> critiqueSheet(store::Database& db, const ReportRequest& request,
                                            QTextStream& err) {
    const qint32 returnNumber = request.number(kRetorno);
    return critiqueHasRows(db, returnNumber, err) ? critiqueTable(db, returnNumber) : nullptr;
}

std::unique_ptr<store::Table> summarySheet(store::Database& db, const ReportRequest& request,
                                           QTextStream& err) {
    store::DbError error;
    // The error is reported apart from the pointer, so the table is returned only after `error`
    // has been looked at; on failure it is dropped and the message written.
    std::unique_ptr<store::Table> table =
        debitSummaryTable(db, request.month(kDe), request.month(kAte), &error);
    if (!error.isError())
        return table;
    err << error.text() << Qt::endl;
    return nullptr;
}

// Builds a month parameter with its own problem text. Unlike the lot and return numbers it does
// not set the required flag, so either end of the range may be left out.
ReportParameter month(const Option& option, const QString& text) {
    return {{option, text},
            ReportParameter::Kind::Month,
            option.flag() + QStringLiteral(" precisa de um mês AAAA-MM")};
}

}  // namespace

// The list is built once and returned by reference: callers keep pointers to its entries and
// compare entries by address, so a copy would break them. An option must belong to a single
// report. If critica also declared --lote, "bordero --lote 5" would be refused as an option of
// critica.
const QList<ReportKind>& reportKinds() {
    // The order of the entries is the order of the usage lines, the help text and the names in
    // messages. Lambdas wrap the builders that need fewer arguments than the common signature
    // passes.
    static const QList<ReportKind> table{
        {QLatin1String("clientes"),
         QStringLiteral("clientes cadastrados"),
         {},
         [](store::Database& db, const ReportRequest&, QTextStream&) {
             return clientsListTable(db);
         },
         [](store::Database& db, const store::FolderBank& bank, const ReportRequest&, QTextStream&) {
             return clientsListReport(db, bank);
         }},
        {QLatin1String("totais"),
         QStringLiteral("totais de remessas por cliente"),
         {},
         [](store::Database& db, const ReportRequest&, QTextStream&) {
             return totalsPerClientTable(db);
         },
         [](store::Database& db, const store::FolderBank& bank, const ReportRequest&, QTextStream&) {
             return totalsPerClientReport(db, bank);
         }},
        {QLatin1String("bordero"),
         QStringLiteral("borderô do lote N"),
         {{{bankfiles::kLote, QStringLiteral("o lote do borderô"), true},
           ReportParameter::Kind::Number,
           bankfiles::lotProblem()}},
         &borderoSheet,
         &borderoDocument},
        {QLatin1String("critica"),
         QStringLiteral("crítica do retorno de número N"),
         {{{kRetorno, QStringLiteral("o número do retorno da crítica"), true},
           ReportParameter::Kind::Number,
           kRetorno.flag() + QStringLiteral(" precisa do número do retorno")}},
         &critiqueSheet,
         [](store::Database& db, const store::FolderBank& bank, const ReportRequest& request, QTextStream&) {
             return critiqueReport(db, bank, request.number(kRetorno));
         },
         true},
        {QLatin1String("resumo"),
         QStringLiteral("resumo de débitos por mês de vencimento"),
         {month(kDe, QStringLiteral("o primeiro mês de vencimento do resumo")),
          month(kAte, QStringLiteral("o último mês de vencimento do resumo"))},
         &summarySheet,
         [](store::Database& db, const store::FolderBank& bank, const ReportRequest& request, QTextStream&) {
             return debitSummaryReport(db, bank, request.month(kDe), request.month(kAte));
         }},
    };
    return table;
}

// The match is exact, so "Bordero" is not found. Null means an unknown name, which the caller
// turns into a usage problem.
const ReportKind* findReportKind(const QString& name) {
    for (const ReportKind& kind : reportKinds())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

// The list shown when the line names no report, such as "clientes, totais, bordero, critica,
// resumo".
QString reportNames() {
    QStringList names;
    for (const ReportKind& kind : reportKinds()) names << kind.name;
    return names.join(QStringLiteral(", "));
}

}  // namespace zav::reports
