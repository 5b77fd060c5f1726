#include "reports/ReportBatch.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "bankfiles/Batch.h"
#include "bankfiles/Remessa.h"
#include "reports/DesignerReports.h"
#include "reports/PageOutput.h"
#include "services/OutputTarget.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Store.h"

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

    QTextStream& m_out;
    QTextStream& m_err;
};

int Run::run(const CommandOptions& options, ConsoleDialogs& dialogs) {
    if (options.words.isEmpty())
        return options.usageError(QStringLiteral("falta o relatório (clientes, totais, bordero, critica)"));
    const QString which = options.words.at(0);
    const QStringList known{QStringLiteral("clientes"), QStringLiteral("totais"), QStringLiteral("bordero"),
                            QStringLiteral("critica")};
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
    // --substituir answers the question of an existing file.
    if (const std::optional<QString> problem = bankfiles::takeAnswers(options, dialogs))
        return options.usageError(*problem);

    // Opening the database makes the program's folder current; the file given is the caller's.
    const QString file = QDir(options.callerFolder).absoluteFilePath(options.value(QStringLiteral("pdf")));
    struct Close {
        ~Close() { store::closeMainDb(); }
    } close;
    // The same lock, key and upgrade as every batch run (status 4 while another run has the folder).
    if (const std::optional<int> refused = bankfiles::openForBatch(m_err)) return *refused;
    store::Database& db = store::mainDb();
    // Before the work: the program's own files are never a report, an existing file is replaced
    // only when --substituir says so.
    if (!confirmOutputTarget(file, dialogs)) {
        m_err << "zav: relatório não gravado." << Qt::endl;
        return kExitRefused;
    }

    std::unique_ptr<ReportDocument> document;
    if (which == QLatin1String("clientes")) {
        document = clientsListReport(db);
    } else if (which == QLatin1String("totais")) {
        document = totalsPerClientReport(db);
    } else if (bordero) {
        // The file name the header shows: the lot's remittance file.
        store::Statement company = db.prepare(QStringLiteral(
            "SELECT e.EM_Sigla FROM ZAV_Remessas r INNER JOIN ZAV_Empresa e ON e.EM_Codigo = r.RM_Cod_Emp"
            " WHERE r.RM_NSA_Rem = ?1 LIMIT 1"));
        company.bindAll(*lotNumber);
        if (!company.next()) {
            if (!company.ok()) m_err << company.error().text() << Qt::endl;
            else m_err << "zav: o lote " << *lotNumber << " não existe." << Qt::endl;
            return kExitRefused;
        }
        document = borderoReport(db, *lotNumber, bankfiles::remittanceFileName(company.text(0), *lotNumber));
    } else {
        document = critiqueReport(db, *returnNumber);
    }
    if (!document->paginate()) {
        m_err << document->error().text() << Qt::endl;
        return kExitRefused;
    }
    if (critica && document->rowCount() == 0) {
        m_err << "Não há registros que atendam\naos parâmentros do arquivo informado... é possível que este "
                 "arquivo não tenha sido importado ou a remessa não existe."
              << Qt::endl;
        return kExitRefused;
    }
    // A write that did not complete (a full disk) is a failure, and no part of the file is left.
    QString error;
    if (writePdf(*document, file, nullptr, &error) != OutputResult::Done) {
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
