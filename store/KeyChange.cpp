#include "store/KeyChange.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <optional>
#include <vector>

#include "store/DiskSteps.h"
#include "store/Installation.h"

namespace zav::store {

namespace {

std::function<bool(KeyChangeStep)>& failureHook() {
    static std::function<bool(KeyChangeStep)> hook;
    return hook;
}

bool injected(KeyChangeStep step) { return failureHook() && failureHook()(step); }

DbError injectedError() { return DbError{SQLITE_IOERR, QStringLiteral("falha provocada")}; }

KeyChangeOutcome failed(const DbError& error) {
    KeyChangeOutcome out;
    out.status = isBusyError(error) ? KeyChangeOutcome::Status::Busy : KeyChangeOutcome::Status::Failed;
    out.error = error;
    return out;
}

// One database of the installation, open with the key it has now.
struct KeyedFile {
    QString name;
    Database db;
};

// Every file is opened before anything changes: a file the installation cannot open now
// (damaged, busy) stops the change while all is as it was. An Import.Mdb no key opens is left
// out (reported as skipped).
std::optional<DbError> openEveryFile(std::vector<KeyedFile>* files) {
    for (const char* name : {kDatabaseFile, kImportDatabaseFile}) {
        const QString path = programPath(QString::fromLatin1(name));
        if (!QFileInfo(path).isFile()) continue;
        DbError error;
        Database db = openInstallationDatabase(path, &error);
        if (!db.isOpen()) {
            if (name == kDatabaseFile || isBusyError(error)) return error;
            continue;
        }
        // Another program writing the file (a reserved lock) would make the key change fail
        // half way: it is found here, before anything changes.
        {
            Transaction probe(db);
            if (!probe.isActive()) return db.lastError();
        }
        files->push_back({QString::fromLatin1(name), std::move(db)});
    }
    return std::nullopt;
}

// Each file re-keyed in one transaction (one that has the key already is left as it is), closed
// and opened again with the new key; rekeyed names each one that did.
std::optional<DbError> rekeyEach(std::vector<KeyedFile>& files, const DatabaseKey& next, QStringList* rekeyed) {
    for (KeyedFile& file : files) {
        if (!(file.db.key() == next)) {
            if (injected(KeyChangeStep::Rekey)) return injectedError();
            diskStep();
            if (!file.db.rekey(next)) return file.db.lastError();
        }
        const QString path = file.db.path();
        file.db.close();
        DbError error;
        Database proof = Database::open(path, next, &error);
        if (!proof.isOpen()) return error;
        *rekeyed << file.name;
    }
    return std::nullopt;
}

}  // namespace

void setKeyChangeFailureHook(std::function<bool(KeyChangeStep)> hook) {
    failureHook() = std::move(hook);
}

KeyChangeOutcome changeInstallationKey() {
    const QString main = programPath(QString::fromLatin1(kDatabaseFile));
    if (!QFileInfo(main).isFile()) {
        KeyChangeOutcome out;
        out.status = KeyChangeOutcome::Status::Missing;
        return out;
    }
    const InstallationKeys keys = installationKeys();
    std::vector<KeyedFile> files;
    if (const std::optional<DbError> error = openEveryFile(&files)) return failed(*error);

    // A key of its own every time: a pending key in ZAV.ini may be another run's (a restore cut
    // short left a backup's key there), and adopting it would give the files a key made elsewhere.
    // The keys already there stay until every file is under the new one.
    const DatabaseKey next = DatabaseKey::random();
    DbError error;
    if (injected(KeyChangeStep::Pending)) return failed(injectedError());
    if (!writeInstallationKeys(keys.current, keys.pending + QList<DatabaseKey>{next}, &error)) return failed(error);

    KeyChangeOutcome out;
    if (const std::optional<DbError> failure = rekeyEach(files, next, &out.rekeyed)) return failed(*failure);
    const QString import = programPath(QString::fromLatin1(kImportDatabaseFile));
    if (QFileInfo(import).isFile() && !out.rekeyed.contains(QString::fromLatin1(kImportDatabaseFile)))
        out.skipped << QString::fromLatin1(kImportDatabaseFile);

    if (injected(KeyChangeStep::Commit)) return failed(injectedError());
    if (!writeInstallationKeys(next, {}, &error)) return failed(error);
    out.status = KeyChangeOutcome::Status::Changed;
    return out;
}

}  // namespace zav::store
