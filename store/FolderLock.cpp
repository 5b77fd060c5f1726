#include "store/FolderLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "store/Installation.h"

namespace zav::store {

namespace {

int& lockWait() {
    static int ms = 10000;
    return ms;
}

DbError systemError(int code, const QString& what) {
    const bool denied = code == EACCES || code == EPERM || code == EROFS;
    return DbError{denied ? SQLITE_PERM : SQLITE_CANTOPEN,
                   what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code))};
}

// The record is a few "name=value" lines:
//   estado=aberto|fechado    the holder has the folder / let it go cleanly
//   verificado=<mark> <yyyy-MM-dd>   the check mark of the database file checked last, and when
//   arquivo=<stamp>                  that file's stamp (FileStamp::text())
QByteArray readAll(int fd) {
    QByteArray bytes;
    if (::lseek(fd, 0, SEEK_SET) < 0) return bytes;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, n);
        if (bytes.size() > 4096) break;
    }
    return bytes;
}

// What the record said of the last holder.
struct LockRecord {
    bool previousClean = false;
    QString checkedMark;
    FileStamp checkedStamp;
    QDate checkedOn;
};

LockRecord readRecord(int fd) {
    LockRecord record;
    const QList<QByteArray> lines = readAll(fd).split('\n');
    for (const QByteArray& line : lines) {
        if (line == "estado=fechado") record.previousClean = true;
        if (line.startsWith("verificado=")) {
            const QList<QByteArray> parts = line.mid(11).split(' ');
            if (parts.size() == 2) {
                record.checkedMark = QString::fromLatin1(parts.at(0));
                record.checkedOn = QDate::fromString(QString::fromLatin1(parts.at(1)), Qt::ISODate);
            }
        }
        if (line.startsWith("arquivo=")) record.checkedStamp = FileStamp::fromText(line.mid(8));
    }
    return record;
}

// The folder itself, and the lock file in it (made when missing). The folder's descriptor: it
// cannot be removed or replaced while it holds the database, whatever happens to the lock file
// in it. A descriptor left at -1 was not opened.
DbError openLockFiles(const QString& folder, int* folderFd, int* fd) {
    *folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (*folderFd < 0) return systemError(errno, folder);
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kFolderLockFile));
    *fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int refusal = errno;
    if (*fd < 0 && (refusal == EACCES || refusal == EROFS))
        *fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);  // a folder one may only read
    if (*fd < 0) return systemError(refusal, QString::fromLatin1(kFolderLockFile));
    return DbError{};
}

// Both locks taken within waitMs: Held; Busy when another holder kept either for the whole wait.
FolderLock::Status waitForLocks(int folderFd, int fd, int waitMs, DbError* failure) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // The folder first, then the lock file. A file system that cannot lock a folder (some
        // network shares) leaves the lock file alone to keep writers apart, as it always did.
        const int folderState = ::flock(folderFd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        const bool folderBusy = folderState == EWOULDBLOCK || folderState == EINTR;
        if (!folderBusy) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock::Status::Held;
            const int code = errno;
            if (folderState == 0) ::flock(folderFd, LOCK_UN);
            if (code != EWOULDBLOCK && code != EINTR) {
                *failure = systemError(code, QString::fromLatin1(kFolderLockFile));
                return FolderLock::Status::Failed;
            }
        }
        if (deadline.hasExpired()) {
            *failure = DbError{SQLITE_BUSY, QStringLiteral("a pasta do programa está em uso")};
            return FolderLock::Status::Busy;
        }
        QThread::msleep(quint64(qBound(qint64(1), deadline.remainingTime(), qint64(50))));
    }
}

}  // namespace

