#include "store/Compact.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "store/EngineSettings.h"
#include "store/FileTransfer.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Store.h"

namespace zav::store {

namespace {

std::function<bool(CompactStep)>& failureHook() {
    static std::function<bool(CompactStep)> hook;
    return hook;
}

bool injected(CompactStep step) { return failureHook() && failureHook()(step); }

DbError injectedError() { return DbError{SQLITE_IOERR, QStringLiteral("falha provocada")}; }

bool isAccessError(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

CompactOutcome failed(const DbError& error) {
    CompactOutcome out;
    out.status = isAccessError(error.code) ? CompactOutcome::Status::AccessDenied
                                           : CompactOutcome::Status::Failed;
    out.error = error;
    return out;
}

DbError fileError(const QFile& file, const QString& what) {
    const bool denied = file.error() == QFileDevice::PermissionsError;
    return DbError{denied ? SQLITE_PERM : SQLITE_IOERR, what + QStringLiteral(": ") + file.errorString()};
}

// Everything whose loss the comparison must catch: tables, their row counts, the numbering of
// the auto-numbered keys and the schema version.
QString contentsSummary(Database& db) {
    QStringList summary;
    QStringList tables;
    {
        Statement st = db.prepare(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_autoindex%' "
            "ORDER BY type, name"));
        while (st.next()) {
            summary << st.text(0) + QLatin1Char('|') + st.text(1) + QLatin1Char('|') + st.text(2);
            if (st.text(0) == QLatin1String("table")) tables << st.text(1);
        }
        if (!st.ok()) return {};
    }
    for (const QString& table : tables) {
        // Names read from the file's own catalogue, quoted as identifiers.
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted));
        if (!count.next()) return {};
        summary << table + QLatin1Char('=') + QString::number(count.integer(0));
    }
    if (db.tableExists(QStringLiteral("sqlite_sequence"))) {
        Statement seq = db.prepare(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
        while (seq.next()) summary << seq.text(0) + QLatin1Char('#') + QString::number(seq.integer(1));
    }
    summary << QStringLiteral("version=%1").arg(db.userVersion());
    return summary.join(QLatin1Char('\n'));
}

// The compacted copy must open with the password, pass the integrity check and hold what the
// old file holds.
bool verifyCopy(const QString& copy, const DatabaseKey& key, const QString& expected,
                DbError* error) {
    Database db = Database::open(copy, key, error);
    if (!db.isOpen()) return false;
    Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    while (check.next()) {
        if (check.text(0) != QLatin1String("ok")) {
            *error = DbError{SQLITE_CORRUPT, check.text(0)};
            return false;
        }
    }
    if (!check.ok()) {
        *error = check.error();
        return false;
    }
    if (contentsSummary(db) != expected) {
        *error = DbError{SQLITE_CORRUPT, QStringLiteral("a cópia compactada difere do original")};
        return false;
    }
    return true;
}


// The files of a compaction, in the program's folder.
struct CompactFiles {
    QString database;   // ZAV.mdb
    QString copy;       // the old file kept until the swap has succeeded
    QString temporary;  // the compacted file until it takes the database's name
};

// Lock: the file must be free, and what an earlier compaction left goes.
std::optional<DbError> claimDatabase(const CompactFiles& files, const Database* running) {
    if (injected(CompactStep::Lock)) return DbError{SQLITE_BUSY, QStringLiteral("falha provocada")};
    if (running && running->isOpen()) return DbError{SQLITE_BUSY, QStringLiteral("database is in use")};
    // The data folder: this run keeps it, or takes it now and keeps it for the opening.
    const FolderClaim claim = claimProgramFolder();
    if (claim.status != FolderLock::Status::Held) {
        const bool held = claim.status == FolderLock::Status::Busy;
        return DbError{held ? SQLITE_BUSY : SQLITE_PERM,
                       held ? QStringLiteral("database is in use") : QStringLiteral("access denied")};
    }
    const QFileInfo file(files.database);
    if (!QFileInfo(file.absolutePath()).isWritable() || !file.isWritable())
        return DbError{SQLITE_PERM, QStringLiteral("access denied")};
    if (QFileInfo::exists(files.copy)) {
        QFile old(files.copy);
        if (!old.remove()) return fileError(old, QStringLiteral("zav_nc.mdb"));
    }
    if (QFileInfo::exists(files.temporary)) QFile::remove(files.temporary);
    return std::nullopt;
}

// Export, under an exclusive lock so that no one writes meanwhile; expected is what the copy
// must hold. The lock is taken again and held until the swap.
std::optional<DbError> exportCopy(Database& source, const QString& temporary, const DatabaseKey& key,
                                  QString* expected) {
    {
        Statement attach = source.prepare(QStringLiteral("ATTACH DATABASE ?1 AS compactado KEY ?2"));
        attach.bind(1, temporary);
        QByteArray keyText = key.engineText();
        attach.bind(2, keyText);  // the key's bytes, as sqlite3_key takes them
        keyText.fill('\0');
        if (!attach.exec()) return attach.error();
    }
    // The new file gets the current page size, whatever the old one had.
    if (!source.exec(QStringLiteral("PRAGMA compactado.cipher_page_size = %1").arg(kPageSize)))
        return source.lastError();
    if (!source.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return source.lastError();
    const int version = source.userVersion();
    *expected = contentsSummary(source);
    if (expected->isEmpty()) return source.lastError();
    if (injected(CompactStep::Export)) return injectedError();
    if (!source.exec(QStringLiteral("SELECT sqlcipher_export('compactado')")) ||
        !source.exec(QStringLiteral("PRAGMA compactado.user_version = %1").arg(version)) ||
        !source.exec(QStringLiteral("COMMIT")))
        return source.lastError();
    if (!source.exec(QStringLiteral("DETACH DATABASE compactado"))) return source.lastError();
    if (!source.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return source.lastError();
    return std::nullopt;
}

// Export, Verify, Backup and Swap on the open old file: the compacted copy written, proved, the
// old file kept as zav_nc.mdb, and one rename that replaces the old file by the complete new
// one. A failure leaves the old file under its name; the caller removes the copy.
std::optional<DbError> replaceByCompactedCopy(Database& source, const CompactFiles& files) {
    // The compacted file keeps the key the old one has.
    const DatabaseKey key = source.key();
    sqlite3_busy_timeout(source.handle(), 0);
    QString expected;
    if (std::optional<DbError> error = exportCopy(source, files.temporary, key, &expected)) return error;

    if (injected(CompactStep::Verify)) return injectedError();
    DbError error;
    if (!verifyCopy(files.temporary, key, expected, &error)) return error;

    if (injected(CompactStep::Backup)) return injectedError();
    // Whole or not at all, as every copy the program makes.
    FileError copyError;
    if (!copyFile(files.database, files.copy, &copyError))
        return DbError{copyError.number == EACCES ? SQLITE_PERM : SQLITE_IOERR,
                       QStringLiteral("zav_nc.mdb: ") + copyError.description};

    if (injected(CompactStep::Swap)) return injectedError();
    if (std::rename(QFile::encodeName(files.temporary).constData(), QFile::encodeName(files.database).constData()) != 0)
        return DbError{SQLITE_IOERR,
                       QStringLiteral("não foi possível substituir %1").arg(QString::fromLatin1(kDatabaseFile))};
    return std::nullopt;
}

}  // namespace

void setCompactFailureHook(std::function<bool(CompactStep)> hook) {
    failureHook() = std::move(hook);
}

QString compactTemporaryPath() { return programPath(QStringLiteral("zav_compactado.tmp")); }
QString compactCopyPath() { return programPath(QStringLiteral("zav_nc.mdb")); }

CompactOutcome compactDatabase(const Database* running) {
    const CompactFiles files{programPath(QString::fromLatin1(kDatabaseFile)), compactCopyPath(),
                             compactTemporaryPath()};
    if (!QFileInfo(files.database).isFile()) {
        CompactOutcome out;
        out.status = CompactOutcome::Status::NoDatabase;
        return out;
    }
    if (const std::optional<DbError> error = claimDatabase(files, running)) return failed(*error);

    // Repair: a damaged file is not compacted.
    if (injected(CompactStep::Repair)) return failed(injectedError());
    const QList<DbError> damage = Repara_Banco(files.database);
    if (!damage.isEmpty()) return failed(damage.first());

    DbError error;
    // Create mode: the file exists; ATTACH takes the flags over and creates the new file.
    Database source = openInstallationDatabase(files.database, &error, Database::Mode::Create);
    if (!source.isOpen()) return failed(error);
    if (const std::optional<DbError> abandoned = replaceByCompactedCopy(source, files)) {
        source.close();
        QFile::remove(files.temporary);
        return failed(*abandoned);
    }
    source.close();
    // The new file passed the full check before it took the old one's place.
    recordSoundCheck(files.database);

    if (injected(CompactStep::Cleanup)) return failed(injectedError());
    QFile old(files.copy);
    if (!old.remove()) return failed(fileError(old, QStringLiteral("zav_nc.mdb")));
    CompactOutcome out;
    out.status = CompactOutcome::Status::Compacted;
    return out;
}

}  // namespace zav::store
