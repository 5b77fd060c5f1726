#include "bankfiles/FileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zav::bankfiles {

bool moveFileInto(const QString& source, const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // Already there: a copy over itself would leave nothing once the source is deleted.
    if (QFileInfo(source).absoluteDir().canonicalPath() == QDir(folder).canonicalPath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes a temporary file beside the target, flushes it and renames it.
    QSaveFile out(QDir(folder).filePath(QFileInfo(source).fileName()));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    in.close();
    if (!out.commit())
        return false;
    return QFile::remove(source);
}

}  // namespace zav::bankfiles
