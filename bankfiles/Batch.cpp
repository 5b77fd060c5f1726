#include "bankfiles/Batch.h"

#include <QDir>
#include <QFileInfo>

#include "bankfiles/BankProfile.h"
#include "bankfiles/ClientImport.h"
#include "bankfiles/FileKind.h"
#include "bankfiles/InputFile.h"
#include "bankfiles/Remessa.h"
#include "bankfiles/Retorno.h"
#include "services/State.h"
#include "store/FolderLock.h"
#include "store/ServerAddress.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Store.h"
#include "store/Upgrade.h"

namespace zav::bankfiles {

namespace {

std::optional<bool> yesNo(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("sim") || v == QLatin1String("s"))
        return true;
    if (v == QLatin1String("nao") || v == QStringLiteral("não") || v == QLatin1String("n"))
        return false;
    return std::nullopt;
}

int outcome(bool done, const ConsoleDialogs& dialogs) {
    return done && !dialogs.unanswered() ? kExitDone : kExitRefused;
}

// Every Cad, Dbt, Rap and Rel file of the return folder, in name order (the folder's bank names
// its returns: BankProfile::returnFilePatterns).
QStringList returnFolderFiles(const RunContext& context) {
    const QDir folder(context.params.retorno);
    QStringList paths;
    const QStringList names = folder.entryList(profileOf(context).returnFilePatterns(), QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) paths << folder.absoluteFilePath(name);
    return paths;
}

// The file --arquivo names: a bare name is looked for in the return folder, as the window lists
// it, then in the caller's folder; any other path is taken from the caller's folder (the
// option's path). Empty, with the refusal printed, when it is no file.
QString givenReturnFile(const CommandOptions& options, const RunContext& context, QTextStream& err) {
    const QString given = options.value(kArquivo);
    QString path = options.path(kArquivo);
    if (!given.contains(QLatin1Char('/')) && !given.contains(QLatin1Char('\\'))) {
        const QString inReturns = ReturnProcessor::joinPath(context.params.retorno, given);
        if (QFileInfo(inReturns).exists() || QFileInfo(inReturns).isSymLink())
            path = inReturns;
    }
    if (const QString problem = inputFileProblem(path); !problem.isEmpty()) {
        err << QDir::toNativeSeparators(given) << ": " << problem << '.' << Qt::endl;
        return {};
    }
    return QFileInfo(path).absoluteFilePath();
}

// Processes each file; true when every one was done (processed, moved or known as applied) and
// moved where it goes.
bool processReturns(ReturnProcessor& processor, const QStringList& paths, QTextStream& err) {
    bool allDone = true;
    for (const QString& path : paths) {
        const ReturnOutcome result = processor.process(path, 1);
        const bool done = result.status == ReturnStatus::Processed ||
                          result.status == ReturnStatus::Moved ||
                          result.status == ReturnStatus::AlreadyApplied;
        // A processed file that could not be moved, or with records that changed nothing, was
        // reported: the run did not end well.
        if (!done || !result.error.isEmpty() || result.unapplied > 0) {
            allDone = false;
            if (result.status == ReturnStatus::NotHandled)
                err << QDir::toNativeSeparators(path)
                    << ": não é um arquivo de retorno (Cad, Dbt, Rap, Rel)." << Qt::endl;
        }
    }
    return allDone;
}

// Why the opening failed, on err; the status to end with.
int openRefusal(const store::OpenOutcome& opened, QTextStream& err) {
    switch (opened.status) {
        case store::OpenOutcome::Status::Opened:
            break;
        case store::OpenOutcome::Status::Missing:
            err << QDir::toNativeSeparators(
                       store::programPath(QString::fromLatin1(store::kDatabaseFile)))
                << ": banco de dados não encontrado." << Qt::endl;
            break;
        case store::OpenOutcome::Status::Damaged:
            for (const store::DbError& e : opened.repairErrors) err << consoleText(store::damagedErrorText(e)) << Qt::endl;
            err << consoleText(store::damagedDatabaseText()) << Qt::endl;
            break;
        case store::OpenOutcome::Status::WrongKey:
            err << consoleText(store::wrongKeyText()) << Qt::endl;
            break;
        case store::OpenOutcome::Status::Failed:
        case store::OpenOutcome::Status::LockFailed:
            err << opened.error.text() << Qt::endl;
            break;
        case store::OpenOutcome::Status::ServerRefused:
            err << opened.error.message << Qt::endl;
            return store::worthRetrying(opened.error) ? kExitInUse : kExitRefused;
        case store::OpenOutcome::Status::InUse:
            err << consoleText(store::folderInUseText()) << Qt::endl;
            return kExitInUse;
        case store::OpenOutcome::Status::Busy:
            err << consoleText(store::databaseBusyText()) << Qt::endl;
            return kExitInUse;
    }
    return kExitRefused;
}

}  // namespace

