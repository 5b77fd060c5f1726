/*
 * Tests a path in a fixed order, empty, missing, wrong kind, then unreadable, and returns the text
 * of the first problem met.
 */
#include "bankfiles/InputFile.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

#include "store/EntryKind.h"

namespace zav::bankfiles {

QString inputFileProblem(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("arquivo não encontrado");
    // A leftover EACCES from some earlier call would otherwise make a file that is simply missing
    // look like a permission problem.
    errno = 0;
    // What the path is, as the report targets are judged (store/EntryKind.h).
    const store::EntryKind kind = store::entryKind(path);
    if (kind == store::EntryKind::Missing)
        return errno == EACCES ? QStringLiteral("sem permissão para chegar ao arquivo")
                               : QStringLiteral("arquivo não encontrado");
    if (kind != store::EntryKind::Regular) return store::entryKindText(kind);
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) return QStringLiteral("sem permissão para ler o arquivo");
    return {};
}

}  // namespace zav::bankfiles
