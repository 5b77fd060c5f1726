#include "bankfiles/Batch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "bankfiles/ClientImport.h"
#include "bankfiles/Remessa.h"
#include "bankfiles/Retorno.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Store.h"

namespace zav::bankfiles {

namespace {

// The exit statuses, listed in batchUsage() and the README.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
static_assert(kExitInUse == 4);
constexpr int kNothingToDo = 3;

const QString kRemessa = QStringLiteral("remessa");
const QString kRetorno = QStringLiteral("retorno");
const QString kImportar = QStringLiteral("importar");

bool isSubcommand(const QString& command) {
    return command == kRemessa || command == kRetorno || command == kImportar;
}

// Message boxes break lines at CR and CR LF; the console at LF.
QString consoleText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The subcommand: the first argument that is neither an option nor the value of --data.
QString subcommandOf(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue;
        return a;
    }
    return {};
}

std::optional<bool> yesNo(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("sim") || v == QLatin1String("s"))
        return true;
    if (v == QLatin1String("nao") || v == QStringLiteral("não") || v == QLatin1String("n"))
        return false;
    return std::nullopt;
}

// Restores the dialog service and closes the connection the run opened, however it ends.
class RunScope {
public:
    explicit RunScope(Dialogs* dialogs) : m_previous(&Dialogs::instance()) {
        Dialogs::setInstance(dialogs);
    }
    ~RunScope() {
        store::closeMainDb();
        Dialogs::setInstance(m_previous);
    }

private:
    Dialogs* m_previous;
};

class BatchRun {
public:
    BatchRun(QTextStream& out, QTextStream& err) : m_out(out), m_err(err), m_dialogs(out, err) {}

    int run(const QStringList& arguments);

private:
    int usage(const QString& problem) {
        m_err << "zav: " << problem << "\n\n" << batchUsage() << Qt::endl;
        return kUsage;
    }
    bool openDatabase();
    bool chooseCompany(const QString& agreement);
    int remessa(const QCommandLineParser& parser, const QCommandLineOption& lot);
    int retorno(const QCommandLineParser& parser, const QCommandLineOption& file);
    int importar(const QCommandLineParser& parser, const QCommandLineOption& file);
    int outcome(bool done) const { return done && !m_dialogs.unanswered() ? kDone : kRefused; }

    QTextStream& m_out;
    QTextStream& m_err;
    ConsoleDialogs m_dialogs;
    QString m_callerFolder;
    int m_openRefusal = kRefused;
};

int BatchRun::run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption data(QStringLiteral("data"), QString(), QStringLiteral("pasta"));
    const QCommandLineOption agreement(QStringLiteral("convenio"), QString(), QStringLiteral("N"));
    const QCommandLineOption lot(QStringLiteral("lote"), QString(), QStringLiteral("N"));
    const QCommandLineOption replace(QStringLiteral("substituir"), QString(),
                                     QStringLiteral("sim|nao"));
    const QCommandLineOption folders(QStringLiteral("criar-pastas"), QString(),
                                     QStringLiteral("sim|nao"));
    const QCommandLineOption file(QStringLiteral("arquivo"), QString(), QStringLiteral("F"));
    parser.addOptions({help, data, agreement, lot, replace, folders, file});
    parser.addPositionalArgument(QStringLiteral("comando"), QString());
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        m_out << batchUsage() << Qt::endl;
        return kDone;
    }
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    if (positional.size() != 1)
        return usage(QStringLiteral("argumento inesperado: ") + positional.value(1));
    if (command == kImportar) {
        // Clients belong to no company.
        if (parser.isSet(agreement) || parser.isSet(lot) || parser.isSet(replace) ||
            parser.isSet(folders))
            return usage(QStringLiteral("importar aceita só --arquivo"));
        if (!parser.isSet(file) || parser.value(file).trimmed().isEmpty())
            return usage(QStringLiteral("falta --arquivo"));
    } else if (!parser.isSet(agreement) || parser.value(agreement).trimmed().isEmpty()) {
        return usage(QStringLiteral("falta --convenio"));
    }
    if (command == kRetorno && (parser.isSet(lot) || parser.isSet(replace)))
        return usage(QStringLiteral("--lote e --substituir valem só para remessa"));
    if (command == kRemessa && parser.isSet(file))
        return usage(QStringLiteral("--arquivo vale só para retorno"));
    for (const QCommandLineOption* question : {&replace, &folders}) {
        if (!parser.isSet(*question))
            continue;
        const std::optional<bool> yes = yesNo(parser.value(*question));
        if (!yes)
            return usage(QStringLiteral("--") + question->names().first() +
                         QStringLiteral(" aceita sim ou nao"));
        m_dialogs.setAnswer(question == &replace ? ConsoleDialogs::Question::Replace
                                                 : ConsoleDialogs::Question::CreateFolder,
                            *yes);
    }
    // The command line is the user's confirmation.
    m_dialogs.setAnswer(ConsoleDialogs::Question::Confirm, true);

    // Opening the database makes the program's folder current; paths given are the caller's.
    m_callerFolder = QDir::currentPath();
    RunScope scope(&m_dialogs);
    if (parser.isSet(data))
        store::setProgramFolder(parser.value(data));
    if (!openDatabase())
        return m_openRefusal;
    if (command == kImportar)
        return importar(parser, file);
    if (!chooseCompany(parser.value(agreement).trimmed()))
        return kRefused;
    return command == kRemessa ? remessa(parser, lot) : retorno(parser, file);
}

