/*
 * Works out which folder the program runs in, reads and writes the database keys in that folder's
 * settings file, and opens database files by trying those keys in turn. The folder and the
 * password can each be overridden by process-wide state, and since the settings path is built from
 * the folder, setProgramFolder() must run before any call meant for that folder's keys. Reading
 * uses a small parser of its own; writing goes through QSettings, is synced to disk and is then
 * checked with that parser. InstallationKeys::inOrder() fixes the order of attempts, and only
 * SQLITE_NOTADB leads on to the next key.
 */
#include "store/Installation.h"

#include "store/DiskSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zav::store {

namespace {

// QSettings turns the part before the slash into the ini section. readBancoEntries() matches the
// same section and names as literals, so a rename has to be made in both places.
const QString kCurrentKey = QStringLiteral("Banco/Chave");
const QString kPendingKey = QStringLiteral("Banco/ChaveNova");
const QString kPasswordKey = QStringLiteral("Banco/Senha");

// Empty means that no folder was set and defaultProgramFolder() decides.
QString& folderSetting() {
    static QString folder;
    return folder;
}
std::optional<QString>& passwordOverride() {
    static std::optional<QString> password;
    return password;
}

// The [Banco] entries of ZAV.ini, read without the settings reader: it keeps every file it read
// in a cache for the life of the process, and the key with it. The file's bytes are wiped once
// read; only the keys themselves remain.
struct BancoEntries {
    std::optional<DatabaseKey> current;
    QList<DatabaseKey> pending;
    std::optional<QString> password;
};

// Text that gives no valid key counts as no entry, so callers never get an invalid key out of the
// settings file.
std::optional<DatabaseKey> keyFrom(QByteArrayView hex) {
    if (hex.isEmpty()) return std::nullopt;
    DatabaseKey key = DatabaseKey::fromHex(hex);
    if (!key.isValid()) return std::nullopt;
    return key;
}

// The pending keys: one or more, separated by commas (the settings writer puts a blank after
// each comma of a list).
QList<DatabaseKey> keysFrom(QByteArrayView list) {
    QList<DatabaseKey> keys;
    qsizetype start = 0;
    // The bound is <= so that a list ending in a comma gets one last, empty piece, which keyFrom()
    // drops. For "A, B" (size 4) the pieces are 0 to 1 and 2 to 4, the second trimmed to "B";
    // start then becomes 5 and the loop ends.
    while (start <= list.size()) {
        qsizetype end = list.indexOf(',', start);
        if (end < 0) end = list.size();
        if (std::optional<DatabaseKey> key = keyFrom(list.sliced(start, end - start).trimmed())) keys << *key;
        start = end + 1;
    }
    return keys;
}

BancoEntries readBancoEntries(const QString& path) {
    BancoEntries entries;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened reads like one without entries: no current key, no pending
    // ones, and the callers fall back to the default password.
    if (fd < 0) return entries;
    QByteArray file;
    struct stat info {};
    // Anything but a regular file counts as size 0, so nothing is read from it. The buffer is
    // capped at 1 << 20 = 1048576 bytes; entries beyond that are not seen.
    const qint64 size = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    // One buffer of the file's size, never grown (a grown one would leave the older copy behind).
    file.resize(qsizetype(qMin<qint64>(size, 1 << 20)));
    qsizetype got = 0;
    while (got < file.size()) {
        const ssize_t n = ::read(fd, file.data() + got, size_t(file.size() - got));
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // Only the bytes really read are parsed, as the loop may stop early on an error or on a file
    // that shrank after fstat.
    const QByteArrayView text(file.constData(), got);
    QByteArrayView section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.sliced(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || section != QByteArrayView("Banco")) continue;
        const QByteArrayView name = line.first(equals).trimmed();
        QByteArrayView value = line.sliced(equals + 1).trimmed();
        // The size test keeps a value that is a lone quote whole: it both starts and ends with
        // '"', and slicing it would ask for a length of -1.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.sliced(1, value.size() - 2);
        // When a name is repeated, its last line wins, even if that line holds no valid key.
        if (name == QByteArrayView("Chave"))
            entries.current = keyFrom(value);
        else if (name == QByteArrayView("ChaveNova"))
            entries.pending = keysFrom(value);
        else if (name == QByteArrayView("Senha"))
            entries.password = QString::fromUtf8(value);
    }
    // text, section and the other views point into this buffer, so the wipe has to come after the
    // last use of them.
    wipe(file);
    return entries;
}

// fsync of a file or folder by name; false when it could not be done.
bool syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString userDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only as an absolute path; a relative one is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/zav"));
}

}  // namespace

