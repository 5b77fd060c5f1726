#include "store/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <optional>

namespace zav::store {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
std::optional<QString>& passwordOverride() {
    static std::optional<QString> password;
    return password;
}
}  // namespace

QString programFolder() {
    if (folderSetting().isEmpty()) return QCoreApplication::applicationDirPath();
    return folderSetting();
}

void setProgramFolder(const QString& folder) {
    folderSetting() = QDir(folder).absolutePath();
}

QString programPath(const QString& relative) {
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + relative);
}

QString databasePassword() {
    if (passwordOverride()) return *passwordOverride();
    QSettings settings(programPath(QStringLiteral("ZAV.ini")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Banco/Senha"), QStringLiteral("QTZN83")).toString();
}

void setDatabasePassword(const QString& password) { passwordOverride() = password; }

}  // namespace zav::store
