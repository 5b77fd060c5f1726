#include "store/Store.h"

#include <QDir>
#include <QFileInfo>

namespace zav::store {

namespace {

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// A path ending in a separator names "a file" when that folder holds at least one file.
bool namesFile(const QString& path) {
    if (path.isEmpty()) return false;
    if (path.endsWith(QLatin1Char('/'))) {
        const QDir dir(path);
        return dir.exists() && !dir.entryList(QDir::Files).isEmpty();
    }
    return QFileInfo(path).isFile();
}

}  // namespace

int parametersInvalid(const Parameters& params) {
    const bool valid = isFolder(params.remessa) && isFolder(params.retorno) &&
                       namesFile(params.arquivo) && isFolder(params.reimpressao);
    return valid ? 0 : 1;
}

}  // namespace zav::store
