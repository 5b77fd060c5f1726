#include "store/KeyChange.h"

#include <QFileInfo>

#include <sqlite3.h>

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
    // Every file is opened before anything changes: a file the installation cannot open now
    // (damaged, busy) stops the change while all is as it was.
    const InstallationKeys keys = installationKeys();
    struct File {
        QString name;
        Database db;
    };
    std::vector<File> files;
    for (const char* name : {kDatabaseFile, kImportDatabaseFile}) {
        const QString path = programPath(QString::fromLatin1(name));
        if (!QFileInfo(path).isFile()) continue;
        DbError error;
        Database db = openInstallationDatabase(path, &error);
        if (!db.isOpen()) {
            if (name == kDatabaseFile || isBusyError(error)) return failed(error);
            continue;  // reported as skipped below
        }
        // Another program writing the file (a reserved lock) would make the key change fail
        // half way: it is found here, before anything changes.
        {
            Transaction probe(db);
            if (!probe.isActive()) return failed(db.lastError());
        }
        files.push_back({QString::fromLatin1(name), std::move(db)});
    }

    const DatabaseKey next = keys.pending ? *keys.pending : DatabaseKey::random();
    DbError error;
    if (injected(KeyChangeStep::Pending)) return failed(injectedError());
    if (!keys.pending && !writeInstallationKeys(keys.current, next, &error)) return failed(error);

    KeyChangeOutcome out;
    for (File& file : files) {
        if (!(file.db.key() == next)) {
            if (injected(KeyChangeStep::Rekey)) return failed(injectedError());
            if (!file.db.rekey(next)) return failed(file.db.lastError());
        }
        const QString path = file.db.path();
        file.db.close();
        Database proof = Database::open(path, next, &error);
        if (!proof.isOpen()) return failed(error);
        out.rekeyed << file.name;
    }
    const QString import = programPath(QString::fromLatin1(kImportDatabaseFile));
    if (QFileInfo(import).isFile() && !out.rekeyed.contains(QString::fromLatin1(kImportDatabaseFile)))
        out.skipped << QString::fromLatin1(kImportDatabaseFile);

    if (injected(KeyChangeStep::Commit)) return failed(injectedError());
    if (!writeInstallationKeys(next, std::nullopt, &error)) return failed(error);
    out.status = KeyChangeOutcome::Status::Changed;
    return out;
}

}  // namespace zav::store
