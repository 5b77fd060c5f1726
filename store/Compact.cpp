#include "store/Compact.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>

#include <cstdio>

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

}  // namespace

void setCompactFailureHook(std::function<bool(CompactStep)> hook) {
    failureHook() = std::move(hook);
}

QString compactTemporaryPath() { return programPath(QStringLiteral("zav_compactado.tmp")); }
QString compactCopyPath() { return programPath(QStringLiteral("zav_nc.mdb")); }

CompactOutcome compactDatabase(const Database* running) {
    const QString file = programPath(QString::fromLatin1(kDatabaseFile));
    const QString copy = compactCopyPath();
    const QString temporary = compactTemporaryPath();
    if (!QFileInfo(file).isFile()) {
        CompactOutcome out;
        out.status = CompactOutcome::Status::NoDatabase;
        return out;
    }

    // Lock: the file must be free.
    if (injected(CompactStep::Lock)) return failed(DbError{SQLITE_BUSY, QStringLiteral("falha provocada")});
    if (running && running->isOpen())
        return failed(DbError{SQLITE_BUSY, QStringLiteral("database is in use")});
    // The data folder: this run keeps it, or takes it now and keeps it for the opening.
    const FolderClaim claim = claimProgramFolder();
    if (claim.status != FolderLock::Status::Held) {
        const bool held = claim.status == FolderLock::Status::Busy;
        return failed(DbError{held ? SQLITE_BUSY : SQLITE_PERM,
                              held ? QStringLiteral("database is in use")
                                   : QStringLiteral("access denied")});
    }
    if (!QFileInfo(QFileInfo(file).absolutePath()).isWritable() || !QFileInfo(file).isWritable())
        return failed(DbError{SQLITE_PERM, QStringLiteral("access denied")});
    if (QFileInfo::exists(copy)) {
        QFile old(copy);
        if (!old.remove()) return failed(fileError(old, QStringLiteral("zav_nc.mdb")));
    }
    if (QFileInfo::exists(temporary)) QFile::remove(temporary);

    // Repair: a damaged file is not compacted.
    if (injected(CompactStep::Repair)) return failed(injectedError());
    const QList<DbError> damage = Repara_Banco(file);
    if (!damage.isEmpty()) return failed(damage.first());

    DbError error;
    // Create mode: the file exists; ATTACH takes the flags over and creates the new file.
    Database source = openInstallationDatabase(file, &error, Database::Mode::Create);
    if (!source.isOpen()) return failed(error);
    // The compacted file keeps the key the old one has.
    const DatabaseKey key = source.key();
    sqlite3_busy_timeout(source.handle(), 0);
    auto abandon = [&](const DbError& e) {
        source.close();
        QFile::remove(temporary);
        return failed(e);
    };

    // Export, under an exclusive lock so that no one writes meanwhile.
    {
        Statement attach = source.prepare(QStringLiteral("ATTACH DATABASE ?1 AS compactado KEY ?2"));
        attach.bind(1, temporary);
        QByteArray keyText = key.engineText();
        attach.bind(2, keyText);  // the key's bytes, as sqlite3_key takes them
        keyText.fill('\0');
        if (!attach.exec()) return abandon(attach.error());
    }
    // The new file gets the current page size, whatever the old one had.
    if (!source.exec(QStringLiteral("PRAGMA compactado.cipher_page_size = %1").arg(kPageSize)))
        return abandon(source.lastError());
    if (!source.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return abandon(source.lastError());
    const int version = source.userVersion();
    const QString expected = contentsSummary(source);
    if (expected.isEmpty()) return abandon(source.lastError());
    if (injected(CompactStep::Export)) return abandon(injectedError());
    if (!source.exec(QStringLiteral("SELECT sqlcipher_export('compactado')")) ||
        !source.exec(QStringLiteral("PRAGMA compactado.user_version = %1").arg(version)) ||
        !source.exec(QStringLiteral("COMMIT")))
        return abandon(source.lastError());
    if (!source.exec(QStringLiteral("DETACH DATABASE compactado"))) return abandon(source.lastError());
    // Held until the swap.
    if (!source.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return abandon(source.lastError());

    if (injected(CompactStep::Verify)) return abandon(injectedError());
    if (!verifyCopy(temporary, key, expected, &error)) return abandon(error);

    if (injected(CompactStep::Backup)) return abandon(injectedError());
    {
        // Whole or not at all, as every copy the program makes.
        FileError copyError;
        if (!copyFile(file, copy, &copyError))
            return abandon(DbError{copyError.number == EACCES ? SQLITE_PERM : SQLITE_IOERR,
                                   QStringLiteral("zav_nc.mdb: ") + copyError.description});
    }

    // Swap: one rename replaces the old file by the complete new one.
    if (injected(CompactStep::Swap)) return abandon(injectedError());
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0)
        return abandon(DbError{SQLITE_IOERR, QStringLiteral("não foi possível substituir %1")
                                                 .arg(QString::fromLatin1(kDatabaseFile))});
    source.close();
    // The new file passed the full check before it took the old one's place.
    recordSoundCheck(file);

    if (injected(CompactStep::Cleanup)) return failed(injectedError());
    {
        QFile old(copy);
        if (!old.remove()) return failed(fileError(old, QStringLiteral("zav_nc.mdb")));
    }
    CompactOutcome out;
    out.status = CompactOutcome::Status::Compacted;
    return out;
}

}  // namespace zav::store