// A database already beside the executable wins over every other test, even in a folder that
// cannot be written. The system folders are compared by canonical path, so a link into /usr counts
// as /usr, and they are ruled out before the access test because that one succeeds for root.
QString defaultProgramFolder(const QString& executableFolder) {
    const QString folder = QDir(executableFolder).absolutePath();
    if (QFileInfo(folder + QLatin1Char('/') + QLatin1String(kDatabaseFile)).isFile()) return folder;
    const QString real = QFileInfo(folder).canonicalFilePath();
    const bool system = real == QLatin1String("/usr") || real.startsWith(QLatin1String("/usr/")) ||
                        real == QLatin1String("/bin") || real == QLatin1String("/sbin");
    if (!system && ::access(QFile::encodeName(folder).constData(), W_OK) == 0) return folder;
    return userDataFolder();
}

// False as soon as setProgramFolder() was called, even with the very same folder.
bool programFolderIsUserData() {
    return folderSetting().isEmpty() &&
           defaultProgramFolder(QCoreApplication::applicationDirPath()) == userDataFolder();
}

QString programFolder() {
    if (folderSetting().isEmpty()) return defaultProgramFolder(QCoreApplication::applicationDirPath());
    return folderSetting();
}

// Stored as an absolute path, so a later change of working directory does not move it. An empty
// argument becomes the current working directory, not the default folder.
void setProgramFolder(const QString& folder) {
    folderSetting() = QDir(folder).absolutePath();
}

QString programPath(const QString& relative) {
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + relative);
}

QString installationSettingsPath() { return programPath(QString::fromLatin1(kSettingsFile)); }

QString databasePassword() {
    if (passwordOverride()) return *passwordOverride();
    return readBancoEntries(installationSettingsPath()).password.value_or(QStringLiteral("QTZN83"));
}

void setDatabasePassword(const QString& password) { passwordOverride() = password; }

// With current A and pending B, A, B the result is A, B, password. The password always comes last,
// so the list is never empty.
QList<DatabaseKey> InstallationKeys::inOrder() const {
    QList<DatabaseKey> keys;
    if (current) keys << *current;
    for (const DatabaseKey& key : pending)
        if (!keys.contains(key)) keys << key;
    keys << password;
    return keys;
}

// The file is read anew on each call, so keys written earlier in the run are seen. A password set
// for the run takes precedence over the one in the file.
InstallationKeys installationKeys() {
    InstallationKeys keys;
    BancoEntries entries = readBancoEntries(installationSettingsPath());
    keys.current = std::move(entries.current);
    keys.pending = std::move(entries.pending);
    keys.password = DatabaseKey(passwordOverride() ? *passwordOverride() : entries.password.value_or(QStringLiteral("QTZN83")));
    return keys;
}

// The run's password override is left out on purpose of this path: the keys come from the given
// file alone, or from the default password when it has no such entry.
InstallationKeys keysInSettings(const QString& settingsPath) {
    InstallationKeys keys;
    BancoEntries entries = readBancoEntries(settingsPath);
    keys.current = std::move(entries.current);
    keys.pending = std::move(entries.pending);
    keys.password = DatabaseKey(entries.password.value_or(QStringLiteral("QTZN83")));
    return keys;
}

bool writeInstallationKeys(const std::optional<DatabaseKey>& current, const QList<DatabaseKey>& pending,
                           DbError* error) {
    return writeKeysInto(installationSettingsPath(), current, pending, error);
}

