#include "bankfiles/Batch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "bankfiles/Remessa.h"
#include "bankfiles/Retorno.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Store.h"

namespace zav::bankfiles {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const QString kRemessa = QStringLiteral("remessa");
const QString kRetorno = QStringLiteral("retorno");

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
    int outcome(bool done) const { return done && !m_dialogs.unanswered() ? kDone : kRefused; }

    QTextStream& m_out;
    QTextStream& m_err;
    ConsoleDialogs m_dialogs;
    QString m_callerFolder;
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
    if (!parser.isSet(agreement) || parser.value(agreement).trimmed().isEmpty())
        return usage(QStringLiteral("falta --convenio"));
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
        return kRefused;
    if (!chooseCompany(parser.value(agreement).trimmed()))
        return kRefused;
    return command == kRemessa ? remessa(parser, lot) : retorno(parser, file);
}

bool BatchRun::openDatabase() {
    resetState();
    const store::OpenOutcome opened = store::Abrir_Banco();
    switch (opened.status) {
        case store::OpenOutcome::Status::Opened:
            break;
        case store::OpenOutcome::Status::Missing:
            m_err << QDir::toNativeSeparators(
                         store::programPath(QString::fromLatin1(store::kDatabaseFile)))
                  << ": banco de dados não encontrado." << Qt::endl;
            return false;
        case store::OpenOutcome::Status::Damaged:
            for (const store::DbError& e : opened.repairErrors)
                m_err << e.code << " - " << e.message << Qt::endl;
            return false;
        case store::OpenOutcome::Status::Failed:
            m_err << opened.error.code << " - " << opened.error.message << Qt::endl;
            return false;
    }
    state().params = opened.params;
    state().paramsInvalid = opened.paramsInvalid;
    store::Atualiza_Banco();
    return true;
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
            processor.process(QString());  // "Não há arquivo selecionado."
            return outcome(true);
        }
    }
    bool allDone = true;
    for (const QString& path : paths) {
        const ReturnOutcome result = processor.process(path, 1);
        if (result.status != ReturnStatus::Processed && result.status != ReturnStatus::Moved) {
            allDone = false;
            if (result.status == ReturnStatus::NotHandled)
                m_err << "zav: " << QDir::toNativeSeparators(path)
                      << ": não é um arquivo de retorno (Cad, Dbt, Rap, Rel)." << Qt::endl;
        }
    }
    return outcome(allDone);
}

}  // namespace

bool isBatchRun(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString command = subcommandOf(arguments);
    return command == kRemessa || command == kRetorno;
}

std::optional<int> runBatch(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runBatch(arguments, out, err);
}

std::optional<int> runBatch(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = subcommandOf(arguments);
    if (command != kRemessa && command != kRetorno)
        return std::nullopt;
    BatchRun run(out, err);
    const int code = run.run(arguments);
    out.flush();
    err.flush();
    return code;
}

QString batchUsage() {
    return QStringLiteral(
        "Execuções em lote (sem janelas), para a empresa do convênio dado:\n"
        "  zav [--data PASTA] remessa --convenio N --lote N [--substituir sim|nao]\n"
        "                             [--criar-pastas sim|nao]\n"
        "      gera o arquivo de remessa do lote e sua cópia na pasta de remessa do EDI.\n"
        "  zav [--data PASTA] retorno --convenio N [--arquivo F] [--criar-pastas sim|nao]\n"
        "      processa o arquivo F (um nome sozinho é procurado na pasta de retorno do EDI)\n"
        "      ou, sem --arquivo, todos os arquivos Cad, Dbt, Rap e Rel dessa pasta.\n"
        "  As mensagens são impressas; as perguntas são respondidas pelas opções\n"
        "  (--substituir: substituir a remessa já gerada; --criar-pastas: criar uma pasta\n"
        "  que falta). A confirmação da remessa é o próprio comando. Pergunta sem resposta\n"
        "  é recusa.\n"
        "  Saída: 0 feito; 1 recusado ou falhou; 2 uso errado da linha de comando.");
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

Answer ConsoleDialogs::show(const Message& message) {
    const QString text = consoleText(message.text);
    if (message.buttons == Buttons::Ok) {
        if (message.icon == Icon::Critical) {
            m_err << text << Qt::endl;
        } else {
            m_out << text << Qt::endl;
        }
        return Answer::Ok;
    }
    const auto found = m_answers.constFind(int(classify(message)));
    if (message.buttons != Buttons::YesNo || found == m_answers.constEnd()) {
        m_unanswered = true;
        m_err << text << "\n(sem resposta nas opções: não)" << Qt::endl;
        return message.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    m_out << text << (*found ? "\n(sim)" : "\n(não)") << Qt::endl;
    return *found ? Answer::Yes : Answer::No;
}

std::optional<QString> ConsoleDialogs::input(const InputRequest& request) {
    m_unanswered = true;
    m_err << consoleText(request.prompt) << "\n(sem resposta nas opções)" << Qt::endl;
    return std::nullopt;
}

}  // namespace zav::bankfiles
