#include "app/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

namespace zav {

namespace {

// A folder the user alone owns and reads: made with mode 0700, or found as a plain folder (no
// link) of the user's whose mode is then narrowed to 0700.
bool isPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

}  // namespace

QString instanceLockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    const QString temporary = QDir::tempPath() + QStringLiteral("/zav-") + QString::number(::getuid());
    if (isPrivateFolder(temporary)) return temporary;
    const QString cache = QDir::homePath() + QStringLiteral("/.cache/zav");
    QDir().mkpath(cache);
    return cache;
}

QString instanceLockPath(const QString& dataFolder) {
    // The folder's own name may be long or hold any character: its digest names the file.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath().isEmpty()
                               ? QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())
                               : QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(16);
    return instanceLockFolder() + QStringLiteral("/ZAV-") + QString::fromLatin1(digest) +
           QStringLiteral(".lock");
}

}  // namespace zav
