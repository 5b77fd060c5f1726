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
//   Banco/ChaveNova  the keys a file may be under while a run changes them (a key change's new
//                    key, a restored backup's key), one or more separated by commas: written
//                    before any file is re-keyed or replaced and removed by the run that wrote
//                    it once it completes, so that one of the keys always opens every file
//   Banco/Senha      the password of older installations (default QTZN83)
struct InstallationKeys {
    std::optional<DatabaseKey> current;
    QList<DatabaseKey> pending;
    DatabaseKey password;
    // In the order a file is tried with: current, pending, password.
    QList<DatabaseKey> inOrder() const;
};
InstallationKeys installationKeys();
QString installationSettingsPath();
// The keys a settings file holds (a backup's ZAV.ini); its Banco/Senha or the default password.
InstallationKeys keysInSettings(const QString& settingsPath);

// Writes the keys into ZAV.ini (an absent current key, or no pending one, removes the entry),
// creating the file owner-only (0600) and keeping its other settings. False, with *error, when
// the file could not be written whole; the earlier file then stays as it was.
bool writeInstallationKeys(const std::optional<DatabaseKey>& current, const QList<DatabaseKey>& pending,
                           DbError* error);
// The same into another settings file (a backup's ZAV.ini), synced with its folder.
bool writeKeysInto(const QString& settingsPath, const std::optional<DatabaseKey>& current,
                   const QList<DatabaseKey>& pending, DbError* error);

// Drops from ZAV.ini's pending keys those that no file of the installation (ZAV.mdb,
// Import.Mdb) is under: what a run that failed half way left there. Nothing changes when a file
// opens with none of the keys (it may need any of them).
bool dropUnusedPendingKeys(DbError* error);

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
