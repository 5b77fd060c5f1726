#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "store/Database.h"

namespace zav::store {

// The program's folder: where ZAV.mdb, Init.log and the folder tree live. It defaults to
// defaultProgramFolder() of the executable's folder and can be set (--data, tests, the demo).
QString programFolder();
// The executable's folder when it holds a ZAV.mdb or the user may write there (a program built
// or unpacked by the user, as the demo is); otherwise, for an installed program (a folder the
// user cannot write, or one under /usr), the user's data folder: $XDG_DATA_HOME/zav, by default
// ~/.local/share/zav. Nothing is created here.
QString defaultProgramFolder(const QString& executableFolder);
// True when the program's folder is the user's data folder of defaultProgramFolder().
bool programFolderIsUserData();
void setProgramFolder(const QString& folder);
// programFolder() joined with a relative path written with '/' ("Remessas/Tmp").
QString programPath(const QString& relative);

// The password of installations older than the installation key: the setting "Banco/Senha" of
// ZAV.ini in the program's folder, default QTZN83. Never logged or shown.
QString databasePassword();
void setDatabasePassword(const QString& password);  // for this run only (tests, tools)

// The installation's keys, kept in ZAV.ini (owner-only) in the program's folder:
//   Banco/Chave      the installation key: 64 hexadecimal digits, used as a raw key
//   Banco/ChaveNova  a key being changed to (written before the files are re-keyed, removed
//                    once they all are), so that one of the two always opens every file
//   Banco/Senha      the password of older installations (default QTZN83)
struct InstallationKeys {
    std::optional<DatabaseKey> current;
    std::optional<DatabaseKey> pending;
    DatabaseKey password;
    // In the order a file is tried with: current, pending, password.
    QList<DatabaseKey> inOrder() const;
};
InstallationKeys installationKeys();
QString installationSettingsPath();
// The keys a settings file holds (a backup's ZAV.ini); its Banco/Senha or the default password.
InstallationKeys keysInSettings(const QString& settingsPath);

// Writes the two keys into ZAV.ini (an absent one is removed), creating the file owner-only
// (0600) and keeping its other settings. False, with *error, when the file could not be written
// whole; the earlier file then stays as it was.
bool writeInstallationKeys(const std::optional<DatabaseKey>& current,
                           const std::optional<DatabaseKey>& pending, DbError* error);

// The key for a new database file of this installation: the installation key, made at random
// and written to ZAV.ini when there is none yet.
std::optional<DatabaseKey> ensureInstallationKey(DbError* error);

// Opens a database file of the installation (ZAV.mdb, Import.Mdb) with the first of its keys
// that opens it. A file another connection keeps busy stops the search at once (error busy);
// a file no key opens gives the first key's error.
Database openInstallationDatabase(const QString& path, DbError* error,
                                  Database::Mode mode = Database::Mode::ReadWrite);
// The same with the keys given (a backup's own).
Database openWithKeys(const QString& path, const InstallationKeys& keys, DbError* error,
                      Database::Mode mode = Database::Mode::ReadWrite);

inline constexpr const char* kDatabaseFile = "ZAV.mdb";
inline constexpr const char* kImportDatabaseFile = "Import.Mdb";
inline constexpr const char* kSettingsFile = "ZAV.ini";

}  // namespace zav::store