int folderLockWait() { return lockWait(); }
void setFolderLockWait(int ms) { lockWait() = ms; }

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_folderFd(std::exchange(other.m_folderFd, -1)),
      m_folder(std::move(other.m_folder)),
      m_previousClean(other.m_previousClean),
      m_checkedMark(std::move(other.m_checkedMark)),
      m_checkedPath(std::move(other.m_checkedPath)),
      m_checkedStamp(other.m_checkedStamp),
      m_checkedOn(other.m_checkedOn) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_folderFd = std::exchange(other.m_folderFd, -1);
        m_folder = std::move(other.m_folder);
        m_previousClean = other.m_previousClean;
        m_checkedMark = std::move(other.m_checkedMark);
        m_checkedPath = std::move(other.m_checkedPath);
        m_checkedStamp = other.m_checkedStamp;
        m_checkedOn = other.m_checkedOn;
    }
    return *this;
}

FolderLock::Status FolderLock::acquire(const QString& folder, int waitMs, DbError* error) {
    release();
    int folderFd = -1;
    int fd = -1;
    DbError failure = openLockFiles(folder, &folderFd, &fd);
    Status status = failure.isError() ? Status::Failed : waitForLocks(folderFd, fd, waitMs, &failure);
    if (status != Status::Held) {
        if (fd >= 0) ::close(fd);
        if (folderFd >= 0) ::close(folderFd);
        if (error) *error = failure;
        return status;
    }
    m_folderFd = folderFd;
    m_fd = fd;
    m_folder = folder;

    const LockRecord record = readRecord(fd);
    m_previousClean = record.previousClean;
    m_checkedMark = record.checkedMark;
    m_checkedPath = folder + QLatin1Char('/') + QLatin1String(kDatabaseFile);
    m_checkedStamp = record.checkedStamp;
    m_checkedOn = record.checkedOn;
    writeRecord(true);
    if (error) *error = DbError{};
    return Status::Held;
}

void FolderLock::writeRecord(bool open) {
    if (m_fd < 0) return;
    QByteArray record = open ? "estado=aberto\n" : "estado=fechado\n";
    if (!m_checkedMark.isEmpty() && m_checkedOn.isValid() && m_checkedStamp.isValid())
        record += "verificado=" + m_checkedMark.toLatin1() + ' ' +
                  m_checkedOn.toString(Qt::ISODate).toLatin1() + "\narquivo=" +
                  m_checkedStamp.text() + '\n';
    // Under the lock; a record cut short by a crash reads as "not left cleanly", the safe side.
    if (::ftruncate(m_fd, 0) != 0) return;
    if (::pwrite(m_fd, record.constData(), size_t(record.size()), 0) != record.size()) return;
    ::fdatasync(m_fd);
}

void FolderLock::recordCheck(const QString& mark, const QString& path, const QDate& day) {
    // A sound check answers for an unclean end before it.
    m_previousClean = true;
    m_checkedMark = mark;
    m_checkedPath = path;
    m_checkedStamp = FileStamp::of(path);
    m_checkedOn = day;
    writeRecord(true);
}

void FolderLock::release() {
    if (m_fd < 0) return;
    const FileStamp now = FileStamp::of(m_checkedPath);
    if (now.sameFile(m_checkedStamp)) m_checkedStamp = now;
    writeRecord(false);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    // The folder last: until here no other run may take the lock file's record.
    if (m_folderFd >= 0) {
        ::flock(m_folderFd, LOCK_UN);
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    m_folder.clear();
}

FolderLock& programFolderLock() {
    static FolderLock lock;
    return lock;
}

FolderClaim claimProgramFolder() {
    FolderClaim claim;
    FolderLock& lock = programFolderLock();
    const QString folder = programFolder();
    if (lock.isHeld() && lock.folder() == folder) {
        claim.status = FolderLock::Status::Held;
        return claim;
    }
    claim.status = lock.acquire(folder, folderLockWait(), &claim.error);
    return claim;
}

void releaseProgramFolder() { programFolderLock().release(); }

QString folderInUseText() {
    return QStringLiteral(
        "O Banco de Dados ( ZAV.Mdb ) está em uso por outra execução deste programa.\r"
        "Tente novamente quando ela terminar.");
}

QString databaseBusyText() {
    return QStringLiteral(
        "O Banco de Dados ( ZAV.Mdb ) está ocupado por outro programa.\r"
        "Tente novamente em alguns instantes.");
}

}  // namespace zav::store