bool BatchRun::openDatabase() {
    const std::optional<int> refused = openForBatch(m_err);
    if (refused)
        m_openRefusal = *refused;
    return !refused;
}

bool BatchRun::chooseCompany(const QString& agreement) {
    store::Statement company = store::mainDb().prepare(
        QStringLiteral("SELECT EM_Codigo, EM_Sigla, EM_Cod_Convenio FROM ZAV_Empresa "
                       "WHERE EM_Cod_Convenio = ?1"));
    company.bindAll(agreement);
    if (!company.next()) {
        if (!company.ok())
            m_err << company.error().code << " - " << company.error().message << Qt::endl;
        else
            m_dialogs.critical(QStringLiteral("Empresa não cadastrada..."));
        return false;
    }
    state().companyCode = qint16(company.integer(0));
    state().companySigla = company.text(1);
    state().companyConvenio = company.text(2);
    return true;
}

int BatchRun::remessa(const QCommandLineParser& parser, const QCommandLineOption& lotOption) {
    bool ok = false;
    const qint32 lot = parser.value(lotOption).trimmed().toInt(&ok);
    if (!parser.isSet(lotOption) || !ok || lot <= 0)
        return usage(QStringLiteral("--lote precisa de um número de lote"));
    store::Database& db = store::mainDb();
    if (!store::queryValue(db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        m_dialogs.critical(
            QStringLiteral("Não há lote para gerar remessa.\r\n"
                           "Crie um lote e tente novamente...,"));
        return kRefused;
    }
    // The lot register lists only the current company's lots. All rows of a lot carry its
    // company, so the first one tells (a look into the lot index, not a walk of the lot).
    const QVariant lotCompany = store::queryValue(
        db, QStringLiteral("SELECT RM_Cod_Emp FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 LIMIT 1"),
        {lot});
    if (lotCompany.isValid() && lotCompany.toLongLong() != state().companyCode) {
        m_err << "zav: o lote " << lot << " não é da empresa do convênio "
              << state().companyConvenio << "." << Qt::endl;
        return kRefused;
    }
    const bool generated = Gerar_Remessa(db, lot, m_dialogs);
    if (!generated)
        m_err << "zav: remessa não gerada." << Qt::endl;
    return outcome(generated);
}

int BatchRun::retorno(const QCommandLineParser& parser, const QCommandLineOption& fileOption) {
    store::Database& db = store::mainDb();
    if (!store::queryValue(db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        m_dialogs.critical(QStringLiteral("Não há lote para processar retorno..."));
        return kRefused;
    }
    ReturnProcessor processor(db, m_dialogs);
    if (!processor.checkReturnFolder())
        return kRefused;

    QStringList paths;
    if (parser.isSet(fileOption)) {
        // A bare name is looked for in the return folder, as the window lists it, then in the
        // caller's folder; any other path is taken from the caller's folder.
        const QString given = parser.value(fileOption);
        const QString fromCaller = QDir(m_callerFolder).absoluteFilePath(given);
        QString path = fromCaller;
        if (!given.contains(QLatin1Char('/')) && !given.contains(QLatin1Char('\\'))) {
            const QString inReturns = ReturnProcessor::joinPath(state().params.retorno, given);
            if (QFileInfo(inReturns).isFile())
                path = inReturns;
        }
        if (!QFileInfo(path).isFile()) {
            m_err << "zav: " << QDir::toNativeSeparators(parser.value(fileOption))
                  << ": arquivo não encontrado." << Qt::endl;
            return kRefused;
        }
        paths << QFileInfo(path).absoluteFilePath();
    } else {
        const QDir folder(state().params.retorno);
        const QStringList names =
            folder.entryList(QStringList{QStringLiteral("*.Cad"), QStringLiteral("*.Dbt"),
                                         QStringLiteral("*.Rap"), QStringLiteral("*.Rel")},
                             QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) paths << folder.absoluteFilePath(name);
        if (paths.isEmpty()) {
            m_out << "zav: nada a processar: não há arquivo Cad, Dbt, Rap ou Rel em "
                  << QDir::toNativeSeparators(folder.absolutePath()) << "." << Qt::endl;
            return outcome(true) == kDone ? kNothingToDo : kRefused;
        }
    }
    bool allDone = true;
    for (const QString& path : paths) {
        const ReturnOutcome result = processor.process(path, 1);
        const bool done = result.status == ReturnStatus::Processed ||
                          result.status == ReturnStatus::Moved ||
                          result.status == ReturnStatus::AlreadyApplied;
        // A processed file that could not be moved was reported: the run did not end well.
        if (!done || !result.error.isEmpty()) {
            allDone = false;
            if (result.status == ReturnStatus::NotHandled)
                m_err << "zav: " << QDir::toNativeSeparators(path)
                      << ": não é um arquivo de retorno (Cad, Dbt, Rap, Rel)." << Qt::endl;
        }
    }
    return outcome(allDone);
}

int BatchRun::importar(const QCommandLineParser& parser, const QCommandLineOption& fileOption) {
    const QString given = parser.value(fileOption);
    const QString path = QDir(m_callerFolder).absoluteFilePath(given);
    if (!QFileInfo(path).isFile()) {
        m_err << "zav: " << QDir::toNativeSeparators(given) << ": arquivo não encontrado."
              << Qt::endl;
        return kRefused;
    }
    const QString kind = QFileInfo(path).fileName().right(3).toLower();
    if (kind != QLatin1String("cad") && kind != QLatin1String("dbt") &&
        kind != QLatin1String("rap") && kind != QLatin1String("rel")) {
        m_err << "zav: " << QDir::toNativeSeparators(given)
              << ": não é um arquivo de importação (Cad, Dbt; Rap e Rel são só transferidos)."
              << Qt::endl;
        return kRefused;
    }
    ImportOutcome result;
    const bool done = importChosenFile(store::mainDb(), m_dialogs, path, &result);
    if (done && (kind == QLatin1String("cad") || kind == QLatin1String("dbt")))
        m_out << result.added << " cliente(s) incluído(s), " << result.refused
              << " conta(s) recusada(s)." << Qt::endl;
    return outcome(done);
}

}  // namespace

std::optional<int> openForBatch(QTextStream& err) {
    resetState();
    const store::OpenOutcome opened = store::Abrir_Banco();
    int refused = kRefused;
    switch (opened.status) {
        case store::OpenOutcome::Status::Opened:
            state().params = opened.params;
            state().paramsInvalid = opened.paramsInvalid;
            store::Atualiza_Banco();
            return std::nullopt;
        case store::OpenOutcome::Status::Missing:
            err << QDir::toNativeSeparators(
                       store::programPath(QString::fromLatin1(store::kDatabaseFile)))
                << ": banco de dados não encontrado." << Qt::endl;
            break;
        case store::OpenOutcome::Status::Damaged:
            for (const store::DbError& e : opened.repairErrors)
                err << e.code << " - " << e.message << Qt::endl;
            break;
        case store::OpenOutcome::Status::Failed:
        case store::OpenOutcome::Status::LockFailed:
            err << opened.error.code << " - " << opened.error.message << Qt::endl;
            break;
        case store::OpenOutcome::Status::InUse:
            err << consoleText(store::folderInUseText()) << Qt::endl;
            refused = kExitInUse;
            break;
        case store::OpenOutcome::Status::Busy:
            err << consoleText(store::databaseBusyText()) << Qt::endl;
            refused = kExitInUse;
            break;
    }
    // Nothing more is done: the connection and the data folder are let go at once.
    store::closeMainDb();
    return refused;
}

bool isBatchRun(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return isSubcommand(subcommandOf(arguments));
}

std::optional<int> runBatch(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runBatch(arguments, out, err);
}

std::optional<int> runBatch(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!isSubcommand(subcommandOf(arguments)))
        return std::nullopt;
    BatchRun run(out, err);
    const int code = run.run(arguments);
    out.flush();
    err.flush();
    return code;
}

