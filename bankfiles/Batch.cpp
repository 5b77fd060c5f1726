#include "bankfiles/Batch.h"

#include "bankfiles/BankProfile.h"

#include <QDir>
#include <QFileInfo>

#include "bankfiles/ClientImport.h"
#include "bankfiles/Remessa.h"
#include "bankfiles/Retorno.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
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

// Opens the database and makes the company of the agreement the current one; nothing when it
// is, otherwise the status to end with.
std::optional<int> openCompany(const QString& agreement, ConsoleDialogs& dialogs, QTextStream& err) {
    if (const std::optional<int> refused = openForBatch(err))
        return refused;
    store::Statement company = store::mainDb().prepare(
        QStringLiteral("SELECT EM_Codigo, EM_Sigla, EM_Cod_Convenio FROM ZAV_Empresa "
                       "WHERE EM_Cod_Convenio = ?1"));
    company.bindAll(agreement);
    if (!company.next()) {
        if (!company.ok())
            err << company.error().code << " - " << company.error().message << Qt::endl;
        else
            dialogs.critical(QStringLiteral("Empresa não cadastrada..."));
        return kExitRefused;
    }
    state().companyCode = qint16(company.integer(0));
    state().companySigla = company.text(1);
    state().companyConvenio = company.text(2);
    return std::nullopt;
}

}  // namespace

// The questions the options answer (--substituir, --criar-pastas); the command line itself is the
// user's confirmation. Nothing, or the usage problem.
std::optional<QString> takeAnswers(const CommandOptions& options, ConsoleDialogs& dialogs) {
    const struct {
        const char* name;
        ConsoleDialogs::Question question;
    } answered[] = {{"substituir", ConsoleDialogs::Question::Replace},
                    {"criar-pastas", ConsoleDialogs::Question::CreateFolder}};
    for (const auto& a : answered) {
        const QString name = QString::fromLatin1(a.name);
        if (!options.isSet(name))
            continue;
        const std::optional<bool> yes = yesNo(options.value(name));
        if (!yes)
            return QStringLiteral("--") + name + QStringLiteral(" aceita sim ou nao");
        dialogs.setAnswer(a.question, *yes);
    }
    dialogs.setAnswer(ConsoleDialogs::Question::Confirm, true);
    return std::nullopt;
}

