/*
 * Takes the settings file's permissions away from group and others before the key is read, and
 * words the message that tells the user what was found and done.
 */
#include "store/KeyFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "store/Installation.h"

namespace zav::store {

std::optional<QString> protectKeyFile() {
    const QString path = installationSettingsPath();
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0)
        return std::nullopt;
    const QString name = QDir::toNativeSeparators(path);
    // The mask only removes bits: 0644 and 0755 both become 0600, while a read-only 0444 becomes
    // 0400 and gains no write permission.
    if (::chmod(native.constData(), info.st_mode & 0700 & ~S_IXUSR) != 0)
        return QStringLiteral("O arquivo %1, que guarda a senha (chave) do Banco de Dados, pode ser lido\r"
                              "por outros usuários desta máquina, e não foi possível protegê-lo.\r"
                              "Faça com que só o dono o leia (chmod 600).")
            .arg(name);
    return QStringLiteral("O arquivo %1, que guarda a senha (chave) do Banco de Dados, podia ser lido\r"
                          "por outros usuários desta máquina: agora só o dono o lê.")
        .arg(name);
}

}  // namespace zav::store