// The questions the options answer (--substituir, --criar-pastas); the command line itself is the
// user's confirmation. Nothing, or the usage problem.
std::optional<QString> takeAnswers(const CommandOptions& options, ConsoleDialogs& dialogs) {
    const struct {
        Option option;
        ConsoleDialogs::Question question;
    } answered[] = {{kSubstituir, ConsoleDialogs::Question::Replace},
                    {kCriarPastas, ConsoleDialogs::Question::CreateFolder}};
    for (const auto& a : answered) {
        if (!options.isSet(a.option))
            continue;
        const std::optional<bool> yes = yesNo(options.value(a.option));
        if (!yes)
            return a.option.flag() + QStringLiteral(" aceita sim ou nao");
        dialogs.setAnswer(a.question, *yes);
    }
    dialogs.setAnswer(ConsoleDialogs::Question::Confirm, true);
    return std::nullopt;
}

std::optional<qint32> lotNumber(const CommandOptions& options) { return options.number(kLote); }

QString lotProblem() { return kLote.flag() + QStringLiteral(" precisa de um número de lote"); }

int runRemessa(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    Q_UNUSED(out);
    if (const std::optional<QString> problem = takeAnswers(options, dialogs))
        return options.usageError(*problem);
    const std::optional<qint32> lot = lotNumber(options);
    BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err))
        return *refused;
    const QString agreement = options.value(kConvenio).trimmed();
    if (const std::optional<int> refused = reg.openCompany(agreement, dialogs, err))
        return *refused;
    if (!lot)
        return options.usageError(lotProblem());
    RunContext& context = reg.context();
    if (!store::queryValue(context.db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        dialogs.critical(
            QStringLiteral("Não há lote para gerar remessa.\r\n"
                           "Crie um lote e tente novamente...,"));
        return kExitRefused;
    }
    // The lot register lists only the current company's lots. All rows of a lot carry its
    // company, so the first one tells (a look into the lot index, not a walk of the lot).
    const QVariant lotCompany = store::queryValue(
        context.db, QStringLiteral("SELECT RM_Cod_Emp FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 LIMIT 1"),
        {*lot});
    if (lotCompany.isValid() && lotCompany.toLongLong() != context.company().code) {
        err << "o lote " << *lot << " não é da empresa do convênio "
            << context.company().convenio << "." << Qt::endl;
        return kExitRefused;
    }
    const bool generated = Gerar_Remessa(context, *lot, dialogs);
    if (!generated)
        err << "remessa não gerada." << Qt::endl;
    return outcome(generated, dialogs);
}

