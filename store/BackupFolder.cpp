#include "store/BackupFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/DiskSteps.h"
#include "store/FileTransfer.h"

namespace zav::store {

namespace {

const QString kMain = QString::fromLatin1(kDatabaseFile);
const QString kImport = QString::fromLatin1(kImportDatabaseFile);
const QString kSettings = QString::fromLatin1(kSettingsFile);
// The key file that opens both sets, while a destination is replaced file by file.
const QString kBothKeys = QStringLiteral("ZAV.ini.both");

const QRegularExpression& besidePattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.zav-[A-Za-z0-9]{6}$"));
    return pattern;
}
const QRegularExpression& insidePattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\.zav-[A-Za-z0-9]{6}$"));
    return pattern;
}
// A temporary file of the file routine for one of the backup's names (older versions wrote the
// backup's files beside their destination so).
const QRegularExpression& temporaryPattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\.(ZAV\\.mdb|Import\\.Mdb|ZAV\\.ini)\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }
QByteArray native(const QString& path) { return QFile::encodeName(path); }

DbError systemError(int number, const QString& path) {
    return DbError{number == EACCES || number == EPERM ? SQLITE_PERM : SQLITE_IOERR,
                   QString::fromLocal8Bit(std::strerror(number)) + QStringLiteral(": ") + shown(path)};
}

QStringList journalsOf(const QString& folder) {
    QStringList journals;
    for (const QString& name : {kMain, kImport})
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            journals << folder + QLatin1Char('/') + name + QLatin1String(suffix);
    return journals;
}

// A name a backup folder holds of its own: its files, their journals, the file routine's
// temporary files for them and an inner staging folder.
bool isBackupOwn(const QString& name) {
    for (const QString& own : {kMain, kImport, kSettings, kBothKeys})
        if (name == own) return true;
    for (const QString& name2 : {kMain, kImport})
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (name == name2 + QLatin1String(suffix)) return true;
    return temporaryPattern().match(name).hasMatch() || insidePattern().match(name).hasMatch();
}

bool holdsOtherFiles(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (!isBackupOwn(name)) return true;
    return false;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

struct stat statOf(const QString& path, bool* ok) {
    struct stat info {};
    *ok = ::stat(native(path).constData(), &info) == 0;
    return info;
}

bool sameDevice(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const struct stat sa = statOf(a, &okA);
    const struct stat sb = statOf(b, &okB);
    return okA && okB && sa.st_dev == sb.st_dev;
}

// The backup's own files of a staging folder (or of an older set exchanged into it), then the
// folder itself when nothing else is left in it.
void removeStaging(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!isBackupOwn(entry.fileName())) continue;
        if (entry.isDir() && !entry.isSymLink()) {
            removeStaging(entry.filePath());
        } else {
            diskStep();
            ::unlink(native(entry.filePath()).constData());
        }
    }
    diskStep();
    ::rmdir(native(folder).constData());
}

// Each staging folder of `parent` whose name matches and that no run holds.
void removeStagingMatching(const QString& parent, const QRegularExpression& pattern) {
    const QFileInfoList entries =
        QDir(parent).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!pattern.match(entry.fileName()).hasMatch()) continue;
        const int fd = ::open(native(entry.filePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removeStaging(entry.filePath());
        ::close(fd);
    }
}

