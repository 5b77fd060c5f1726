#include "bankfiles/FileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zav::bankfiles {

namespace {

bool failed(QString* error, const QFileDevice& file) {
    if (error)
        *error = QString::number(int(file.error())) + QStringLiteral(" - ") + file.errorString();
    return false;
}

}  // namespace

bool moveFileInto(const QString& source, const QString& folder, QString* error) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (error)
            *error = QString::number(int(QFileDevice::OpenError)) +
                     QStringLiteral(" - Caminho não encontrado: ") + QDir::toNativeSeparators(folder);
        return false;
    }
    // Already there: a copy over itself would leave nothing once the source is deleted.
    if (QFileInfo(source).absoluteDir().canonicalPath() == QDir(folder).canonicalPath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(error, in);
    // QSaveFile writes a temporary file beside the target, flushes it and renames it.
    QSaveFile out(QDir(folder).filePath(QFileInfo(source).fileName()));
    if (!out.open(QIODevice::WriteOnly))
        return failed(error, out);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            failed(error, out);
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return failed(error, in);
    }
    in.close();
    if (!out.commit())
        return failed(error, out);
    if (!in.remove())
        return failed(error, in);
    return true;
}

}  // namespace zav::bankfiles