QString batchUsage() {
    return QStringLiteral(
        "Execuções em lote (sem janelas); remessa e retorno para a empresa do convênio\n"
        "dado:\n"
        "  zav [--data PASTA] remessa --convenio N --lote N [--substituir sim|nao]\n"
        "                             [--criar-pastas sim|nao]\n"
        "      gera o arquivo de remessa do lote e sua cópia na pasta de remessa do EDI.\n"
        "  zav [--data PASTA] retorno --convenio N [--arquivo F] [--criar-pastas sim|nao]\n"
        "      processa o arquivo F (um nome sozinho é procurado na pasta de retorno do EDI)\n"
        "      ou, sem --arquivo, todos os arquivos Cad, Dbt, Rap e Rel dessa pasta.\n"
        "  zav [--data PASTA] importar --arquivo F\n"
        "      importa os clientes do arquivo F (Cad ou Dbt); as contas recusadas ficam em\n"
        "      Cliente.log na pasta do programa.\n"
        "  As mensagens são impressas; as perguntas são respondidas pelas opções\n"
        "  (--substituir: substituir a remessa já gerada; --criar-pastas: criar uma pasta\n"
        "  que falta). A confirmação da remessa é o próprio comando. Pergunta sem resposta\n"
        "  é recusa. Recusas e erros vão para a saída de erros; resultados, para a saída\n"
        "  padrão.\n"
        "\n"
        "Códigos de saída:\n"
        "  0  feito; também --help, --version e o fim do programa com janelas (um retorno\n"
        "     já processado antes não é aplicado de novo, e conta como feito)\n"
        "  1  recusado ou falhou: uma verificação recusou, uma pergunta ficou sem resposta,\n"
        "     uma gravação, cópia ou movimentação de arquivo falhou (--create-database e\n"
        "     --create-demo também terminam com 1 quando falham)\n"
        "  2  uso errado da linha de comando (opção desconhecida, valor que falta ou errado)\n"
        "  3  nada a processar: retorno sem --arquivo e sem arquivo na pasta de retorno\n"
        "  4  pasta do programa ou banco de dados em uso por outra execução (tente de novo)");
}