int runRetorno(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    if (const std::optional<QString> problem = takeAnswers(options, dialogs))
        return options.usageError(*problem);
    BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err))
        return *refused;
    const QString agreement = options.value(kConvenio).trimmed();
    if (const std::optional<int> refused = reg.openCompany(agreement, dialogs, err))
        return *refused;
    RunContext& context = reg.context();
    if (!store::queryValue(context.db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        dialogs.critical(QStringLiteral("Não há lote para processar retorno..."));
        return kExitRefused;
    }
    ReturnProcessor processor(context, dialogs);
    if (!processor.checkReturnFolder())
        return kExitRefused;

    QStringList paths;
    if (options.isSet(kArquivo)) {
        const QString path = givenReturnFile(options, context, err);
        if (path.isEmpty())
            return kExitRefused;
        paths << path;
    } else {
        paths = returnFolderFiles(context);
        if (paths.isEmpty()) {
            out << "zav: nada a processar: não há arquivo Cad, Dbt, Rap ou Rel em "
                << QDir::toNativeSeparators(QDir(context.params.retorno).absolutePath()) << "." << Qt::endl;
            return outcome(true, dialogs) == kExitDone ? kExitNothingToDo : kExitRefused;
        }
    }
    return outcome(processReturns(processor, paths, err), dialogs);
}

// The results reach the standard output through the dialog service, as the window shows them.
int runImportar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& /*out*/,
                QTextStream& err) {
    dialogs.setAnswer(ConsoleDialogs::Question::Confirm, true);
    BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err))
        return *refused;
    const QString given = options.value(kArquivo);
    const QString path = options.path(kArquivo);
    if (const QString problem = inputFileProblem(path); !problem.isEmpty()) {
        err << QDir::toNativeSeparators(given) << ": " << problem << '.' << Qt::endl;
        return kExitRefused;
    }
    if (fileKind(path) == FileKind::Other) {
        err << QDir::toNativeSeparators(given)
            << ": não é um arquivo de importação (Cad, Dbt; Rap e Rel são só transferidos)." << Qt::endl;
        return kExitRefused;
    }
    // The import's last message, printed with its others, accounts for every line of the file
    // (added, refused, already registered): nothing is added to it here.
    ImportOutcome result;
    const bool done = importChosenFile(reg.context(), dialogs, path, &result);
    if (result.status == ImportStatus::Busy)
        return kExitInUse;
    return outcome(done, dialogs);
}

BatchRegister::BatchRegister() = default;

BatchRegister::~BatchRegister() {
    m_context.reset();
    store::closeRegister(m_db);
}

std::optional<int> BatchRegister::open(QTextStream& err) {
    resetState();
    const store::OpenOutcome opened = store::Abrir_Banco(m_db);
    int refused = kExitRefused;
    if (opened.status != store::OpenOutcome::Status::Opened) {
        refused = openRefusal(opened, err);
    } else if (store::upgradeDatabase(m_db)) {
        // A run goes on only with the schema it knows: an upgrade that cannot run (another
        // program is writing the file) ends it before anything reads a column it lacks.
        m_context = std::make_unique<RunContext>(m_db, store::programFolder(), corveltaProfile());
        m_context->params = store::parameterPaths(opened.params);
        m_context->paramsInvalid = opened.paramsInvalid;
        useFolderProfile(*m_context);
        return std::nullopt;
    } else if (store::isBusyError(m_db.lastError())) {
        err << consoleText(store::databaseBusyText()) << Qt::endl;
        refused = kExitInUse;
    } else {
        err << m_db.lastError().text() << Qt::endl;
    }
    // Nothing more is done: the connection and the data folder are let go at once.
    store::closeRegister(m_db);
    return refused;
}

std::optional<int> BatchRegister::openCompany(const QString& agreement, Dialogs& dialogs,
                                              QTextStream& err) {
    store::Statement company = m_db.prepare(
        QStringLiteral("SELECT EM_Codigo, EM_Sigla, EM_Cod_Convenio, EM_Nome FROM ZAV_Empresa "
                       "WHERE EM_Cod_Convenio = ?1"));
    company.bindAll(agreement);
    if (!company.next()) {
        if (!company.ok())
            err << company.error().text() << Qt::endl;
        else
            dialogs.critical(QStringLiteral("Empresa não cadastrada..."));
        return kExitRefused;
    }
    m_context->selectCompany(
        Company{qint16(company.integer(0)), company.text(1), company.text(2), company.text(3)});
    return std::nullopt;
}

}  // namespace zav::bankfiles
