/*
 * Runs the installation's windowless commands: a new key, the full database check and the making
 * of a new installation. All three put a FolderScope on the stack and claim the data folder before
 * they touch a database, so the claim lasts until the command returns, whichever way it ends.
 * Results go to `out` and refusals to `err`; the number returned is the exit status, kExitInUse
 * for a busy folder or database and kExitRefused for other failures. The helpers that make
 * databases print nothing: they hand back the error, or nothing on success, and createInstallation
 * prints it.
 */
#include "app/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "services/ConsoleDialogs.h"
#include "bankfiles/BankCommand.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Demo.h"
#include "store/BankChoice.h"
#include "store/ReturnCodes.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace zav {

namespace {

// Keeps the data folder for the command, and lets it go however the command ends.
class FolderScope {
public:
    // Also runs after a refused claim, because the scope exists before claim() is called.
    ~FolderScope() { store::releaseProgramFolder(); }
    // Nothing when the folder is held; otherwise the exit status, the reason printed.
    std::optional<int> claim(QTextStream& err) {
        const store::FolderClaim claim = store::claimProgramFolder();
        // An empty result means go on; the callers return at once with any number they get.
        if (claim.status == store::FolderLock::Status::Held) return std::nullopt;
        if (claim.status == store::FolderLock::Status::Busy) {
            err << consoleText(store::folderInUseText()) << Qt::endl;
            return kExitInUse;
        }
        err << claim.error.text() << Qt::endl;
        return kExitRefused;
    }
};

// Gives the databases a new key through changeInstallationKey and turns its outcome into messages
// and an exit status. The three outcomes with a fixed message return inside the switch; Failed
// leaves it, because its message depends on the error.
int changeKey(QTextStream& out, QTextStream& err) {
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const store::KeyChangeOutcome outcome = store::changeInstallationKey();
    switch (outcome.status) {
        case store::KeyChangeOutcome::Status::Changed:
            out << "Senha do Banco de Dados trocada ( " << outcome.rekeyed.join(QStringLiteral(", "))
                << " ); a nova está em ZAV.ini." << Qt::endl;
            // A skipped database doesn't make the command fail: its name goes to `err`, and the
            // status is still kExitDone.
            for (const QString& name : outcome.skipped)
                err << name << ": não abre com a senha desta instalação; ficou como estava."
                    << Qt::endl;
            return kExitDone;
        case store::KeyChangeOutcome::Status::Missing:
            err << QDir::toNativeSeparators(
                       store::programPath(QString::fromLatin1(store::kDatabaseFile)))
                << ": banco de dados não encontrado." << Qt::endl;
            return kExitRefused;
        case store::KeyChangeOutcome::Status::Busy:
            err << consoleText(store::databaseBusyText()) << Qt::endl;
            return kExitInUse;
        case store::KeyChangeOutcome::Status::Failed:
            break;
    }
    // A wrong key gets a message of its own; any other failure prints the error's own text.
    if (store::isWrongKeyError(store::programPath(QString::fromLatin1(store::kDatabaseFile)), outcome.error)) {
        err << consoleText(store::wrongKeyText()) << '\n' << "A senha não foi trocada." << Qt::endl;
        return kExitRefused;
    }
    err << outcome.error.text() << '\n'
        << "A senha não foi trocada; o banco de dados abre como antes." << Qt::endl;
    return kExitRefused;
}

int check(QTextStream& out, QTextStream& err) {
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const QString file = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    // Tested first, so that a missing database is reported as missing and not as a failed check.
    if (!QFileInfo(file).isFile()) {
        err << QDir::toNativeSeparators(file) << ": banco de dados não encontrado." << Qt::endl;
        return kExitRefused;
    }
    // The list holds what the check found, and an empty one means a sound database. The good
    // result is recorded in that case alone.
    const QList<store::DbError> errors = store::Repara_Banco(file);
    if (errors.isEmpty()) {
        store::recordSoundCheck(file);
        out << "Banco de Dados ( ZAV.Mdb ) verificado: nenhum problema encontrado." << Qt::endl;
        return kExitDone;
    }
    // Busy and wrong key count as the cause when they are the sole error. With two errors in the
    // list, even if one is a busy error, both are printed below as damage and the status is
    // kExitRefused.
    if (errors.size() == 1 && store::isBusyError(errors.first())) {
        err << consoleText(store::databaseBusyText()) << Qt::endl;
        return kExitInUse;
    }
    if (errors.size() == 1 && store::isWrongKeyError(file, errors.first())) {
        err << consoleText(store::wrongKeyText()) << Qt::endl;
        return kExitRefused;
    }
    for (const store::DbError& e : errors) err << consoleText(store::damagedErrorText(e)) << Qt::endl;
    err << consoleText(store::damagedDatabaseText()) << Qt::endl;
    return kExitRefused;
}

// The refusal when the folder's database keeps another bank than `profile`'s.
std::optional<QString> otherBank(const QString& path, const bankfiles::BankProfile& profile) {
    store::DbError openError;
    store::Database db = store::openInstallationDatabase(path, &openError);
    // A database that doesn't open gives no bank to compare, so there is no refusal on that
    // ground.
    if (!db.isOpen()) return std::nullopt;
    const QString stored = store::storedBankCode(db);
    if (stored == profile.code) return std::nullopt;
    return QStringLiteral("zav: ") + QDir::toNativeSeparators(path) + QStringLiteral(" já existe, com o banco ") +
           stored + QStringLiteral("; use zav banco --codigo ") + profile.code + QStringLiteral(" para trocá-lo.");
}

std::optional<store::DbError> makeDemoFolder(const store::DatabaseKey& key, const bankfiles::BankProfile& profile) {
    const auto made = bankfiles::createDemoFolder(store::programFolder(), key, profile);
    // Any status other than Failed counts as success.
    if (made.status == bankfiles::DemoOutcome::Status::Failed) return made.error;
    return std::nullopt;
}

std::optional<store::DbError> makeDeliveredDatabase(const QString& path, const store::DatabaseKey& key,
                                                    const bankfiles::BankProfile& profile) {
    // Makes the database file, then stores the bank in it when the profile asks for that. On
    // failure after the file was created, the file is taken away again.
    store::DbError error;
    if (!store::createDeliveredDatabase(path, key, &error)) return error;
    if (!profile.codeStored) return std::nullopt;
    // A real bank's folder is stored with its profile at once; the first start upgrades the rest
    // as for any delivered database.
    store::Database db = store::openInstallationDatabase(path, &error);
    // The steps stop at the first that fails. If the opening failed, `error` was already filled by
    // it; if a later step failed, the reason is read from the connection, which must happen before
    // close().
    if (!db.isOpen() || !store::storeBankCode(db, profile.code) || !store::keepReturnCodes(db, profile)) {
        if (db.isOpen()) error = db.lastError();
        db.close();
        // createInstallation takes an existing file for a finished installation, so a half-made
        // one left here would be kept by the next run without its bank.
        QFile::remove(path);
        return error;
    }
    return std::nullopt;
}

// The installation's key, its database (the demo folder or the delivered one) and the client
// import's staging database, which comes with the installation too, under the same key.
std::optional<store::DbError> makeInstallation(bool demo, const QString& path, const bankfiles::BankProfile& profile) {
    store::DbError error;
    // The key comes first because both databases are made under it.
    const std::optional<store::DatabaseKey> key = store::ensureInstallationKey(&error);
    if (!key) return error;
    if (std::optional<store::DbError> failure =
            demo ? makeDemoFolder(*key, profile) : makeDeliveredDatabase(path, *key, profile))
        return failure;
    const QString import = store::programPath(QString::fromLatin1(store::kImportDatabaseFile));
    // An import database already in the folder is kept as it is. The main database exists by now,
    // so a failure here leaves it in place.
    if (!QFile::exists(import) && !store::createImportDatabase(import, *key, &error)) return error;
    return std::nullopt;
}

}  // namespace

