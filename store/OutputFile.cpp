#include "store/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Backup.h"
#include "store/EntryKind.h"
#include "store/FileModes.h"
#include "store/FileTransfer.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"

namespace zav::store {

namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

std::optional<struct stat> statOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return st;
}

std::optional<FileId> idOf(const QString& path) {
    const std::optional<struct stat> st = statOf(path);
    if (!st) return std::nullopt;
    return FileId{st->st_dev, st->st_ino};
}

QString shown(const QString& path) { return QStringLiteral("< ") + QDir::toNativeSeparators(path) + QStringLiteral(" >"); }

// A name of one of this process's open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
// what the caller opened (a pipe, the file a shell redirected to) is written in place.
bool namesDescriptor(const QString& absolute) {
    const QString path = QDir::cleanPath(absolute);
    for (const QString& prefix : {QStringLiteral("/dev/fd/"), QStringLiteral("/proc/self/fd/"),
                                  QStringLiteral("/proc/thread-self/fd/"),
                                  QStringLiteral("/proc/%1/fd/").arg(::getpid())}) {
        if (path.startsWith(prefix)) return true;
    }
    return path == QLatin1String("/dev/stdout") || path == QLatin1String("/dev/stderr");
}

// The path with every symbolic link of its own name followed (a link to a file not there yet
// names that file), and its folder resolved to its canonical form (links, "..").
QString resolved(const QString& path) {
    QString p = QFileInfo(path).absoluteFilePath();
    if (namesDescriptor(p)) return QDir::cleanPath(p);
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(p);
        if (!info.isSymLink()) break;
        p = info.symLinkTarget();
    }
    const QFileInfo info(p);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return p;
    return folder == QLatin1String("/") ? folder + info.fileName() : folder + QLatin1Char('/') + info.fileName();
}

// The names of an installation's databases and key file: wherever they are (the program's
// folder, a backup, the files a restore kept aside), a report is never written over one.
QStringList installationNames() {
    QStringList names;
    for (const char* database : {kDatabaseFile, kImportDatabaseFile, "zav_nc.mdb"}) {
        const QString name = QString::fromLatin1(database);
        names << name << name + QStringLiteral("-journal") << name + QStringLiteral("-wal")
              << name + QStringLiteral("-shm");
    }
    names << QString::fromLatin1(kSettingsFile);
    return names;
}

// The files the program keeps in its folder, by name (the program matches them without regard
// to letter case where the disk does).
QStringList keptNames() {
    return installationNames() << QString::fromLatin1(kFolderLockFile) << QStringLiteral("zav_compactado.tmp")
                               << QStringLiteral("Init.log") << QStringLiteral("Cliente.log")
                               << QStringLiteral("Hand2.cur") << QStringLiteral("Logocor.gif");
}

// The folders whose whole tree belongs to the program, and the folders it shares with the
// transfer program (their files only).
struct ProgramFolders {
    QList<FileId> trees;
    QList<FileId> folders;
};

// The folder parameters of the run's register, when one is open.
std::optional<Parameters> storedParameters(Database& db) {
    if (!db.isOpen()) return std::nullopt;
    return loadParameters(db);
}

// The folders the program makes in its folder, whole trees of its own.
QStringList programTrees() {
    return {QStringLiteral("Remessas"), QStringLiteral("Retornos"), QStringLiteral("Ret_Proc"),
            QStringLiteral("Reimpressao")};
}

