#pragma once

#include <QString>
#include <QStringView>

class QFileDevice;

namespace zav::store {

// How a failure is written in every message and console line: its number, a separator and the
// description, "5 - database is locked". Most messages take " - "; the file routine's, a
// return run's and the backup's take " => ", and the lot register's consultation " ==> ", as
// the users have always read them.
QString errorText(qint64 number, QStringView description, QStringView separator = u" - ");

// A file's failure: the device's error code and its text.
QString fileErrorText(const QFileDevice& file, QStringView separator = u" - ");

}  // namespace zav::store
