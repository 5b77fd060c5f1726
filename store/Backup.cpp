#include "store/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "store/BackupFolder.h"
#include "store/BackupTarget.h"
#include "store/DiskSteps.h"
#include "store/ErrorText.h"
#include "store/EngineSettings.h"
#include "store/FileTransfer.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/ServerRegister.h"
#include "store/Store.h"

namespace zav::store {

namespace {

const QString kMain = QString::fromLatin1(kDatabaseFile);
const QString kImport = QString::fromLatin1(kImportDatabaseFile);
const QString kSettings = QString::fromLatin1(kSettingsFile);
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::function<void()>& readHook() {
    static std::function<void()> hook;
    return hook;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

// A folder the user named: a relative name is taken from the program's folder, the folder the
// windows have always worked in (a command line's folder comes absolute).
QString backupFolderPath(const QString& folder) {
    return QDir(QDir(programFolder()).filePath(folder)).absolutePath();
}

DbError fromFileError(const FileError& e) {
    return DbError{e.number == EACCES || e.number == EPERM ? SQLITE_PERM : SQLITE_IOERR,
                   e.description};
}

// The data folder's lock not taken: the outcome says another run holds it (InUse) or why it
// could not be taken (Failed); false when it is held.
template <class Outcome>
bool refusedClaim(const FolderClaim& claim, Outcome* out) {
    if (claim.status == FolderLock::Status::Held) return false;
    out->status = claim.status == FolderLock::Status::Busy ? Outcome::Status::InUse : Outcome::Status::Failed;
    out->error = claim.error;
    return true;
}

// Holds the program folder's lock for a routine; a lock the run held before stays held, and so
// does one the run's register (running, when there is one) needs while it is open.
class LockScope {
public:
    explicit LockScope(const Database* running) : m_running(running) {}
    FolderClaim claim() {
        m_heldBefore = programFolderLock().isHeld() && programFolderLock().folder() == programFolder();
        return claimProgramFolder();
    }
    ~LockScope() {
        if (!m_heldBefore && !(m_running && m_running->isOpen())) releaseProgramFolder();
    }

private:
    const Database* m_running;
    bool m_heldBefore = true;
};

// The engine's online backup of an open database into a new file under the same key and page
// size, read in one step (one read transaction: a consistent copy).
bool backupInto(Database& source, const QString& file, DbError* error) {
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &target,
                             SQLITE_OPEN_READWRITE | connectionFlags(), nullptr);
    auto fail = [&](int code) {
        *error = DbError{code, target ? QString::fromUtf8(sqlite3_errmsg(target))
                                      : QString::fromUtf8(sqlite3_errstr(code))};
        sqlite3_close(target);
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    QByteArray text = source.key().engineText();
    rc = sqlite3_key(target, text.constData(), int(text.size()));
    std::memset(text.data(), 0, size_t(text.size()));
    if (rc != SQLITE_OK) return fail(rc);
    if (!setPageSize(target, pageSizeOf(source.handle()))) return fail(sqlite3_errcode(target));
    // The file is new and only takes its name once whole and synced: no journal is needed.
    sqlite3_exec(target, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(target, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.handle(), "main");
    if (!backup) return fail(sqlite3_errcode(target));
    rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return fail(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    if (finished != SQLITE_OK) return fail(finished);
    rc = sqlite3_close(target);
    if (rc != SQLITE_OK) {
        *error = DbError{rc, QString::fromUtf8(sqlite3_errstr(rc))};
        return false;
    }
    return true;
}

BackupOutcome backupFailed(BackupOutcome out, const DbError& error) {
    out.status = isBusyError(error) ? BackupOutcome::Status::Busy : BackupOutcome::Status::Failed;
    out.error = error;
    return out;
}

// The checks a restore asks of one file of the backup.
enum class Proof { Sound, Unreadable, Damaged, Foreign, Busy };
Proof prove(const QString& file, const InstallationKeys& keys, bool main, RestoreOutcome* out) {
    const QFileInfo info(file);
    if (info.size() == 0) {
        out->errors = {DbError{SQLITE_NOTADB, QStringLiteral("file is encrypted or is not a database")}};
        return Proof::Unreadable;
    }
    DbError error;
    Database db = openWithKeys(file, keys, &error);
    if (!db.isOpen()) {
        out->errors = {error};
        if (isBusyError(error)) return Proof::Busy;
        return (error.code & 0xff) == SQLITE_NOTADB ? Proof::Unreadable : Proof::Damaged;
    }
    const QList<DbError> errors = checkDatabase(db, /*full=*/true, /*delivered=*/false);
    if (!errors.isEmpty()) {
        out->errors = errors;
        for (const DbError& e : errors)
            if (isBusyError(e)) return Proof::Busy;
        return Proof::Damaged;
    }
    if (main && !missingDeliveredTables(db).isEmpty()) return Proof::Foreign;
    if (!main && !db.tableExists(QStringLiteral("ZAV_Clientes"))) return Proof::Foreign;
    return Proof::Sound;
}

// A file kept aside: a second name for the same file where the system allows it (nothing is
// copied, and the rename that puts the backup in place leaves it as it was), else a copy.
bool keepAside(const QString& file, const QString& aside, FileError* error) {
    diskStep();
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0)
        return true;
    return copyFile(file, aside, error, FileAccess::OwnerOnly);
}

// ---- The steps of a backup ------------------------------------------------------------------

// Why the folder cannot take a backup, before anything is read.
std::optional<BackupOutcome::Status> refuseBackupTarget(const QString& folder, ExistingBackup existing) {
    if (!QFileInfo(programPath(kMain)).isFile()) return BackupOutcome::Status::Missing;
    if (sameFolder(folder, programFolder())) return BackupOutcome::Status::SameFolder;
    if (QFileInfo::exists(folder + QLatin1Char('/') + kMain) && existing == ExistingBackup::Refuse)
        return BackupOutcome::Status::TargetHoldsDatabase;
    return std::nullopt;
}

// The installation's ZAV.ini (none: an empty one) under its temporary name in the backup folder,
// synced.
std::optional<DbError> copyKeyFile(PendingFile& settings) {
    FileError fileError;
    settings.setFinalPermissions(kOwnerOnly);
    QFile source(installationSettingsPath());
    if (!settings.open(&fileError)) return fromFileError(fileError);
    if (source.exists()) {
        if (!source.open(QIODevice::ReadOnly))
            return DbError{SQLITE_CANTOPEN, source.errorString() + QStringLiteral(": ") + shown(source.fileName())};
        if (!settings.write(source.readAll(), &fileError)) return fromFileError(fileError);
    }
    if (!settings.sync(&fileError)) return fromFileError(fileError);
    return std::nullopt;
}

// One database of the backup, under its temporary name until the whole backup is proved.
struct BackupCopy {
    QString name;
    std::unique_ptr<PendingFile> file;
};

// The online backup of each database of the installation into the folder. An Import.Mdb no key
// of the installation opens is skipped (and named in skipped); ZAV.mdb never is.
std::optional<DbError> copyDatabases(const QString& folder, std::vector<BackupCopy>* copies,
                                     QStringList* skipped) {
    for (const QString& name : {kMain, kImport}) {
        const QString path = programPath(name);
        if (!QFileInfo(path).isFile()) continue;
        DbError error;
        Database source = openInstallationDatabase(path, &error);
        if (!source.isOpen()) {
            if (name == kMain || isBusyError(error)) return error;
            *skipped << name;
            continue;
        }
        auto pending = std::make_unique<PendingFile>(folder + QLatin1Char('/') + name);
        pending->setFinalPermissions(kOwnerOnly);
        FileError fileError;
        if (!pending->open(&fileError)) return fromFileError(fileError);
        if (!backupInto(source, pending->temporaryPath(), &error)) return error;
        copies->push_back({name, std::move(pending)});
    }
    return std::nullopt;
}

// Each copy opens with the copied key file and passes the quick check before any takes its
// name.
std::optional<DbError> proveCopies(std::vector<BackupCopy>& copies, const InstallationKeys& keys) {
    for (BackupCopy& copy : copies) {
        FileError fileError;
        if (!copy.file->sync(&fileError)) return fromFileError(fileError);
        DbError error;
        Database proof = openWithKeys(copy.file->temporaryPath(), keys, &error);
        if (!proof.isOpen()) return error;
        const QList<DbError> errors = checkDatabase(proof, /*full=*/false, copy.name == kMain);
        if (!errors.isEmpty()) return errors.first();
    }
    return std::nullopt;
}

// The proved copies take their names in the staging folder, then the key file, and the whole
// set takes the destination's place; files names each file it holds.
std::optional<DbError> commitBackup(std::vector<BackupCopy>& copies, PendingFile& settings,
                                    BackupStaging& staging, QStringList* files) {
    FileError fileError;
    QStringList names;
    for (BackupCopy& copy : copies) {
        if (!copy.file->commit(&fileError)) return fromFileError(fileError);
        names << copy.name;
    }
    if (!settings.commit(&fileError)) return fromFileError(fileError);
    names << kSettings;
    if (const std::optional<DbError> error = staging.publish()) return error;
    if (staging.taken()) return std::nullopt;
    *files = names;
    return std::nullopt;
}

// The destination as the work sees it: an existing folder by its real path (a link to a folder
// names the folder, never the link, as the one replaced).
QString realFolder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? folder : real;
}

// The installation's folder parameters, read through a connection of its own.
std::optional<Parameters> storedParameters() {
    DbError error;
    Database db = openInstallationDatabase(programPath(kMain), &error);
    if (!db.isOpen()) return std::nullopt;
    return loadParameters(db);
}

// ---- The steps of a restore -----------------------------------------------------------------

// The files of a backup folder.
struct BackupFiles {
    QString folder;
    QString main;
    QString import;
    QString settings;
    bool hasImport = false;
};

BackupFiles backupFilesIn(const QString& folder) {
    BackupFiles files;
    files.folder = folder;
    files.main = folder + QLatin1Char('/') + kMain;
    files.import = folder + QLatin1Char('/') + kImport;
    files.settings = folder + QLatin1Char('/') + kSettings;
    files.hasImport = QFileInfo(files.import).isFile();
    return files;
}

// Why the folder is no backup to restore, before any file of it is opened.
// A file of the folder that is one of the installation's own under another name (a link).
bool isInstalledFile(const QString& file) {
    struct stat a {};
    if (::stat(QFile::encodeName(file).constData(), &a) != 0) return false;
    for (const QString& name : {kMain, kImport, kSettings}) {
        struct stat b {};
        if (::stat(QFile::encodeName(programPath(name)).constData(), &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino)
            return true;
    }
    return false;
}

std::optional<RestoreOutcome::Status> refuseBackup(const BackupFiles& backup, RestoreOutcome* out) {
    if (sameFolder(backup.folder, programFolder())) return RestoreOutcome::Status::SameFolder;
    for (const QString& file : {backup.main, backup.import, backup.settings})
        if (isInstalledFile(file)) return RestoreOutcome::Status::SameFolder;
    out->file = kMain;
    if (!QFileInfo(backup.main).isFile()) return RestoreOutcome::Status::NoBackup;
    if (!QFileInfo(backup.settings).isFile()) return RestoreOutcome::Status::NoKeyFile;
    // A journal beside a backup's database (an interrupted writer's, or another file's) would be
    // rolled into it by its first opening: the backup is refused before, and left as it is.
    for (const QString& name : {kMain, kImport}) {
        for (const char* suffix : {"-journal", "-wal"}) {
            if (!QFileInfo::exists(backup.folder + QLatin1Char('/') + name + QLatin1String(suffix))) continue;
            out->file = name + QLatin1String(suffix);
            out->errors = {DbError{SQLITE_CORRUPT, QStringLiteral("diário de uma gravação interrompida")}};
            return RestoreOutcome::Status::Damaged;
        }
    }
    return std::nullopt;
}

// Each database of the backup proved in turn; out's file and errors tell of the one refused.
std::optional<RestoreOutcome::Status> proveBackup(const BackupFiles& backup, const InstallationKeys& keys,
                                                  RestoreOutcome* out) {
    for (const QString& name : {kMain, kImport}) {
        if (name == kImport && !backup.hasImport) continue;
        out->file = name;
        switch (prove(backup.folder + QLatin1Char('/') + name, keys, name == kMain, out)) {
            case Proof::Sound:
                continue;
            case Proof::Unreadable:
                return RestoreOutcome::Status::Unreadable;
            case Proof::Damaged:
                return RestoreOutcome::Status::Damaged;
            case Proof::Foreign:
                return RestoreOutcome::Status::Foreign;
            case Proof::Busy:
                return RestoreOutcome::Status::Busy;
        }
    }
    return std::nullopt;
}

// A new folder for the files a restore replaces, "Anterior-yyyy-MM-dd-HHmmss" ("-2", "-3" after
// it when a restore of the same second made one: the files an earlier restore kept are never
// written over); empty when none could be made.
QString newAsideFolder(const QDateTime& now) {
    const QString base = programPath(QString::fromLatin1(kKeptAsidePrefix) + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    QString aside = base;
    diskStep();
    for (int n = 2; n < 1000; ++n) {
        if (::mkdir(QFile::encodeName(aside).constData(), S_IRWXU) == 0) return aside;
        if (errno != EEXIST) return {};
        aside = base + QLatin1Char('-') + QString::number(n);
    }
    return {};
}

// The current files, kept aside as a backup of their own; keptAside names its folder once they
// all are (none: nothing to keep).
std::optional<DbError> keepCurrentAside(const QDateTime& now, QString* keptAside) {
    QStringList current;
    for (const QString& name : {kMain, kImport, kSettings})
        if (QFileInfo(programPath(name)).isFile()) current << name;
    if (current.isEmpty()) return std::nullopt;
    const QString aside = newAsideFolder(now);
    if (aside.isEmpty())
        return DbError{SQLITE_CANTOPEN, QStringLiteral("não foi possível criar a pasta: ") +
                                            shown(programPath(QString::fromLatin1(kKeptAsidePrefix)))};
    for (const QString& name : current) {
        FileError fileError;
        if (!keepAside(programPath(name), aside + QLatin1Char('/') + name, &fileError))
            return fromFileError(fileError);
    }
    *keptAside = aside;
    return std::nullopt;
}

// A journal the current files left (a run that did not end) belongs to them, not to the
// backup: it goes aside with them, or the engine would apply it to the restored file.
std::optional<DbError> moveJournalsAside(const QString& keptAside) {
    for (const QString& name : {kMain, kImport}) {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString journal = programPath(name + QLatin1String(suffix));
            if (!QFileInfo::exists(journal)) continue;
            if (keptAside.isEmpty()) return DbError{SQLITE_CANTOPEN, shown(journal)};
            FileError fileError;
            diskStep();
            if (!moveFile(journal, keptAside + QLatin1Char('/') + name + QLatin1String(suffix), &fileError))
                return fromFileError(fileError);
        }
    }
    return std::nullopt;
}

// One file of the backup put in the installation's place through the file routine.
bool copyStep(const QString& from, const QString& to, FileError* error, FileAccess access = FileAccess::Usual) {
    diskStep();
    return copyFile(from, to, error, access);
}

// The backup's key beside the current one first: whichever files are in place, one of the keys
// of ZAV.ini opens them. Then the databases, the key file, and a first opening of the result.
std::optional<DbError> putBackupInPlace(const BackupFiles& backup, const InstallationKeys& keys) {
    // Every key the files may be under stays: an earlier restore or key change cut short may
    // have left files under a key of its own, pending still.
    const InstallationKeys installed = installationKeys();
    QList<DatabaseKey> pending = installed.pending;
    if (keys.current) pending << *keys.current;
    pending << keys.pending;
    DbError error;
    if (pending != installed.pending && !writeInstallationKeys(installed.current, pending, &error)) return error;
    FileError fileError;
    if (!copyStep(backup.main, programPath(kMain), &fileError)) return fromFileError(fileError);
    if (backup.hasImport) {
        if (!copyStep(backup.import, programPath(kImport), &fileError)) return fromFileError(fileError);
    } else if (QFileInfo(programPath(kImport)).isFile()) {
        // The current one would not open with the backup's key; it is kept aside.
        diskStep();
        QFile::remove(programPath(kImport));
    }
    // The key file brings the backup's keys, never another place for this folder's register: a
    // backup's ZAV.ini that names a server (another installation's, or a planted one) would turn
    // every later run of this folder to it.
    const QString connection = serverConnection();
    if (!copyStep(backup.settings, programPath(kSettings), &fileError, FileAccess::OwnerOnly))
        return fromFileError(fileError);
    if (serverConnection() != connection && !saveServerConnection(connection, &error)) return error;
    Database proof = openInstallationDatabase(programPath(kMain), &error);
    if (!proof.isOpen()) return error;
    return std::nullopt;
}

}  // namespace

void setBackupReadHook(std::function<void()> hook) { readHook() = std::move(hook); }

QString suggestedBackupFolder(const QDateTime& now) {
    return QDir::homePath() + QStringLiteral("/Copias-ZAV/ZAV-") +
           now.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
}

BackupOutcome makeBackup(const QString& folder, bool replace, const Database* running) {
    return makeBackup(folder, replace ? ExistingBackup::Replace : ExistingBackup::Refuse, running);
}

BackupOutcome makeBackup(const QString& folder, ExistingBackup existing, const Database* running) {
    BackupOutcome out;
    out.folder = backupFolderPath(folder);
    if (const std::optional<BackupOutcome::Status> refused = refuseBackupTarget(out.folder, existing)) {
        out.status = *refused;
        return out;
    }
    LockScope scope(running);
    const FolderClaim claim = scope.claim();
    if (refusedClaim(claim, &out)) return out;
    if (isProgramWorkFolder(out.folder, storedParameters())) {
        out.status = BackupOutcome::Status::WorkFolder;
        return out;
    }
    BackupStaging staging(realFolder(out.folder), existing);
    if (const std::optional<DbError> error = staging.open()) return backupFailed(out, *error);

    // The key file first: the copies are proved with what it holds.
    PendingFile settings(staging.path() + QLatin1Char('/') + kSettings);
    if (const std::optional<DbError> error = copyKeyFile(settings)) return backupFailed(out, *error);
    const InstallationKeys keys = keysInSettings(settings.temporaryPath());
    std::vector<BackupCopy> copies;
    std::optional<DbError> error = copyDatabases(staging.path(), &copies, &out.skipped);
    if (!error && readHook()) readHook()();
    if (!error) error = proveCopies(copies, keys);
    if (!error) error = commitBackup(copies, settings, staging, &out.files);
    if (error) return backupFailed(out, *error);
    out.status = staging.taken() ? BackupOutcome::Status::TargetHoldsDatabase : BackupOutcome::Status::Done;
    out.folder += staging.nameSuffix();
    return out;
}

RestoreOutcome restoreBackup(const QString& folder, const QDateTime& now, Database* running) {
    RestoreOutcome out;
    out.folder = backupFolderPath(folder);
    const BackupFiles backup = backupFilesIn(out.folder);
    if (const std::optional<RestoreOutcome::Status> refused = refuseBackup(backup, &out)) {
        out.status = *refused;
        return out;
    }
    // The proof, before anything changes.
    const InstallationKeys keys = keysInSettings(backup.settings);
    if (const std::optional<RestoreOutcome::Status> refused = proveBackup(backup, keys, &out)) {
        out.status = *refused;
        return out;
    }
    out.file = kMain;
    out.errors.clear();
    out.outsideParameters = outsideParametersOf(out.folder);

    // The files are about to be replaced: this run's own connection goes (its lock stays).
    if (running && running->isOpen()) {
        running->close();
        out.databaseClosed = true;
    }
    QDir().mkpath(programFolder());
    LockScope scope(running);
    const FolderClaim claim = scope.claim();
    if (refusedClaim(claim, &out)) return out;
    std::optional<DbError> error = keepCurrentAside(now, &out.keptAside);
    if (!error) error = moveJournalsAside(out.keptAside);
    if (!error) error = putBackupInPlace(backup, keys);
    if (error) {
        // The keys the files are not under go again: the next key change or restore must not
        // take one of them for its own.
        DbError ignored;
        dropUnusedPendingKeys(&ignored);
        out.status = RestoreOutcome::Status::Failed;
        out.error = *error;
        return out;
    }
    out.status = RestoreOutcome::Status::Restored;
    return out;
}

QString restoreAdviceText() {
    return QStringLiteral(
        "Uma cópia feita por este programa se restaura no menu\r"
        "<Banco de Dados> <Restaurar Cópia>, ou pelo comando\r"
        "zav --data PASTA restaurar --origem PASTA_DA_COPIA");
}

QString backupText(const BackupOutcome& outcome) {
    const QString folder = shown(outcome.folder);
    switch (outcome.status) {
        case BackupOutcome::Status::Done: {
            QString text = QStringLiteral("Cópia de segurança gravada em %1 ( %2 ).\r"
                                          "Ela abre com a senha do seu ZAV.ini e passou na verificação.")
                               .arg(folder, outcome.files.join(QStringLiteral(", ")));
            for (const QString& name : outcome.skipped)
                text += QStringLiteral("\r%1 não abre com a senha desta instalação e não foi copiado.").arg(name);
            return text;
        }
        case BackupOutcome::Status::Missing:
            return QStringLiteral("O Banco de Dados ( ZAV.Mdb ) não foi encontrado em %1.")
                .arg(shown(programFolder()));
        case BackupOutcome::Status::TargetHoldsDatabase:
            return QStringLiteral("A pasta %1 já tem uma cópia do Banco de Dados ( ZAV.mdb ).\r"
                                  "Escolha outra pasta, ou confirme a substituição.")
                .arg(folder);
        case BackupOutcome::Status::SameFolder:
            return QStringLiteral("A cópia de segurança não pode ser gravada na pasta do programa ( %1 ).\r"
                                  "Escolha outra pasta, de preferência em outro disco.")
                .arg(folder);
        case BackupOutcome::Status::WorkFolder:
            return QStringLiteral("A cópia de segurança não pode ser gravada em %1:\r"
                                  "é uma pasta de trabalho do programa (remessas, retornos, arquivos do banco).\r"
                                  "Escolha outra pasta, de preferência em outro disco.")
                .arg(folder);
        case BackupOutcome::Status::InUse:
            return folderInUseText();
        case BackupOutcome::Status::Busy:
            return databaseBusyText();
        case BackupOutcome::Status::Failed:
            break;
    }
    return errorText(outcome.error.code, outcome.error.message, u" => ") +
           QStringLiteral("\rA cópia de segurança não foi gravada.");
}

QString restoreText(const RestoreOutcome& outcome) {
    const QString folder = shown(outcome.folder);
    const QString nothing = QStringLiteral("\rNada foi alterado.");
    const QString file = shown(outcome.folder + QLatin1Char('/') + outcome.file);
    auto errorLines = [&] {
        QString lines;
        for (qsizetype i = 0; i < outcome.errors.size() && i < 5; ++i)
            lines += QStringLiteral("\r") + QString::number(outcome.errors.at(i).code) +
                     QStringLiteral(" ==> ") + outcome.errors.at(i).message;
        return lines;
    };
    switch (outcome.status) {
        case RestoreOutcome::Status::Restored: {
            QString text = QStringLiteral("Cópia de segurança de %1 restaurada.").arg(folder);
            if (!outcome.keptAside.isEmpty())
                text += QStringLiteral("\rOs arquivos substituídos estão em %1.").arg(shown(outcome.keptAside));
            if (!outcome.outsideParameters.isEmpty())
                text += QStringLiteral("\r") + outsideParametersText(outcome.outsideParameters);
            return text;
        }
        case RestoreOutcome::Status::NoBackup:
            return QStringLiteral("A pasta %1 não tem uma cópia de segurança ( ZAV.mdb ).").arg(folder) + nothing;
        case RestoreOutcome::Status::NoKeyFile:
            return QStringLiteral("A pasta %1 não tem o ZAV.ini da cópia: sem ele a cópia não abre.").arg(folder) +
                   nothing;
        case RestoreOutcome::Status::Unreadable:
            return QStringLiteral("%1 não abre com a senha do ZAV.ini da cópia:\r"
                                  "a cópia está avariada ou o ZAV.ini não é o dela.")
                       .arg(file) +
                   errorLines() + nothing;
        case RestoreOutcome::Status::Damaged:
            return QStringLiteral("A cópia de segurança %1 está avariada:").arg(file) + errorLines() +
                   QStringLiteral("\rUse outra cópia.") + nothing;
        case RestoreOutcome::Status::Foreign:
            return QStringLiteral("%1 não é um banco de dados deste programa.").arg(file) + nothing;
        case RestoreOutcome::Status::SameFolder:
            return QStringLiteral("A pasta %1 é a própria pasta do programa.").arg(folder) + nothing;
        case RestoreOutcome::Status::InUse:
            return folderInUseText();
        case RestoreOutcome::Status::Busy:
            return databaseBusyText();
        case RestoreOutcome::Status::Failed:
            break;
    }
    QString text = errorText(outcome.error.code, outcome.error.message, u" => ") +
                   QStringLiteral("\rA cópia de segurança não foi restaurada por inteiro.");
    if (!outcome.keptAside.isEmpty())
        text += QStringLiteral("\rOs arquivos anteriores estão em %1.").arg(shown(outcome.keptAside));
    return text;
}

}  // namespace zav::store