bool writeKeysInto(const QString& path, const std::optional<DatabaseKey>& current,
                   const QList<DatabaseKey>& pending, DbError* error) {
    diskStep();
    const QByteArray native = QFile::encodeName(path);
    auto fail = [&](int code, const QString& what) {
        if (error) *error = DbError{code, QString::fromLatin1(kSettingsFile) + QStringLiteral(": ") + what};
        return false;
    };
    // Owner-only from its first byte: the file is made empty with mode 0600 before the settings
    // are written into it, and the settings writer keeps the mode of the file it replaces.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return fail(SQLITE_CANTOPEN, QStringLiteral("não foi possível criar o arquivo"));
    ::close(fd);
    // The mode given to open() counts only when the file is created; one that already existed is
    // narrowed here, before any key goes into it. Without O_TRUNC its other settings survive.
    if (::chmod(native.constData(), 0600) != 0)
        return fail(SQLITE_PERM, QStringLiteral("não foi possível proteger o arquivo"));
    QList<DatabaseKey> others;  // the pending keys, each once and never the current one again
    for (const DatabaseKey& key : pending)
        if (!(current && key == *current) && !others.contains(key)) others << key;
    {
        QSettings settings(path, QSettings::IniFormat);
        if (current)
            settings.setValue(kCurrentKey, current->hex());
        else
            settings.remove(kCurrentKey);
        // A single key is stored as a plain string and several as a list; keysFrom() reads both
        // forms.
        if (others.size() == 1) {
            settings.setValue(kPendingKey, others.first().hex());
        } else if (!others.isEmpty()) {
            QStringList hex;
            for (const DatabaseKey& key : others) hex << key.hex();
            settings.setValue(kPendingKey, hex);
        } else {
            settings.remove(kPendingKey);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return fail(SQLITE_IOERR, QStringLiteral("não foi possível gravar o arquivo"));
    }
    struct stat info {};
    // The settings writer may have put a new file in place, so the mode is tested again: 0644 &
    // 077 = 044 leads to a chmod, 0600 & 077 = 0 does not.
    if (::stat(native.constData(), &info) != 0 || (info.st_mode & 077) != 0) {
        if (::chmod(native.constData(), 0600) != 0)
            return fail(SQLITE_PERM, QStringLiteral("não foi possível proteger o arquivo"));
    }
    // On disk before anything relies on it (the re-keying of a file comes next).
    if (!syncPath(path, O_RDONLY) || !syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY))
        return fail(SQLITE_IOERR, QStringLiteral("não foi possível gravar o arquivo no disco"));
    // The comparison uses others, not pending, since duplicates and the current key were left out
    // of what was written. The order of the keys counts too.
    const BancoEntries written = readBancoEntries(path);
    if (written.current.has_value() != current.has_value() || (current && !(*written.current == *current)) ||
        written.pending != others)
        return fail(SQLITE_IOERR, QStringLiteral("o arquivo gravado não confere"));
    return true;
}

// Must not run between the two key writes of changeInstallationKey(): until a file is re-keyed,
// the new pending key opens none and would be dropped here.
bool dropUnusedPendingKeys(DbError* error) {
    const InstallationKeys keys = installationKeys();
    if (keys.pending.isEmpty()) return true;
    QList<DatabaseKey> used;
    for (const char* name : {kDatabaseFile, kImportDatabaseFile}) {
        const QString path = programPath(QString::fromLatin1(name));
        if (!QFileInfo(path).isFile()) continue;
        DbError e;
        bool opened = false;
        for (const DatabaseKey& key : keys.inOrder()) {
            if (Database::open(path, key, &e).isOpen()) {
                if (!used.contains(key)) used << key;
                opened = true;
                break;
            }
            // The low byte is SQLite's primary result code; extended codes add detail above it, as
            // in 266 & 0xff = 10 (SQLITE_IOERR). Any failure other than a wrong key says nothing
            // about the remaining keys.
            if ((e.code & 0xff) != SQLITE_NOTADB) break;
        }
        // True without a change: the file could be under any of the keys, so all of them stay.
        if (!opened) return true;
    }
    QList<DatabaseKey> kept;
    for (const DatabaseKey& key : keys.pending)
        if (used.contains(key)) kept << key;
    if (kept == keys.pending) return true;
    return writeInstallationKeys(keys.current, kept, error);
}

// The new key is returned only once it is on disk, so a caller never creates a database under a
// key that was not saved. Pending keys are kept.
std::optional<DatabaseKey> ensureInstallationKey(DbError* error) {
    const InstallationKeys keys = installationKeys();
    if (keys.current) return keys.current;
    const DatabaseKey key = DatabaseKey::random();
    if (!writeInstallationKeys(key, keys.pending, error)) return std::nullopt;
    return key;
}

Database openInstallationDatabase(const QString& path, DbError* error, Database::Mode mode) {
    return openWithKeys(path, installationKeys(), error, mode);
}

Database openWithKeys(const QString& path, const InstallationKeys& keys, DbError* error,
                      Database::Mode mode) {
    DbError first;
    bool tried = false;
    for (const DatabaseKey& key : keys.inOrder()) {
        DbError e;
        Database db = Database::open(path, key, &e, mode);
        if (db.isOpen()) {
            if (error) *error = DbError{};
            return db;
        }
        // Tested before the first error is recorded, so a busy file is reported as busy even when
        // earlier keys were refused.
        if (isBusyError(e)) {
            if (error) *error = e;
            return db;
        }
        // Only a wrong key is worth the next one; a missing or unreadable file is not.
        if (!tried) first = e;
        tried = true;
        if ((e.code & 0xff) != SQLITE_NOTADB) break;
    }
    // If the first key gives SQLITE_NOTADB and the second an I/O error, the search stops at the
    // second but reports the first.
    if (error) *error = first;
    return Database();
}

}  // namespace zav::store