// Removes a file; true when it is gone (or was never there).
bool removeFile(const QString& path) {
    diskStep();
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

// A killed writer's journal beside an older database holds the pages that make it whole again:
// removed first, it would leave that database damaged until the new one takes its name. Opened
// once with the key file beside it, the engine rolls the journal back into it and drops it.
void rollBackJournals(const QString& folder) {
    const InstallationKeys keys = keysInSettings(folder + QLatin1Char('/') + kSettings);
    for (const QString& name : {kMain, kImport}) {
        const QString file = folder + QLatin1Char('/') + name;
        bool journal = false;
        for (const char* suffix : {"-journal", "-wal"}) journal = journal || QFileInfo::exists(file + QLatin1String(suffix));
        if (!journal || !QFileInfo(file).isFile()) continue;
        DbError error;
        openWithKeys(file, keys, &error);
    }
}

bool renameOver(const QString& from, const QString& to) {
    diskStep();
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

}  // namespace

void removeStagingFoldersIn(const QString& parent) { removeStagingMatching(parent, besidePattern()); }

bool holdsOnlyBackupFiles(const QString& folder) {
    return QFileInfo(folder + QLatin1Char('/') + kMain).isFile() && !holdsOtherFiles(folder);
}

void removeBackupFolder(const QString& folder) {
    // Under a staging folder's name first, in one rename: stopped half way, the removal leaves
    // no folder that looks like a backup and does not open, and the next backup beside it
    // removes the rest.
    const QFileInfo info(folder);
    QByteArray hidden = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".zav-XXXXXX"));
    diskStep();
    if (!::mkdtemp(hidden.data())) return removeStaging(folder);
    if (!renameOver(folder, QFile::decodeName(hidden))) {
        ::rmdir(hidden.constData());
        return removeStaging(folder);
    }
    removeStaging(QFile::decodeName(hidden));
}

void removeBackupLeftovers(const QString& destination) {
    removeStagingFoldersIn(QFileInfo(destination).absolutePath());
    if (!QFileInfo(destination).isDir()) return;
    removeStagingMatching(destination, insidePattern());
    removeAbandonedPendingFiles(destination, {kMain, kImport, kSettings});
}

BackupStaging::BackupStaging(const QString& destination, ExistingBackup existing)
    : m_destination(destination), m_existing(existing) {}

BackupStaging::~BackupStaging() {
    if (!m_published) drop();
    if (m_lock >= 0) ::close(m_lock);
}

// A backup another run put in the destination since the run began, that this one must not
// replace.
bool BackupStaging::holdsBackupRefused() {
    m_taken = m_existing == ExistingBackup::Refuse && QFileInfo::exists(m_destination + QLatin1Char('/') + kMain);
    return m_taken;
}

void BackupStaging::drop() {
    if (!m_path.isEmpty()) removeStaging(m_path);
}

std::optional<DbError> BackupStaging::open() {
    removeBackupLeftovers(m_destination);
    const QFileInfo destination(m_destination);
    const QString parent = destination.absolutePath();
    const DbError cannot{SQLITE_CANTOPEN, QStringLiteral("não foi possível criar a pasta: ") + shown(m_destination)};
    if (!QDir().mkpath(parent)) return cannot;
    if (destination.exists() && !destination.isDir()) return cannot;
    m_inside = m_existing != ExistingBackup::NextName && destination.exists() && (!sameDevice(m_destination, parent) ||
                                        ::access(native(parent).constData(), W_OK) != 0 ||
                                        holdsOtherFiles(m_destination));
    for (int attempt = 0; attempt < 2 && m_path.isEmpty(); ++attempt) {
        QByteArray name = native(m_inside ? m_destination + QStringLiteral("/.zav-XXXXXX")
                                          : parent + QStringLiteral("/.") + destination.fileName() +
                                                QStringLiteral(".zav-XXXXXX"));
        diskStep();
        if (::mkdtemp(name.data()))
            m_path = QFile::decodeName(name);
        else if (!m_inside && destination.exists())
            m_inside = true;  // a parent that takes no new folder: inside the destination then
        else
            return cannot;
    }
    if (m_path.isEmpty()) return cannot;
    m_lock = ::open(native(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0) ::flock(m_lock, LOCK_EX);
    return std::nullopt;
}

std::optional<DbError> BackupStaging::publish() {
    if (!syncFolder(m_path)) return systemError(errno, m_path);
    if (m_existing == ExistingBackup::NextName) return publishUnderFreeName();
    if (!m_inside) {
        if (const std::optional<DbError> error = publishByRename()) return error;
        if (m_published || m_taken) return std::nullopt;
    }
    return publishFileByFile();
}

// The staging folder takes the destination's name, or the first of "-2", "-3" ... after it that
// no folder has: a backup made at the same moment is never replaced.
std::optional<DbError> BackupStaging::publishUnderFreeName() {
    const QByteArray from = native(m_path);
    for (int n = 1; n < 1000; ++n) {
        const QString suffix = n == 1 ? QString() : QLatin1Char('-') + QString::number(n);
        const QByteArray to = native(m_destination + suffix);
        diskStep();
        int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        struct stat existing {};
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && ::lstat(to.constData(), &existing) != 0)
            rc = ::rename(from.constData(), to.constData());
        if (rc == 0) {
            m_published = true;
            m_suffix = suffix;
            syncFolder(QFileInfo(m_destination).absolutePath());
            return std::nullopt;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EINVAL && errno != ENOSYS)
            return systemError(errno, m_destination + suffix);
    }
    return systemError(EEXIST, m_destination);
}

