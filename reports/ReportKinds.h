#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTextStream>

#include <memory>

#include "services/CommandOptions.h"
#include "store/Database.h"
#include "store/FolderBank.h"
#include "store/Table.h"

// The reports of the command line, one row each: the word that names it after "relatorio", the
// options it takes, its spreadsheet table and its printed document. The report run
// (reports/ReportBatch.h) reads its line by this table, and the usage, the text and the options of
// "relatorio" in the command table are made from it; nothing else lists the reports.
namespace zav::reports {

class ReportDocument;

// critica --retorno N; resumo [--de AAAA-MM] [--ate AAAA-MM] (bordero takes bankfiles::kLote).
inline constexpr Option kRetorno{QLatin1String("retorno"), QLatin1String("N")};
inline constexpr Option kDe{QLatin1String("de"), QLatin1String("AAAA-MM")};
inline constexpr Option kAte{QLatin1String("ate"), QLatin1String("AAAA-MM")};

// Said for a critique of a return with no listed rows, which is refused as the printed one is.
inline constexpr char kNoRows[] =
    "Não há registros que atendam\naos parâmentros do arquivo informado... é possível que este "
    "arquivo não tenha sido importado ou a remessa não existe.";

// An option of one report: a number (--lote N) or a month of due dates (--de AAAA-MM).
struct ReportParameter {
    enum class Kind { Number, Month };
    CommandOption option;  // required: the report cannot be made without it
    Kind kind;
    QString problem;  // the usage problem of a value that is no number or no month
};

// The values of a report's parameters as the line gave them, by option.
struct ReportRequest {
    QHash<QString, qint32> numbers;
    QHash<QString, QString> months;  // "2024-05"
    qint32 number(const Option& option) const { return numbers.value(option.name); }
    QString month(const Option& option) const { return months.value(option.name); }
};

struct ReportKind {
    QLatin1String name;  // the word after "relatorio"
    QString what;        // how the help names it ("borderô do lote N")
    QList<ReportParameter> parameters;
    // The report as a spreadsheet table and as a document to paginate; nothing, with the reason
    // printed on err, when it cannot be made (the lot does not exist).
    std::unique_ptr<store::Table> (*table)(store::Database& db, const ReportRequest& request,
                                           QTextStream& err);
    std::unique_ptr<ReportDocument> (*document)(store::Database& db, const store::FolderBank& bank,
                                                const ReportRequest& request, QTextStream& err);
    // A document without rows is refused with kNoRows (the critique).
    bool refusesEmpty = false;
};

const QList<ReportKind>& reportKinds();
// The row of a report's word; nullptr when there is none.
const ReportKind* findReportKind(const QString& name);
// "clientes, totais, bordero, critica, resumo".
QString reportNames();

}  // namespace zav::reports