ConsoleDialogs::Question ConsoleDialogs::classify(const Message& message) {
    if (message.title == QStringLiteral("Diretório não encontrado"))
        return Question::CreateFolder;
    if (message.text.contains(QStringLiteral("Deseja substitui-lo?")))
        return Question::Replace;
    if (message.title == QLatin1String("Remessa"))
        return Question::Confirm;
    return Question::Other;
}

bool ConsoleDialogs::isResult(const Message& message) {
    if (message.buttons != Buttons::Ok || message.icon == Icon::Critical)
        return false;
    // The refusals given with no icon end the process they name: "... cancelado.",
    // "Geração da remessa foi cancelada!".
    return !message.text.contains(QStringLiteral("cancelad"));
}

Answer ConsoleDialogs::show(const Message& message) {
    const QString text = consoleText(message.text);
    if (message.buttons == Buttons::Ok) {
        (isResult(message) ? m_out : m_err) << text << Qt::endl;
        return Answer::Ok;
    }
    const auto found = m_answers.constFind(int(classify(message)));
    if (message.buttons != Buttons::YesNo || found == m_answers.constEnd()) {
        m_unanswered = true;
        m_err << text << "\n(sem resposta nas opções: não)" << Qt::endl;
        return message.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    // A question and its answer are the run's account of itself, not its result.
    m_err << text << (*found ? "\n(sim)" : "\n(não)") << Qt::endl;
    return *found ? Answer::Yes : Answer::No;
}

std::optional<QString> ConsoleDialogs::input(const InputRequest& request) {
    m_unanswered = true;
    m_err << consoleText(request.prompt) << "\n(sem resposta nas opções)" << Qt::endl;
    return std::nullopt;
}

}  // namespace zav::bankfiles
