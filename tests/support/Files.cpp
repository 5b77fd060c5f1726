/*
 * Reads a file in one go so that tests can compare its content.
 */
#include "support/Files.h"

#include <QFile>

namespace zav::test {

QByteArray fileBytes(const QString& path, const QByteArray& missing) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : missing;
}

}  // namespace zav::test
