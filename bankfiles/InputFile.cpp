#include "bankfiles/InputFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zav::bankfiles {

QString inputFileProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0) {
        if (!path.isEmpty() && errno == EACCES)
            return QStringLiteral("sem permissão para chegar ao arquivo");
        return QStringLiteral("arquivo não encontrado");
    }
    if (S_ISDIR(info.st_mode)) return QStringLiteral("é uma pasta, não um arquivo");
    if (S_ISFIFO(info.st_mode)) return QStringLiteral("é um FIFO, não um arquivo comum");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("é um dispositivo, não um arquivo comum");
    if (S_ISSOCK(info.st_mode)) return QStringLiteral("é um socket, não um arquivo comum");
    if (!S_ISREG(info.st_mode)) return QStringLiteral("não é um arquivo comum");
    if (::access(native.constData(), R_OK) != 0)
        return QStringLiteral("sem permissão para ler o arquivo");
    return {};
}

}  // namespace zav::bankfiles