ProgramFolders programFolders(const std::optional<Parameters>& params) {
    ProgramFolders out;
    QStringList trees = programTrees();
    // The files a restore kept aside, a backup in their own right.
    trees << QDir(programFolder())
                 .entryList({QString::fromLatin1(kKeptAsidePrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& tree : trees) {
        if (const std::optional<FileId> id = idOf(programPath(tree))) out.trees << *id;
    }
    if (params) {
        for (const QString& folder : {params->remessa, params->retorno, params->reimpressao}) {
            if (folder.trimmed().isEmpty()) continue;
            if (const std::optional<struct stat> st = statOf(parameterPath(folder)); st && S_ISDIR(st->st_mode))
                out.folders << FileId{st->st_dev, st->st_ino};
        }
    }
    return out;
}

// Every file of the program there is now, by identity: another name of one is still it.
QList<FileId> ownFiles(const std::optional<Parameters>& params) {
    QList<FileId> ids;
    for (const QString& name : keptNames()) {
        if (const std::optional<FileId> id = idOf(programPath(name))) ids << *id;
    }
    QStringList others;
    if (params) others << params->arquivo;
    if (QCoreApplication::instance()) others << QCoreApplication::applicationFilePath();
    for (const QString& other : others) {
        if (other.trimmed().isEmpty()) continue;
        if (const std::optional<struct stat> st = statOf(parameterPath(other)); st && S_ISREG(st->st_mode))
            ids << FileId{st->st_dev, st->st_ino};
    }
    return ids;
}

bool isKeptName(const QString& folder, const QString& name) {
    const std::optional<FileId> programId = idOf(programFolder());
    if (!programId || idOf(folder) != programId) return false;
    return keptNames().contains(name, Qt::CaseInsensitive);
}

// The folder, or one above it, is one of the program's trees; or it is a folder it shares.
bool inProgramFolders(const QString& folder, const ProgramFolders& program) {
    const std::optional<FileId> own = idOf(folder);
    if (own && program.folders.contains(*own)) return true;
    QString current = folder;
    for (int depth = 0; depth < 256; ++depth) {
        const std::optional<FileId> id = idOf(current);
        if (id && program.trees.contains(*id)) return true;
        const QString up = QFileInfo(current).absolutePath();
        if (up == current || current == QLatin1String("/")) break;
        current = up;
    }
    return false;
}

// In the program's folder, or a folder under it: what is written there is its owner's only.
bool insideProgramFolder(const QString& path) {
    const QString folder = QFileInfo(programFolder()).canonicalFilePath();
    return !folder.isEmpty() && (path + QLatin1Char('/')).startsWith(folder + QLatin1Char('/'));
}

// A target named as a folder the program makes when it needs it, there or not yet: a file there
// would stand in the folder's place (every later return refused for want of "Retornos"). The
// folder parameters count with the folders above them that are not there either ("EDI" of
// "EDI/Envio").
bool namesProgramFolder(const QString& target, const std::optional<Parameters>& params) {
    const QFileInfo info(target);
    const std::optional<FileId> programId = idOf(programFolder());
    if (programId && idOf(info.absolutePath()) == programId && programTrees().contains(info.fileName(), Qt::CaseInsensitive))
        return true;
    if (!params) return false;
    for (const QString& folder : {params->remessa, params->retorno, params->reimpressao}) {
        if (folder.trimmed().isEmpty()) continue;
        const QString path = resolved(parameterPath(folder));
        if (path == target || path.startsWith(target + QLatin1Char('/'))) return true;
    }
    return false;
}

}  // namespace

QString refuseOutputTarget(const QString& path, bool replaceExisting, Database& db) {
    if (path.trimmed().isEmpty()) return QStringLiteral("Informe o nome do arquivo.");
    const QString target = resolved(path);
    const QFileInfo info(target);
    const QString name = info.fileName();
    const std::optional<struct stat> st = statOf(target);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || (st && S_ISDIR(st->st_mode)))
        return shown(path) + QStringLiteral(" é uma pasta: informe o nome de um arquivo.");
    const QString folder = info.absolutePath();
    const std::optional<struct stat> folderStat = statOf(folder);
    if (!folderStat || !S_ISDIR(folderStat->st_mode)) {
        // A link names the folder it points into, not the one it sits in.
        const QString missing = QFileInfo(path).isSymLink() ? folder : QFileInfo(path).absolutePath();
        return QStringLiteral("A pasta ") + shown(missing) + QStringLiteral(" não existe.");
    }

    const std::optional<Parameters> params = storedParameters(db);
    const auto ownFolder = [](const QString& f) {
        return QStringLiteral("A pasta ") + shown(f) +
               QStringLiteral(" guarda arquivos do próprio programa: um relatório não pode ser gravado nela.\r"
                              "Escolha outra pasta.");
    };
    const QString ownFile = QStringLiteral("O arquivo ") + shown(path) +
                            QStringLiteral(" é do próprio programa: um relatório não pode ser gravado sobre ele.\r"
                                           "Escolha outro nome ou outra pasta.");
    if (namesDescriptor(target)) {
        // Open already (a pipe, a terminal, the file a shell redirected to): nothing to ask, as
        // long as it is none of the program's files.
        if (!st) return QStringLiteral("A saída ") + shown(path) + QStringLiteral(" não está aberta.");
        if (ownFiles(params).contains(FileId{st->st_dev, st->st_ino})) return ownFile;
        const QFileInfo real(info.canonicalFilePath());
        if (S_ISREG(st->st_mode) && !real.filePath().isEmpty()) {
            if (installationNames().contains(real.fileName(), Qt::CaseInsensitive) ||
                isKeptName(real.absolutePath(), real.fileName()))
                return ownFile;
            if (inProgramFolders(real.absolutePath(), programFolders(params))) return ownFolder(real.absolutePath());
        }
        return {};
    }
    if (installationNames().contains(name, Qt::CaseInsensitive) || isKeptName(folder, name)) return ownFile;
    if (st && ownFiles(params).contains(FileId{st->st_dev, st->st_ino})) return ownFile;
    if (inProgramFolders(folder, programFolders(params))) return ownFolder(folder);
    if (namesProgramFolder(target, params))
        return shown(path) + QStringLiteral(" é o nome de uma pasta do próprio programa: um relatório não pode ter esse "
                                            "nome.\rEscolha outro nome ou outra pasta.");
    if (!st) return {};
    // A named pipe would hold the run (and the data folder) until someone reads it; a device is
    // no file to keep. What the run was handed (its standard output, /dev/fd/N) was taken above.
    if (const EntryKind kind = entryKind(target); kind != EntryKind::Regular)
        return shown(path) + QLatin1Char(' ') + entryKindText(kind) +
               QStringLiteral(": um relatório só é gravado num arquivo comum ou na saída padrão ( - ).");
    if (!replaceExisting) return QStringLiteral("O arquivo ") + shown(path) + QStringLiteral(" já existe.");
    return {};
}