// The staging folder takes the destination's name in one rename, or is exchanged with it in
// one; m_published stays false when the file system cannot (the files then go one by one).
std::optional<DbError> BackupStaging::publishByRename() {
    const QString parent = QFileInfo(m_destination).absolutePath();
    const QByteArray from = native(m_path);
    const QByteArray to = native(m_destination);
    struct stat existing {};
    diskStep();
    if (::lstat(to.constData(), &existing) != 0) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ||
            ((errno == EINVAL || errno == ENOSYS) && ::rename(from.constData(), to.constData()) == 0)) {
            m_published = true;
            syncFolder(parent);
            return std::nullopt;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) return systemError(errno, m_destination);
        if (::lstat(to.constData(), &existing) != 0) return systemError(errno, m_destination);
    }
    if (holdsBackupRefused()) return std::nullopt;
    if (holdsOtherFiles(m_destination)) return std::nullopt;
    ::chmod(from.constData(), existing.st_mode & 07777);
    diskStep();
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS || errno == EXDEV) return std::nullopt;
        return systemError(errno, m_destination);
    }
    m_published = true;
    syncFolder(parent);
    removeStaging(m_path);  // the older set, now under the staging folder's name
    return std::nullopt;
}

// The files renamed into the destination one by one: the journals of the older databases
// first, then a key file that opens both sets, the databases, and the new set's key file.
std::optional<DbError> BackupStaging::publishFileByFile() {
    const QString into = m_destination + QLatin1Char('/');
    const QString from = m_path + QLatin1Char('/');
    if (holdsBackupRefused()) return std::nullopt;
    rollBackJournals(m_destination);
    for (const QString& journal : journalsOf(m_destination))
        if (!removeFile(journal)) return systemError(errno, journal);
    if (QFileInfo::exists(into + kMain)) {
        const InstallationKeys older = keysInSettings(into + kSettings);
        const InstallationKeys newer = keysInSettings(from + kSettings);
        FileError fileError;
        if (!copyFile(from + kSettings, from + kBothKeys, &fileError, FileAccess::OwnerOnly))
            return DbError{SQLITE_IOERR, fileError.description};
        QList<DatabaseKey> both = newer.pending;
        if (older.current) both << *older.current;
        both << older.pending;
        DbError error;
        if (!writeKeysInto(from + kBothKeys, newer.current, both, &error)) return error;
        if (!renameOver(from + kBothKeys, into + kSettings)) return systemError(errno, into + kSettings);
        syncFolder(m_destination);
    }
    if (!renameOver(from + kMain, into + kMain)) return systemError(errno, into + kMain);
    if (QFileInfo::exists(from + kImport)) {
        if (!renameOver(from + kImport, into + kImport)) return systemError(errno, into + kImport);
    } else if (!removeFile(into + kImport)) {
        // An older backup's Import.Mdb would not open with the new key file.
        return systemError(errno, into + kImport);
    }
    if (!renameOver(from + kSettings, into + kSettings)) return systemError(errno, into + kSettings);
    m_published = true;
    syncFolder(m_destination);
    removeStaging(m_path);
    return std::nullopt;
}

}  // namespace zav::store
