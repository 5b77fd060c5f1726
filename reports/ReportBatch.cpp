#include "reports/ReportBatch.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "bankfiles/Batch.h"
#include "bankfiles/Remessa.h"
#include "reports/DesignerReports.h"
#include "reports/PageOutput.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Store.h"

namespace zav::reports {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const QString kCommand = QStringLiteral("relatorio");

QString subcommandOf(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data") || a == QLatin1String("--lote") || a == QLatin1String("--retorno") ||
            a == QLatin1String("--pdf")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-'))) continue;
        return a;
    }
    return {};
}

class Run {
public:
    Run(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    int run(const QStringList& arguments);

private:
    int usage(const QString& problem) {
        m_err << "zav: " << problem << "\n\n" << reportBatchUsage() << Qt::endl;
        return kUsage;
    }
    std::optional<qint32> number(const QCommandLineParser& parser, const QCommandLineOption& option);

    QTextStream& m_out;
    QTextStream& m_err;
};

std::optional<qint32> Run::number(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const qint32 n = parser.value(option).trimmed().toInt(&ok);
    if (!parser.isSet(option) || !ok || n <= 0) return std::nullopt;
    return n;
}

int Run::run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption data(QStringLiteral("data"), QString(), QStringLiteral("pasta"));
    const QCommandLineOption lot(QStringLiteral("lote"), QString(), QStringLiteral("N"));
    const QCommandLineOption ret(QStringLiteral("retorno"), QString(), QStringLiteral("N"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("arquivo"));
    parser.addOptions({data, lot, ret, pdf});
    parser.addPositionalArgument(QStringLiteral("comando"), QString());
    if (!parser.parse(arguments)) return usage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return usage(positional.size() < 2 ? QStringLiteral("falta o relatório (clientes, totais, bordero, critica)")
                                           : QStringLiteral("argumento inesperado: ") + positional.value(2));
    const QString which = positional.at(1);
    const QStringList known{QStringLiteral("clientes"), QStringLiteral("totais"), QStringLiteral("bordero"),
                            QStringLiteral("critica")};
    if (!known.contains(which)) return usage(QStringLiteral("relatório desconhecido: ") + which);
    if (!parser.isSet(pdf) || parser.value(pdf).trimmed().isEmpty()) return usage(QStringLiteral("falta --pdf"));
    const bool bordero = which == QLatin1String("bordero");
    const bool critica = which == QLatin1String("critica");
    if (parser.isSet(lot) && !bordero) return usage(QStringLiteral("--lote vale só para bordero"));
    if (parser.isSet(ret) && !critica) return usage(QStringLiteral("--retorno vale só para critica"));
    const std::optional<qint32> lotNumber = bordero ? number(parser, lot) : std::nullopt;
    const std::optional<qint32> returnNumber = critica ? number(parser, ret) : std::nullopt;
    if (bordero && !lotNumber) return usage(QStringLiteral("--lote precisa de um número de lote"));
    if (critica && !returnNumber) return usage(QStringLiteral("--retorno precisa do número do retorno"));

    // Opening the database makes the program's folder current; the file given is the caller's.
    const QString file = QDir(QDir::currentPath()).absoluteFilePath(parser.value(pdf));
    if (parser.isSet(data)) store::setProgramFolder(parser.value(data));
    struct Close {
        ~Close() { store::closeMainDb(); }
    } close;
    // The same lock, key and upgrade as every batch run (status 4 while another run has the folder).
    if (const std::optional<int> refused = bankfiles::openForBatch(m_err)) return *refused;
    store::Database& db = store::mainDb();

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
            return kRefused;
        }
        document = borderoReport(db, *lotNumber, bankfiles::remittanceFileName(company.text(0), *lotNumber));
    } else {
        document = critiqueReport(db, *returnNumber);
    }
    if (!document->paginate()) {
        m_err << document->error().text() << Qt::endl;
        return kRefused;
    }
    if (critica && document->rowCount() == 0) {
        m_err << "Não há registros que atendam\naos parâmentros do arquivo informado... é possível que este "
                 "arquivo não tenha sido importado ou a remessa não existe."
              << Qt::endl;
        return kRefused;
    }
    if (writePdf(*document, file) != OutputResult::Done) {
        m_err << "zav: " << QDir::toNativeSeparators(file) << ": não foi possível gravar o PDF." << Qt::endl;
        return kRefused;
    }
    m_out << QDir::toNativeSeparators(file) << ": " << document->pageCount()
          << (document->pageCount() == 1 ? " página." : " páginas.") << Qt::endl;
    return kDone;
}

}  // namespace

bool isReportBatch(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return subcommandOf(arguments) == kCommand;
}

std::optional<int> runReportBatch(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runReportBatch(arguments, out, err);
}

std::optional<int> runReportBatch(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (subcommandOf(arguments) != kCommand) return std::nullopt;
    Run run(out, err);
    const int code = run.run(arguments);
    out.flush();
    err.flush();
    return code;
}

QString reportBatchUsage() {
    return QStringLiteral(
        "Relatórios em PDF (sem janelas):\n"
        "  zav [--data PASTA] relatorio clientes --pdf ARQUIVO\n"
        "  zav [--data PASTA] relatorio totais --pdf ARQUIVO\n"
        "  zav [--data PASTA] relatorio bordero --lote N --pdf ARQUIVO\n"
        "  zav [--data PASTA] relatorio critica --retorno N --pdf ARQUIVO\n"
        "      grava o relatório (clientes cadastrados, totais de remessas por cliente,\n"
        "      borderô do lote N, crítica do retorno de número N) no arquivo PDF.\n"
        "  Saída: 0 feito; 1 recusado ou falhou; 2 uso errado da linha de comando;\n"
        "  4 pasta do programa ou banco de dados em uso por outra execução.");
}

}  // namespace zav::reports