bool replacesExistingFile(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    const QString target = resolved(path);
    if (namesDescriptor(target)) return false;
    const std::optional<struct stat> st = statOf(target);
    return st && S_ISREG(st->st_mode);
}

// What the writers write to: every write goes to the disk through the file routine (or to the
// pipe or device in place), and the first failure is kept, so that no later success hides it.
class OutputFile::Device : public QIODevice {
public:
    explicit Device(const QString& target) : m_pending(target), m_direct(target) {}

    bool inPlace = false;
    FileError failure;

    bool start() {
        if (inPlace) {
            // Unbuffered: a device that refuses a byte says so at the write, not at a later flush.
            errno = 0;
            // Appended to: a descriptor a shell opened with >> keeps what it held.
            if (!m_direct.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
                failure.number = errno ? errno : EIO;
                failure.description = m_direct.errorString();
                return false;
            }
        } else if (!m_pending.open(&failure)) {
            return false;
        }
        return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    QString temporaryPath() {
        if (!inPlace) return m_pending.temporaryPath();
        // A library that writes by name may seek (a zip does), which a pipe cannot: it writes a
        // file of its own (owner-only, in the temporary folder), copied to the descriptor at the end.
        if (!m_spool) {
            m_spool = std::make_unique<QTemporaryFile>();
            if (!m_spool->open()) return m_direct.fileName();
            m_spool->close();
        }
        return m_spool->fileName();
    }

    bool finish(QFileDevice::Permissions permissions) {
        if (failure.isError()) return false;
        if (inPlace && !copySpool()) return false;
        if (inPlace) {
            // A file reached through a descriptor is flushed to the disk like any other; a pipe
            // or a terminal has no disk to flush to.
            struct stat st {};
            if (::fstat(m_direct.handle(), &st) == 0 && S_ISREG(st.st_mode) && ::fsync(m_direct.handle()) != 0) {
                failure.number = errno;
                failure.description = QString::fromLocal8Bit(std::strerror(failure.number));
                return false;
            }
            m_direct.close();
            return true;
        }
        m_pending.setFinalPermissions(permissions);
        return m_pending.commit(&failure);
    }

    void drop() {
        close();
        m_pending.discard();
        m_direct.close();
        m_spool.reset();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failure.isError()) return -1;
        if (!inPlace) {
            if (!m_pending.write(data, size, &failure)) return rejected();
            return size;
        }
        qint64 done = 0;
        while (done < size) {
            errno = 0;
            const qint64 n = m_direct.write(data + done, size - done);
            if (n <= 0) {
                failure.number = errno ? errno : EIO;
                failure.description = QString::fromLocal8Bit(std::strerror(failure.number));
                return rejected();
            }
            done += n;
        }
        return size;
    }

private:
    bool copySpool() {
        if (!m_spool) return true;
        QFile spool(m_spool->fileName());
        if (!spool.open(QIODevice::ReadOnly)) {
            failure.number = EIO;
            failure.description = spool.errorString();
            return false;
        }
        for (QByteArray part; !(part = spool.read(1 << 16)).isEmpty();)
            if (writeData(part.constData(), part.size()) != part.size()) return false;
        return true;
    }

