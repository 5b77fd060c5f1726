#include "reports/ReportBatch.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "bankfiles/Batch.h"
#include "bankfiles/Remessa.h"
#include "reports/DesignerReports.h"
#include "reports/PageOutput.h"
#include "reports/ReportTables.h"
#include "reports/SummaryReport.h"
#include "services/OutputTarget.h"
#include "store/Installation.h"
#include "store/Store.h"
#include "store/TableExport.h"

namespace zav::reports {

namespace {

// The PDF written to the standard output (--pdf /dev/stdout, into a pipe or a redirection): the
// result line goes with the messages, not into the PDF.
bool isStandardOutput(const QString& file) {
    struct stat out {}, target {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(QFile::encodeName(file).constData(), &target) == 0 &&
           out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

class Run {
public:
    Run(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    int run(const CommandOptions& options, ConsoleDialogs& dialogs);

private:
    static std::optional<qint32> number(const CommandOptions& options, const QString& option) {
        bool ok = false;
        const qint32 n = options.value(option).trimmed().toInt(&ok);
        if (!options.isSet(option) || !ok || n <= 0) return std::nullopt;
        return n;
    }

    // The lot's remittance file name, which the borderô shows; nothing (said) when the lot does not exist.
    std::optional<QString> remittanceOf(store::Database& db, qint32 lot);
    // False (said) when a return has no listed rows: its critique is refused, as the printed one.
    bool critiqueHasRows(store::Database& db, qint32 returnNumber);
    int writeTable(store::Table& table, store::SheetFormat format, const QString& file, store::Database& db);

    QTextStream& m_out;
    QTextStream& m_err;
};

const char* const kNoRows =
    "Não há registros que atendam\naos parâmentros do arquivo informado... é possível que este "
    "arquivo não tenha sido importado ou a remessa não existe.";

std::optional<QString> Run::remittanceOf(store::Database& db, qint32 lot) {
    store::Statement company = db.prepare(QStringLiteral(
        "SELECT e.EM_Sigla FROM ZAV_Remessas r INNER JOIN ZAV_Empresa e ON e.EM_Codigo = r.RM_Cod_Emp"
        " WHERE r.RM_NSA_Rem = ?1 LIMIT 1"));
    company.bindAll(lot);
    if (!company.next()) {
        if (!company.ok()) m_err << company.error().text() << Qt::endl;
        else m_err << "zav: o lote " << lot << " não existe." << Qt::endl;
        return std::nullopt;
    }
    return bankfiles::remittanceFileName(company.text(0), lot);
}

bool Run::critiqueHasRows(store::Database& db, qint32 returnNumber) {
    std::unique_ptr<RowCursor> first = critiqueRows(db, returnNumber)->open({QStringLiteral("CL_Nome")}, nullptr, 1);
    if (first->next()) return true;
    if (first->error().isError()) m_err << first->error().text() << Qt::endl;
    else m_err << kNoRows << Qt::endl;
    return false;
}

// The target was confirmed before (confirmOutputTarget): an existing file is replaced.
int Run::writeTable(store::Table& table, store::SheetFormat format, const QString& file, store::Database& db) {
    const store::WriteOutcome done = store::exportTable(table, format, file, true, db);
    if (!done.ok()) {
        m_err << "zav: " << QDir::toNativeSeparators(file) << ": não foi possível gravar a planilha";
        if (!done.error.isEmpty()) m_err << " (" << done.error << ")";
        m_err << "." << Qt::endl;
        return kExitRefused;
    }
    m_out << QDir::toNativeSeparators(file) << ": " << done.rows << (done.rows == 1 ? " linha." : " linhas.")
          << Qt::endl;
    return kExitDone;
}

int Run::run(const CommandOptions& options, ConsoleDialogs& dialogs) {
    if (options.words.isEmpty())
        return options.usageError(QStringLiteral("falta o relatório (clientes, totais, bordero, critica, resumo)"));
    const QString which = options.words.at(0);
    const QStringList known{QStringLiteral("clientes"), QStringLiteral("totais"), QStringLiteral("bordero"),
                            QStringLiteral("critica"), QStringLiteral("resumo")};
    if (!known.contains(which)) return options.usageError(QStringLiteral("relatório desconhecido: ") + which);
    const bool bordero = which == QLatin1String("bordero");
    const bool critica = which == QLatin1String("critica");
    const QString lot = QStringLiteral("lote");
    const QString ret = QStringLiteral("retorno");
    if (options.isSet(lot) && !bordero) return options.usageError(QStringLiteral("--lote vale só para bordero"));
    if (options.isSet(ret) && !critica) return options.usageError(QStringLiteral("--retorno vale só para critica"));
    const std::optional<qint32> lotNumber = bordero ? number(options, lot) : std::nullopt;
    const std::optional<qint32> returnNumber = critica ? number(options, ret) : std::nullopt;
    if (bordero && !lotNumber) return options.usageError(QStringLiteral("--lote precisa de um número de lote"));
    if (critica && !returnNumber) return options.usageError(QStringLiteral("--retorno precisa do número do retorno"));
    const bool resumo = which == QLatin1String("resumo");
    QString months[2];
    const QString monthOptions[2] = {QStringLiteral("de"), QStringLiteral("ate")};
    for (int i = 0; i < 2; ++i) {
        if (!options.isSet(monthOptions[i])) continue;
        if (!resumo) return options.usageError(QStringLiteral("--%1 vale só para resumo").arg(monthOptions[i]));
        months[i] = parseMonth(options.value(monthOptions[i]));
        if (months[i].isEmpty())
            return options.usageError(QStringLiteral("--%1 precisa de um mês AAAA-MM").arg(monthOptions[i]));
    }
    if (!months[0].isEmpty() && !months[1].isEmpty() && months[0] > months[1])
        return options.usageError(QStringLiteral("--de vem depois de --ate"));
    // One output: the printed pages (PDF) or the table (CSV, XLSX).
    QString output;
    for (const QString o : {QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("xlsx")}) {
        if (!options.isSet(o)) continue;
        if (!output.isEmpty()) return options.usageError(QStringLiteral("só uma saída: --pdf, --csv ou --xlsx"));
        output = o;
    }
    if (output.isEmpty() || options.value(output).trimmed().isEmpty())
        return options.usageError(QStringLiteral("falta --pdf, --csv ou --xlsx"));
    const std::optional<store::SheetFormat> sheet =
        output == QLatin1String("csv")    ? std::optional(store::SheetFormat::Csv)
        : output == QLatin1String("xlsx") ? std::optional(store::SheetFormat::Xlsx)
                                          : std::nullopt;
    // --substituir answers the question of an existing file.
    if (const std::optional<QString> problem = bankfiles::takeAnswers(options, dialogs))
        return options.usageError(*problem);

    // The file given is the caller's, made absolute from the folder the run started in.
    const QString file = options.path(output);
    // The same lock, key and upgrade as every batch run (status 4 while another run has the
    // folder); the register is closed and the folder let go when the run ends.
    bankfiles::BatchRegister reg;
    if (const std::optional<int> refused = reg.open(m_err)) return *refused;
    store::Database& db = reg.db();
    // Before the work: the program's own files are never a report, an existing file is replaced
    // only when --substituir says so.
    if (!confirmOutputTarget(file, db, dialogs)) {
        m_err << "zav: relatório não gravado." << Qt::endl;
        return kExitRefused;
    }

    if (sheet) {
        std::unique_ptr<store::Table> table;
        if (which == QLatin1String("clientes")) {
            table = clientsListTable(db);
        } else if (which == QLatin1String("totais")) {
            table = totalsPerClientTable(db);
        } else if (bordero) {
            if (!remittanceOf(db, *lotNumber)) return kExitRefused;
            table = borderoTable(db, *lotNumber);
        } else if (critica) {
            if (!critiqueHasRows(db, *returnNumber)) return kExitRefused;
            table = critiqueTable(db, *returnNumber);
        } else {
            store::DbError error;
            table = debitSummaryTable(db, months[0], months[1], &error);
            if (error.isError()) {
                m_err << error.text() << Qt::endl;
                return kExitRefused;
            }
        }
        return writeTable(*table, *sheet, file, db);
    }

    std::unique_ptr<ReportDocument> document;
    if (which == QLatin1String("clientes")) {
        document = clientsListReport(db);
    } else if (which == QLatin1String("totais")) {
        document = totalsPerClientReport(db);
    } else if (bordero) {
        const std::optional<QString> fileName = remittanceOf(db, *lotNumber);
        if (!fileName) return kExitRefused;
        document = borderoReport(db, *lotNumber, *fileName);
    } else if (critica) {
        document = critiqueReport(db, *returnNumber);
    } else {
        document = debitSummaryReport(db, months[0], months[1]);
    }
    if (!document->paginate()) {
        m_err << document->error().text() << Qt::endl;
        return kExitRefused;
    }
    if (critica && document->rowCount() == 0) {
        m_err << kNoRows << Qt::endl;
        return kExitRefused;
    }
    // A write that did not complete (a full disk) is a failure, and no part of the file is left.
    QString error;
    if (writePdf(*document, file, db, nullptr, &error) != OutputResult::Done) {
        m_err << "zav: " << consoleText(error) << Qt::endl;
        return kExitRefused;
    }
    QTextStream& result = isStandardOutput(file) ? m_err : m_out;
    result << QDir::toNativeSeparators(file) << ": " << document->pageCount()
          << (document->pageCount() == 1 ? " página." : " páginas.") << Qt::endl;
    return kExitDone;
}

}  // namespace

int runRelatorio(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    return Run(out, err).run(options, dialogs);
}

}  // namespace zav::reports
