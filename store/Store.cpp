#include "store/Store.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

#include "store/Backup.h"
#include "store/CheckMark.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyCheck.h"
#include "store/Leftovers.h"
#include "store/ParameterTable.h"
#include "store/ServerRegister.h"

namespace zav::store {

namespace {

// The tables a delivered database holds; a file without them is no database of this program.
const char* const kDeliveredTables[] = {"ZAV_Empresa", "ZAV_Clientes", "ZAV_Remessas",
                                        "ZAV_Cod_Retorno"};

// An empty file opens as an empty database; here it is a lost one.
std::optional<DbError> notADatabase(const QFileInfo& info) {
    if (!info.isFile())
        return DbError{SQLITE_CANTOPEN, QStringLiteral("unable to open database file")};
    if (info.size() == 0)
        return DbError{SQLITE_NOTADB, QStringLiteral("file is encrypted or is not a database")};
    return std::nullopt;
}

// ---- The steps of the opening -----------------------------------------------------------------

// Why the opening stops, with what the outcome tells of it.
struct OpenStop {
    OpenOutcome::Status status = OpenOutcome::Status::Failed;
    DbError error;
    QList<DbError> repairErrors;
};

OpenStop damaged(const QList<DbError>& errors) { return OpenStop{OpenOutcome::Status::Damaged, {}, errors}; }
OpenStop busy(const DbError& error) { return OpenStop{OpenOutcome::Status::Busy, error, {}}; }
// A failure after the file opened: the engine's busy answer keeps its own status.
OpenStop failed(const DbError& error) { return isBusyError(error) ? busy(error) : OpenStop{OpenOutcome::Status::Failed, error, {}}; }

// The program's folder and its ZAV.mdb are there, and the data folder's lock is this run's.
std::optional<OpenStop> claimDatabase(const QString& file) {
    const QString folder = programFolder();
    if (!QFileInfo(folder).isDir())
        return OpenStop{OpenOutcome::Status::Failed,
                        DbError{SQLITE_CANTOPEN,
                                QStringLiteral("Caminho não encontrado: %1").arg(QDir::toNativeSeparators(folder))},
                        {}};
    if (!QFileInfo(file).isFile()) return OpenStop{OpenOutcome::Status::Missing, {}, {}};
    const FolderClaim claim = claimProgramFolder();
    if (claim.status == FolderLock::Status::Held) return std::nullopt;
    return OpenStop{claim.status == FolderLock::Status::Busy ? OpenOutcome::Status::InUse
                                                             : OpenOutcome::Status::LockFailed,
                    claim.error, {}};
}

// The delivered tables, looked for by name when no quick check is due.
std::optional<OpenStop> findDeliveredTables(Database& db) {
    QList<DbError> missing;
    for (const char* table : kDeliveredTables) {
        if (!db.tableExists(QString::fromLatin1(table))) {
            if (isBusyError(db.lastError())) return busy(db.lastError());
            missing.append(DbError{SQLITE_CORRUPT, QStringLiteral("no such table: %1").arg(QLatin1String(table))});
        }
    }
    if (!missing.isEmpty()) return damaged(missing);
    return std::nullopt;
}

// The file opened into db with the installation's key and looked at for damage where that is
// cheap: the open itself reads the first page and the catalogue with the key, then the quick
// check when one is due (quickChecked), or the delivered tables.
std::optional<OpenStop> openChecked(const QString& file, Database* db, bool* quickChecked) {
    if (const auto error = notADatabase(QFileInfo(file))) return damaged({*error});
    DbError error;
    *db = openInstallationDatabase(file, &error);
    if (!db->isOpen()) {
        if (isBusyError(error)) return busy(error);
        if (isWrongKeyError(file, error)) return OpenStop{OpenOutcome::Status::WrongKey, error, {}};
        return damaged({error});
    }
    if (!quickCheckDue(*db, QDate::currentDate())) return findDeliveredTables(*db);
    *quickChecked = true;
    const QList<DbError> errors = checkDatabase(*db, false);
    for (const DbError& e : errors) {
        if (isBusyError(e)) return busy(e);
    }
    if (!errors.isEmpty()) return damaged(errors);
    recordSoundCheck(file, db);
    return std::nullopt;
}

// The parameters' row, made with its folders when the register has none.
std::optional<OpenStop> readParameters(Database& main, Parameters* params) {
    if (!ensureParameterTable(main)) return failed(main.lastError());
    std::optional<Parameters> stored = loadParameters(main);
    if (!stored) {
        if (main.lastError().isError()) return failed(main.lastError());
        stored = defaultParameters();
        if (!saveParameters(main, *stored)) return failed(main.lastError());
        if (!createDefaultParameterFolders())
            return OpenStop{OpenOutcome::Status::Failed,
                            DbError{SQLITE_CANTOPEN, QStringLiteral("Não foi possível criar as pastas em %1")
                                                         .arg(QDir::toNativeSeparators(programFolder()))},
                            {}};
    }
    *params = *stored;
    return std::nullopt;
}

}  // namespace

// Runs one of the engine's checks ("integrity_check", "quick_check") and the presence of the
// delivered tables; each problem found is one error.
QList<DbError> checkDatabase(Database& db, bool full, bool delivered) {
    const char* pragma = full ? "integrity_check" : "quick_check";
    QList<DbError> errors;
    Statement check = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    while (check.next()) {
        const QString line = check.text(0);
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            errors.append(DbError{SQLITE_CORRUPT, line});
    }
    if (!check.ok()) {
        errors.append(check.error());
        return errors;
    }
    if (errors.isEmpty() && delivered) {
        for (const QString& table : missingDeliveredTables(db))
            errors.append(DbError{SQLITE_CORRUPT, QStringLiteral("no such table: %1").arg(table)});
    }
    return errors;
}

QStringList missingDeliveredTables(Database& db) {
    QStringList missing;
    for (const char* table : kDeliveredTables) {
        if (!db.tableExists(QString::fromLatin1(table))) missing << QString::fromLatin1(table);
    }
    return missing;
}

int parametersInvalid(const Parameters& params) {
    const bool valid = folderParameterExists(params.remessa) &&
                       folderParameterExists(params.retorno) &&
                       fileParameterExists(params.arquivo) &&
                       folderParameterExists(params.reimpressao);
    return valid ? 0 : 1;
}

QList<DbError> Repara_Banco(const QString& path) {
    if (const auto error = notADatabase(QFileInfo(path))) return {*error};
    DbError error;
    Database db = openInstallationDatabase(path, &error);
    if (!db.isOpen()) return {error};
    return checkDatabase(db, true);
}

bool quickCheckDue(Database& db, const QDate& today) {
    const FolderLock& lock = programFolderLock();
    if (!lock.isHeld() || !lock.previousEndedCleanly()) return true;
    // The file this folder checked: the same stamp (not a copy, not a restored backup) and the
    // same mark inside (not another database given that file's place).
    const FileStamp stamp = FileStamp::of(db.path());
    if (!stamp.isValid() || stamp != lock.checkedStamp()) return true;
    const QString mark = readCheckMark(db);
    if (mark.isEmpty() || mark != lock.checkedMark()) return true;
    const qint64 age = lock.checkedOn().daysTo(today);
    return !lock.checkedOn().isValid() || age < 0 || age >= kCheckPeriodDays;
}

void recordSoundCheck(const QString& path, Database* open) {
    FolderLock& lock = programFolderLock();
    if (!lock.isHeld() || QFileInfo(lock.folder()) != QFileInfo(QFileInfo(path).absolutePath()))
        return;
    Database own;
    if (!open) {
        DbError error;
        own = openInstallationDatabase(path, &error);
        if (!own.isOpen()) return;
        open = &own;
    }
    // A file that cannot take its mark is checked again next time.
    const std::optional<QString> mark = writeCheckMark(*open);
    own.close();
    if (mark) lock.recordCheck(*mark, path, QDate::currentDate());
}

QString damagedErrorText(const DbError& error) {
    return QStringLiteral("Banco de Dados avariado...\rNúmero do erro: ") + QString::number(error.code) +
           QStringLiteral(" ==> ") + error.message;
}

QString damagedDatabaseText() {
    return QStringLiteral("Subtitua o Banco de Dados atual,\rpor sua cópia de segurança...\r\r") +
           restoreAdviceText();
}

QString wrongKeyText() {
    return QStringLiteral(
        "A senha (chave) gravada em ZAV.ini não abre este Banco de Dados ( ZAV.Mdb ).\r"
        "O Banco de Dados não está avariado: ele foi gravado com outra senha.\r"
        "Uma cópia de segurança do ZAV.Mdb só abre com o ZAV.ini guardado junto com ela:\r"
        "restaure os dois arquivos juntos.");
}

bool isWrongKeyError(const QString& path, const DbError& error) {
    return (error.code & 0xff) == SQLITE_NOTADB && QFileInfo(path).size() > 0 && installationKeyIsWrong(path);
}

void closeRegister(Database& db) {
    db.close();
    releaseProgramFolder();
}

namespace {

// The register on the folder's server: the folder must be there for the parameters' files.
std::optional<OpenStop> openOnServer(const QString& connection, Database* db) {
    if (!QFileInfo(programFolder()).isDir())
        return OpenStop{OpenOutcome::Status::Failed,
                        DbError{SQLITE_CANTOPEN, QStringLiteral("Caminho não encontrado: %1")
                                                     .arg(QDir::toNativeSeparators(programFolder()))},
                        {}};
    ServerOpenOutcome opened;
    *db = openServerRegister(connection, &opened);
    if (db->isOpen()) return std::nullopt;
    return OpenStop{OpenOutcome::Status::ServerRefused,
                    DbError{opened.error.code, serverOpenText(opened), opened.error.state}, {}};
}

// The opening's end, the same on both engines: the parameters read, or where it stopped.
void finishOpening(Database& into, std::optional<OpenStop> stop, OpenOutcome& out) {
    if (!stop) stop = readParameters(into, &out.params);
    if (stop) {
        out.status = stop->status;
        out.error = stop->error;
        out.repairErrors = stop->repairErrors;
        return;
    }
    out.paramsLoaded = true;
    removeLeftoverFiles(out.params);
    out.paramsInvalid = parametersInvalid(out.params);
    out.status = OpenOutcome::Status::Opened;
}

}  // namespace

OpenOutcome Abrir_Banco(Database& into) {
    OpenOutcome out;
    if (const QString connection = serverConnection(); !connection.isEmpty()) {
        Database db;
        std::optional<OpenStop> stop = openOnServer(connection, &db);
        if (!stop) into = std::move(db);
        finishOpening(into, stop, out);
        return out;
    }
    const QString file = programPath(QString::fromLatin1(kDatabaseFile));
    std::optional<OpenStop> stop = claimDatabase(file);
    Database db;
    if (!stop) stop = openChecked(file, &db, &out.quickChecked);
    if (!stop) {
        into = std::move(db);
        // The engine holds what it needs; no other copy of the key stays in the program's memory.
        into.forgetKey();
    }
    finishOpening(into, stop, out);
    return out;
}

}  // namespace zav::store