    qint64 rejected() {
        setErrorString(failure.description);
        return -1;
    }

    PendingFile m_pending;
    QFile m_direct;
    std::unique_ptr<QTemporaryFile> m_spool;
};

OutputFile::OutputFile(const QString& finalPath) : m_target(resolved(finalPath)) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(QString* error, int number, const QString& reason) {
    if (error) {
        QString why = number > 0 ? QString::fromLocal8Bit(std::strerror(number)) : reason;
        *error = QStringLiteral("Não foi possível gravar o arquivo ") + shown(m_target) + QStringLiteral(" ( ") + why +
                 QStringLiteral(" ).");
    }
    discard();
    return false;
}

bool OutputFile::open(QString* error) {
    discard();
    m_device = std::make_unique<Device>(m_target);
    const std::optional<struct stat> st = statOf(m_target);
    m_device->inPlace = namesDescriptor(m_target) || (st && (S_ISCHR(st->st_mode) || S_ISFIFO(st->st_mode)));
    if (!m_device->start()) return fail(error, m_device->failure.number, m_device->failure.description);
    return true;
}

QIODevice* OutputFile::device() { return m_device.get(); }

QString OutputFile::temporaryPath() const { return m_device ? m_device->temporaryPath() : QString(); }

bool OutputFile::commit(QString* error) {
    if (!m_device) return fail(error, EBADF, QString());
    if (m_device->failure.isError()) return fail(error, m_device->failure.number, m_device->failure.description);
    // A file replaced keeps who may read it (a report holds client data); a new one gets the
    // usual permissions.
    QFileDevice::Permissions permissions;
    if (m_device->inPlace) {
        // (the file keeps what it has)
    } else if (QFileInfo(m_target).isFile()) {
        permissions = QFile::permissions(m_target);
    } else if (insideProgramFolder(m_target)) {
        permissions = usualPermissions();
    } else {
        // A report the user keeps elsewhere gets the modes of the user's own files.
        permissions = userPermissions();
    }
    if (!m_device->finish(permissions))
        return fail(error, m_device->failure.number, m_device->failure.description);
    m_device.reset();
    return true;
}

void OutputFile::discard() {
    if (!m_device) return;
    m_device->drop();
    m_device.reset();
}

}  // namespace zav::store