int runRemessa(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    Q_UNUSED(out);
    if (const std::optional<QString> problem = takeAnswers(options, dialogs))
        return options.usageError(*problem);
    bool ok = false;
    const qint32 lot = options.value(QStringLiteral("lote")).trimmed().toInt(&ok);
    if (const std::optional<int> refused = openCompany(options.value(QStringLiteral("convenio")).trimmed(), dialogs, err))
        return *refused;
    if (!options.isSet(QStringLiteral("lote")) || !ok || lot <= 0)
        return options.usageError(QStringLiteral("--lote precisa de um número de lote"));
    store::Database& db = store::mainDb();
    if (!store::queryValue(db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        dialogs.critical(
            QStringLiteral("Não há lote para gerar remessa.\r\n"
                           "Crie um lote e tente novamente...,"));
        return kExitRefused;
    }
    // The lot register lists only the current company's lots. All rows of a lot carry its
    // company, so the first one tells (a look into the lot index, not a walk of the lot).
    const QVariant lotCompany = store::queryValue(
        db, QStringLiteral("SELECT RM_Cod_Emp FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 LIMIT 1"),
        {lot});
    if (lotCompany.isValid() && lotCompany.toLongLong() != state().companyCode) {
        err << "zav: o lote " << lot << " não é da empresa do convênio "
            << state().companyConvenio << "." << Qt::endl;
        return kExitRefused;
    }
    const bool generated = Gerar_Remessa(db, lot, dialogs);
    if (!generated)
        err << "zav: remessa não gerada." << Qt::endl;
    return outcome(generated, dialogs);
}

int runRetorno(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    if (const std::optional<QString> problem = takeAnswers(options, dialogs))
        return options.usageError(*problem);
    if (const std::optional<int> refused = openCompany(options.value(QStringLiteral("convenio")).trimmed(), dialogs, err))
        return *refused;
    store::Database& db = store::mainDb();
    if (!store::queryValue(db, QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1")).isValid()) {
        dialogs.critical(QStringLiteral("Não há lote para processar retorno..."));
        return kExitRefused;
    }
    ReturnProcessor processor(db, dialogs);
    if (!processor.checkReturnFolder())
        return kExitRefused;

    QStringList paths;
    if (options.isSet(QStringLiteral("arquivo"))) {
        // A bare name is looked for in the return folder, as the window lists it, then in the
        // caller's folder; any other path is taken from the caller's folder.
        const QString given = options.value(QStringLiteral("arquivo"));
        const QString fromCaller = QDir(options.callerFolder).absoluteFilePath(given);
        QString path = fromCaller;
        if (!given.contains(QLatin1Char('/')) && !given.contains(QLatin1Char('\\'))) {
            const QString inReturns = ReturnProcessor::joinPath(state().params.retorno, given);
            if (QFileInfo(inReturns).isFile())
                path = inReturns;
        }
        if (!QFileInfo(path).isFile()) {
            err << "zav: " << QDir::toNativeSeparators(given) << ": arquivo não encontrado." << Qt::endl;
            return kExitRefused;
        }
        paths << QFileInfo(path).absoluteFilePath();
    } else {
        const QDir folder(state().params.retorno);
        const QStringList names =
            folder.entryList(folderProfile(store::mainDb()).returnFilePatterns(),
                             QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) paths << folder.absoluteFilePath(name);
        if (paths.isEmpty()) {
            out << "zav: nada a processar: não há arquivo Cad, Dbt, Rap ou Rel em "
                << QDir::toNativeSeparators(folder.absolutePath()) << "." << Qt::endl;
            return outcome(true, dialogs) == kExitDone ? kExitNothingToDo : kExitRefused;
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
                err << "zav: " << QDir::toNativeSeparators(path)
                    << ": não é um arquivo de retorno (Cad, Dbt, Rap, Rel)." << Qt::endl;
        }
    }
    return outcome(allDone, dialogs);
}

// The results reach the standard output through the dialog service, as the window shows them.
int runImportar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& /*out*/,
                QTextStream& err) {
    dialogs.setAnswer(ConsoleDialogs::Question::Confirm, true);
    if (const std::optional<int> refused = openForBatch(err))
        return *refused;
    const QString given = options.value(QStringLiteral("arquivo"));
    const QString path = QDir(options.callerFolder).absoluteFilePath(given);
    if (!QFileInfo(path).isFile()) {
        err << "zav: " << QDir::toNativeSeparators(given) << ": arquivo não encontrado." << Qt::endl;
        return kExitRefused;
    }
    const QString kind = QFileInfo(path).fileName().right(3).toLower();
    if (kind != QLatin1String("cad") && kind != QLatin1String("dbt") &&
        kind != QLatin1String("rap") && kind != QLatin1String("rel")) {
        err << "zav: " << QDir::toNativeSeparators(given)
            << ": não é um arquivo de importação (Cad, Dbt; Rap e Rel são só transferidos)." << Qt::endl;
        return kExitRefused;
    }
    // The import's last message, printed with its others, accounts for every line of the file
    // (added, refused, already registered): nothing is added to it here.
    ImportOutcome result;
    const bool done = importChosenFile(store::mainDb(), dialogs, path, &result);
    if (result.status == ImportStatus::Busy)
        return kExitInUse;
    return outcome(done, dialogs);
}

std::optional<int> openForBatch(QTextStream& err) {
    resetState();
    const store::OpenOutcome opened = store::Abrir_Banco();
    int refused = kExitRefused;
    switch (opened.status) {
        case store::OpenOutcome::Status::Opened:
            state().params = opened.params;
            state().paramsInvalid = opened.paramsInvalid;
            // A run goes on only with the schema it knows: an upgrade that cannot run (another
            // program is writing the file) ends it before anything reads a column it lacks.
            if (store::upgradeDatabase(store::mainDb())) {
                useFolderProfile(store::mainDb());
                return std::nullopt;
            }
            if (store::isBusyError(store::mainDb().lastError())) {
                err << consoleText(store::databaseBusyText()) << Qt::endl;
                refused = kExitInUse;
            } else {
                err << store::mainDb().lastError().code << " - " << store::mainDb().lastError().message << Qt::endl;
            }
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

}  // namespace zav::bankfiles
