/*
 * Sorts what a path leads to by a single stat() call, and words in Portuguese why it is not an
 * ordinary file.
 */
#include "store/EntryKind.h"

#include <QFile>

#include <sys/stat.h>

namespace zav::store {

EntryKind entryKind(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // stat() follows symbolic links: a link counts as its target, and a broken one as Missing. So
    // does any other failure, such as a folder that may not be searched.
    if (::stat(native.constData(), &st) != 0) return EntryKind::Missing;  // errno says why
    if (S_ISREG(st.st_mode)) return EntryKind::Regular;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISFIFO(st.st_mode)) return EntryKind::Pipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return EntryKind::Device;
    if (S_ISSOCK(st.st_mode)) return EntryKind::Socket;
    return EntryKind::Other;
}

QString entryKindText(EntryKind kind) {
    switch (kind) {
        case EntryKind::Missing:
        case EntryKind::Regular:
            // Empty for both: neither is an entry of the wrong kind.
            return {};
        case EntryKind::Folder:
            return QStringLiteral("é uma pasta, não um arquivo");
        case EntryKind::Pipe:
            return QStringLiteral("é um FIFO, não um arquivo comum");
        case EntryKind::Device:
            return QStringLiteral("é um dispositivo, não um arquivo comum");
        case EntryKind::Socket:
            return QStringLiteral("é um socket, não um arquivo comum");
        case EntryKind::Other:
            break;
    }
    return QStringLiteral("não é um arquivo comum");
}

}  // namespace zav::store
