#include "store/FileModes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

#include <utility>

#include "store/Installation.h"

namespace zav::store {

namespace {

mode_t g_userMask = 022;
bool g_userMaskKnown = false;

mode_t currentMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QFileDevice::Permissions permissionsOf(mode_t mode) {
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

// Takes the group's and others' bits off one entry (a link is left alone: what it names is not
// the folder's). False when the mode had to change and could not.
bool ownerOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode) || (st.st_mode & 077) == 0) return true;
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : (st.st_mode & 0700);
    return ::chmod(native.constData(), wanted) == 0;
}

bool ownerOnlyTree(const QString& path) {
    bool ok = ownerOnly(path);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return ok;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = ownerOnly(it.next()) && ok;
    return ok;
}

}  // namespace

void makeFilesOwnerOnly() {
    g_userMask = ::umask(077);
    g_userMaskKnown = true;
}

QFileDevice::Permissions usualPermissions() { return permissionsOf(0666 & ~currentMask()); }

QFileDevice::Permissions maskedPermissions(QFileDevice::Permissions permissions) {
    const mode_t mask = currentMask();
    const std::pair<QFileDevice::Permissions, mode_t> bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR}, {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},  {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},                        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},                         {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [flags, bit] : bits)
        if (mask & bit) permissions &= ~flags;
    return permissions;
}

QFileDevice::Permissions userPermissions() {
    return permissionsOf(0666 & ~(g_userMaskKnown ? g_userMask : currentMask()));
}

std::optional<QString> protectDataFolder() {
    const QString folder = programFolder();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0)
        return std::nullopt;
    const QDir dir(folder);
    // A folder with neither a database nor a key file is no installation (a mistyped --data): it
    // is the user's, and stays as it is.
    if (!dir.exists(QString::fromLatin1(kDatabaseFile)) && !dir.exists(QString::fromLatin1(kSettingsFile)))
        return std::nullopt;
    bool ok = true;
    // The program's own entries only: a folder the user chose may hold other things of theirs.
    const QStringList names{QStringLiteral("ZAV*"), QStringLiteral("Import.Mdb*"), QStringLiteral("zav_*"),
                            QStringLiteral("Init.log"), QStringLiteral("Cliente.log"), QStringLiteral("*.Cad"),
                            QStringLiteral("Remessas"), QStringLiteral("Retornos"), QStringLiteral("Ret_Proc"),
                            QStringLiteral("Reimpressao"), QStringLiteral("EDI"), QStringLiteral("Anterior-*")};
    for (const QString& name : dir.entryList(names, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ok = ownerOnlyTree(dir.filePath(name)) && ok;
    // The folder itself last: a run stopped halfway finds it still open to others and goes on.
    ok = ownerOnly(folder) && ok;
    const QString name = QDir::toNativeSeparators(folder);
    if (!ok)
        return QStringLiteral("A pasta %1 guarda clientes, contas e valores e pode ser lida por outros usuários\r"
                              "desta máquina, e não foi possível protegê-la por inteiro.\r"
                              "Faça com que só o dono a leia (chmod -R go-rwx).")
            .arg(name);
    return QStringLiteral("A pasta %1 guarda clientes, contas e valores e podia ser lida por outros usuários\r"
                          "desta máquina: agora só o dono a lê.")
        .arg(name);
}

}  // namespace zav::store
