/*
 * Makes the destination folder, recognises a file that already lies in it, and otherwise leaves
 * the move to store::moveFile, turning a failure into text for the caller.
 */
#include "bankfiles/FileMove.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include "store/ErrorText.h"
#include "store/FileTransfer.h"

namespace zav::bankfiles {

bool moveFileInto(const QString& source, const QString& folder, QString* error) {
    // An empty folder is refused before mkpath is tried, and both cases end with the source not
    // yet touched.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (error)
            *error = QString::number(int(QFileDevice::OpenError)) +
                     QStringLiteral(" - Caminho não encontrado: ") + QDir::toNativeSeparators(folder);
        return false;
    }
    // Already there: a copy over itself would leave nothing once the source is deleted.
    if (QFileInfo(source).absoluteDir().canonicalPath() == QDir(folder).canonicalPath())
        return true;
    store::FileError failure;
    if (store::moveFile(source, QDir(folder).filePath(QFileInfo(source).fileName()), &failure))
        return true;
    if (error)
        *error = store::errorText(failure.number, failure.description);
    return false;
}

}  // namespace zav::bankfiles
