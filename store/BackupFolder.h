#pragma once

#include <QString>

#include <optional>

#include "store/Backup.h"
#include "store/Database.h"
#include "store/Installation.h"

namespace zav::store {

// The folder a backup's files are written into before they take the destination's place, so
// that the destination holds, at every moment, the whole older backup or the whole new one:
//
//   BackupStaging staging(destination);
//   if (auto error = staging.open()) ...           // leftovers of killed runs removed first
//   ... write ZAV.mdb, Import.Mdb and ZAV.ini into staging.path(), prove them ...
//   if (auto error = staging.publish()) ...        // the new set in place, the older one gone
//
// The staging folder is made beside the destination (".NAME.zav-AbCdEf" in its parent, locked
// while this object lives) and put in its place by one rename: a new destination takes the
// folder's name, an existing one is exchanged with it in one step and the older set is removed
// after. Where that cannot be done (the destination is the root of another file system, its
// parent cannot be written, it holds files of its own, or the file system has no exchange), the
// staging folder is made inside the destination (".zav-AbCdEf") and its files are renamed into
// place one by one; the key file is first replaced by one that holds the keys of both sets, so
// that each database opens whichever of the two is in place.
//
// A stale -journal, -wal or -shm of the older databases (a killed writer's) never stays beside
// the new ones: it goes with the older set, or is removed before a database takes its name.
// Destroyed without publish(), it removes the staging folder and what it holds.
class BackupStaging {
public:
    BackupStaging(const QString& destination, ExistingBackup existing);
    ~BackupStaging();
    BackupStaging(const BackupStaging&) = delete;
    BackupStaging& operator=(const BackupStaging&) = delete;

    std::optional<DbError> open();
    QString path() const { return m_path; }
    std::optional<DbError> publish();
    // After publish(): the destination held a backup that this one was not to replace (nothing
    // was published), and the "-N" put after the destination's name to find a free one.
    bool taken() const { return m_taken; }
    QString nameSuffix() const { return m_suffix; }

private:
    std::optional<DbError> publishByRename();
    std::optional<DbError> publishUnderFreeName();
    std::optional<DbError> publishFileByFile();
    bool holdsBackupRefused();
    void drop();

    QString m_destination;
    ExistingBackup m_existing;
    QString m_suffix;
    bool m_taken = false;
    QString m_path;
    bool m_inside = false;
    bool m_published = false;
    int m_lock = -1;
};

// Removes the leftovers that killed backups left for the destination: staging folders no run
// holds (beside it, or inside it) and the temporary files of older versions' backups in it
// (".ZAV.mdb.AbCdEf"). Only the backup's own files are removed from them; a folder that holds
// anything else is left. Called by BackupStaging::open(); also by the rotation of dated backups.
void removeBackupLeftovers(const QString& destination);
// The same for the staging folders directly in `parent`, whatever destination they were for.
void removeStagingFoldersIn(const QString& parent);

// True when the folder holds a backup's own files only (its databases, their journals, its key
// file, the temporary files of its writing), at least ZAV.mdb among them.
bool holdsOnlyBackupFiles(const QString& folder);
// Removes a backup folder: renamed to a staging folder's name, then its own files, then the
// folder when nothing else is left in it.
void removeBackupFolder(const QString& folder);

}  // namespace zav::store
