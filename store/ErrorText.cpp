/*
 * Builds failure texts as number, separator, description; the file form converts the device's
 * error enum and goes through the general one.
 */
#include "store/ErrorText.h"

#include <QFileDevice>

namespace zav::store {

QString errorText(qint64 number, QStringView description, QStringView separator) {
    return QString::number(number).append(separator).append(description);
}

QString fileErrorText(const QFileDevice& file, QStringView separator) {
    return errorText(int(file.error()), file.errorString(), separator);
}

}  // namespace zav::store