int createInstallation(bool demo, QTextStream& out, QTextStream& err, const QString& bankCode) {
    // Comes before the folder is made, so a refused code leaves nothing behind. The dereference of
    // findProfile below relies on this acceptance.
    if (!bankfiles::acceptBankOption(bankCode, err)) return kExitRefused;
    const bankfiles::BankProfile& profile =
        bankCode.isEmpty() ? bankfiles::corveltaProfile() : *bankfiles::findProfile(bankCode);
    // The folder has to exist before it can be claimed.
    QDir().mkpath(store::programFolder());
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const QString path = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    // Looked up under the claim, so that two runs started together can't both find the file
    // missing and create it.
    if (QFile::exists(path)) {
        // The folder keeps its database; a --banco that names another bank than its own is not
        // quietly ignored.
        if (const std::optional<QString> problem = bankCode.isEmpty() ? std::nullopt : otherBank(path, profile)) {
            err << *problem << Qt::endl;
            return kExitRefused;
        }
    } else if (const std::optional<store::DbError> failure = makeInstallation(demo, path, profile)) {
        err << failure->text() << Qt::endl;
        return kExitRefused;
    }
    // Reached for a new database and for one that was kept; the output is the same path in both
    // cases.
    out << QDir::toNativeSeparators(path) << Qt::endl;
    return kExitDone;
}

int runTrocarSenha(const CommandOptions&, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    return changeKey(out, err);
}

int runVerificar(const CommandOptions&, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    return check(out, err);
}

}  // namespace zav
