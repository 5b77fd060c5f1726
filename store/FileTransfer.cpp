#include "store/FileTransfer.h"

#include "store/ErrorText.h"
#include "store/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace zav::store {

namespace {

constexpr qint64 kChunk = 1024 * 1024;
// A large file's bytes start on their way to the disk each time this many more were written, so
// that the sync at the end waits for the last of them only, not for the whole file.
constexpr qint64 kWritebackStep = 8 * 1024 * 1024;

qint64 g_writeLimit = -1;  // bytes still allowed before writes fail; -1: no limit
bool g_across = false;
QString g_failCommitOf;  // a destination whose commit fails
QString g_failWritesTo;  // a destination whose writes fail
QString g_failDataSyncOf;  // a destination whose syncWrittenData() fails

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool failWith(FileError* error, int number, const QString& description, const QString& path) {
    if (error) {
        error->number = number;
        error->description = description + QStringLiteral(": ") + shown(path);
    }
    return false;
}

bool failWithErrno(FileError* error, int number, const QString& path) {
    return failWith(error, number, QString::fromLocal8Bit(std::strerror(number)), path);
}

// The failure of a Qt file operation: the system's reason when it left one, else the device's.
bool failWithDevice(FileError* error, int savedErrno, const QFileDevice& file,
                    const QString& path) {
    if (savedErrno != 0) return failWithErrno(error, savedErrno, path);
    return failWith(error, int(file.error()) ? int(file.error()) : EIO, file.errorString(), path);
}

// Writes bytes to out as the seam allows: a "full disk" accepts what fits and then fails.
bool writeAll(QFile& out, const char* data, qint64 size, int* savedErrno) {
    qint64 allowed = size;
    if (g_writeLimit >= 0 && g_writeLimit < size) allowed = g_writeLimit;
    errno = 0;
    if (allowed > 0 && out.write(data, allowed) != allowed) {
        *savedErrno = errno;
        return false;
    }
    if (g_writeLimit >= 0) g_writeLimit -= allowed;
    if (allowed < size) {
        *savedErrno = ENOSPC;
        return false;
    }
    return true;
}

// Flushes the folder's entry table, so that a rename survives a power cut.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Renames from over to (replacing it) in one step; 0 or the system's error number.
int replaceName(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    return errno ? errno : EIO;
#else
    if (QFile::exists(to) && !QFile::remove(to)) return EACCES;
    return QFile::rename(from, to) ? 0 : EIO;
#endif
}

}  // namespace

QString FileError::text() const {
    return errorText(number, description, u" => ");
}

PendingFile::PendingFile(const QString& target) : m_target(target), m_permissions(usualPermissions()) {}

PendingFile::~PendingFile() { discard(); }

QString PendingFile::temporaryPath() const { return m_file ? m_file->fileName() : QString(); }

bool PendingFile::open(FileError* error) {
    const QFileInfo info(m_target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) return failWithErrno(error, ENOENT, folder);
    // Hidden and with a name of its own, so that no one lists it or takes it for the file.
    m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + info.fileName() +
                                              QStringLiteral(".XXXXXX"));
    m_synced = false;
    m_written = 0;
    m_writebackFrom = 0;
    m_descriptor = -1;
    m_dataSyncError = 0;
    errno = 0;
    if (!m_file->open()) {
        const int saved = errno;
        failWithDevice(error, saved, *m_file, m_target);
        m_file.reset();
        return false;
    }
#ifdef Q_OS_UNIX
    // Held until the file is committed or removed: it is in use (removeAbandonedPendingFiles).
    ::flock(m_file->handle(), LOCK_EX | LOCK_NB);
#endif
    m_descriptor = m_file->handle();
    return true;
}

