#pragma once

#include <QByteArray>
#include <QString>

namespace zav::test {

// The whole of a file, byte for byte; `missing` when it cannot be read (it is not there), so a
// test that must tell an empty file from a missing one gives a text no file holds.
QByteArray fileBytes(const QString& path, const QByteArray& missing = QByteArray());

}  // namespace zav::test