bool PendingFile::write(const char* data, qint64 size, FileError* error) {
    if (!m_file) return failWithErrno(error, EBADF, m_target);
    m_synced = false;
    int savedErrno = 0;
    if (!g_failWritesTo.isEmpty() && m_target == g_failWritesTo)
        return failWithErrno(error, ENOSPC, m_target);
    if (!writeAll(*m_file, data, size, &savedErrno))
        return failWithDevice(error, savedErrno, *m_file, m_target);
    m_written += size;
#ifdef Q_OS_LINUX
    // Only starts the writing; sync() still waits for all of it and reports what failed.
    if (m_written - m_writebackFrom >= kWritebackStep && m_file->flush()) {
        ::sync_file_range(m_file->handle(), m_writebackFrom, m_written - m_writebackFrom,
                          SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
#endif
    return true;
}

bool PendingFile::sync(FileError* error) {
    if (!m_file) return failWithErrno(error, EBADF, m_target);
    errno = 0;
    if (!m_file->flush()) return failWithDevice(error, errno, *m_file, m_target);
#ifdef Q_OS_UNIX
    if (::fsync(m_file->handle()) != 0) return failWithErrno(error, errno, m_target);
#endif
    // The system reports a failed write to the disk once: to the earlier flush that met it.
    if (const int failed = m_dataSyncError.load()) return failWithErrno(error, failed, m_target);
    m_synced = true;
    return true;
}

void PendingFile::syncWrittenData() {
#ifdef Q_OS_UNIX
    if (m_descriptor < 0) return;
    int failed = 0;
    if (!g_failDataSyncOf.isEmpty() && m_target == g_failDataSyncOf) failed = EIO;
    else if (::fdatasync(m_descriptor) != 0) failed = errno ? errno : EIO;
    int expected = 0;
    if (failed) m_dataSyncError.compare_exchange_strong(expected, failed);
#endif
}

bool PendingFile::commit(FileError* error) {
    if (!m_synced && !sync(error)) return false;
    // A temporary file is readable by its owner only; the file gets the usual permissions.
    m_file->setPermissions(m_permissions);
    if (!g_failCommitOf.isEmpty() && m_target == g_failCommitOf)
        return failWithErrno(error, EIO, m_target);
    // Renamed while open, so that its lock holds until it has its name.
    if (const int failed = replaceName(m_file->fileName(), m_target))
        return failWithErrno(error, failed, m_target);
    m_file->setAutoRemove(false);
    m_file->close();
    m_file.reset();
    m_descriptor = -1;
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void PendingFile::discard() {
    m_file.reset();
    m_descriptor = -1;
}

namespace {

// Everything source yields, into out (open).
bool writeDevice(QIODevice& source, PendingFile& out, FileError* error) {
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0) {
            const QString reason = source.errorString();
            return failWith(error, errno ? errno : EIO,
                            reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(EIO)) : reason,
                            out.target());
        }
        if (n == 0) return true;
        if (!out.write(chunk.constData(), n, error)) return false;
    }
}

}  // namespace

bool copyDevice(QIODevice& source, const QString& target, FileError* error, FileAccess access) {
    PendingFile out(target);
    if (access == FileAccess::OwnerOnly)
        out.setFinalPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.open(error) && writeDevice(source, out, error) && out.commit(error);
}

int removeAbandonedPendingFiles(const QString& folder, const QStringList& names) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    // "." + a name with an extension + "." + the six characters QTemporaryFile puts in.
    static const QRegularExpression temporary(
        QStringLiteral("^\\.([^/]+\\.[^./]+)\\.[A-Za-z0-9]{6}$"));
    QList<QRegularExpression> wanted;
    for (const QString& name : names)
        wanted << QRegularExpression(QRegularExpression::wildcardToRegularExpression(name),
                                     QRegularExpression::CaseInsensitiveOption);
    int removed = 0;
    const QStringList entries = QDir(folder).entryList(QStringList{QStringLiteral(".*")},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = temporary.match(entry);
        if (!match.hasMatch()) continue;
        const QString destination = match.captured(1);
        if (std::none_of(wanted.begin(), wanted.end(), [&](const QRegularExpression& w) {
                return w.match(destination).hasMatch();
            }))
            continue;
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A writer holds its lock until the file has its name or is gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
#endif
    }
    if (removed > 0) syncFolder(folder);
    return removed;
}

bool copyFile(const QString& source, const QString& target, FileError* error, FileAccess access) {
    QFile from(source);
    errno = 0;
    if (!from.open(QIODevice::ReadOnly)) return failWithDevice(error, errno, from, source);
    if (!copyDevice(from, target, error, access)) return false;
    if (access == FileAccess::OwnerOnly) return true;
    // Keeps the source's permissions where they are wider than the usual ones (a script).
    const QFileDevice::Permissions wanted = from.permissions();
    if (wanted & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther))
        QFile::setPermissions(target, maskedPermissions(wanted));
    return true;
}

bool moveFile(const QString& source, const QString& target, FileError* error) {
    if (!QFileInfo(source).isFile()) return failWithErrno(error, ENOENT, source);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) return failWithErrno(error, ENOENT, folder);
    if (!g_across) {
        const int failed = replaceName(source, target);
        if (failed == 0) {
            // A file moved in keeps its mode: it gets no more than what the program makes itself
            // (a return the bank's transfer left readable to all becomes its owner's only).
            const QFileDevice::Permissions mode = QFile::permissions(target);
            if (maskedPermissions(mode) != mode) QFile::setPermissions(target, maskedPermissions(mode));
            syncFolder(folder);
            syncFolder(QFileInfo(source).absolutePath());
            return true;
        }
#ifdef Q_OS_UNIX
        if (failed != EXDEV) return failWithErrno(error, failed, target);
#endif
    }
    if (!copyFile(source, target, error)) return false;
    errno = 0;
    if (!QFile::remove(source)) {
        const int number = errno ? errno : EACCES;
        return failWithErrno(error, number, source);
    }
    syncFolder(QFileInfo(source).absolutePath());
    return true;
}

namespace filetesting {
void failWritesAfter(qint64 bytes) { g_writeLimit = bytes; }
void moveAcrossFileSystems(bool across) { g_across = across; }
void failCommitOf(const QString& target) { g_failCommitOf = target; }
void failWritesTo(const QString& target) { g_failWritesTo = target; }
void failDataSyncOf(const QString& target) { g_failDataSyncOf = target; }
}  // namespace filetesting

}  // namespace zav::store
