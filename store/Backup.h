#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>

#include "store/Database.h"

namespace zav::store {

// Backup copies of an installation, and their restoration. A backup is a folder that holds
// ZAV.mdb, Import.Mdb (when the installation has one) and the ZAV.ini that opens them, each
// readable by its owner only:
//
//   const BackupOutcome made = makeBackup(folder, /*replace=*/false, &ctx.db);
//   if (made.status == BackupOutcome::Status::Done) ...   // the copy opened and was checked
//   const RestoreOutcome back = restoreBackup(folder, QDateTime::currentDateTime(), &ctx.db);
//
// Both take the data folder's lock for as long as they work (a run that holds it keeps it, and
// so does a run whose register, `running`, is open) and report; the callers word the outcome with
// backupText() and restoreText(). `running` is the run's own connection to ZAV.mdb, or null for a
// run that has none (a command line's backup or restore). A relative folder is taken from the
// program's folder.

// makeBackup: the engine's online backup of each file, under the key it has, read in one
// transaction (a consistent copy however large), written into a staging folder beside the
// destination (store/BackupFolder.h), opened again with the keys of the copied ZAV.ini and given
// the quick check; only then does the set take the destination's place, whole. A folder that
// holds a ZAV.mdb is refused unless replace; the program's own folder always is.
struct BackupOutcome {
    enum class Status {
        Done,                 // files: what the folder now holds
        Missing,              // the program folder has no ZAV.mdb
        TargetHoldsDatabase,  // the folder holds a ZAV.mdb and replace was not given
        SameFolder,           // the folder is the program's folder
        WorkFolder,           // a folder the program works in (store/BackupTarget.h)
        InUse,                // another run kept the data folder for the whole wait
        Busy,                 // another program kept the database busy
        Failed                // error tells why; no file of the folder was replaced
    };
    Status status = Status::Failed;
    DbError error;
    QString folder;        // the backup folder, absolute
    QStringList files;     // names written (ZAV.mdb, Import.Mdb, ZAV.ini)
    QStringList skipped;   // Import.Mdb when no key of the installation opens it
};
BackupOutcome makeBackup(const QString& folder, bool replace, const Database* running);

// What a backup does when, at the moment its set takes the destination's place, the destination
// holds a backup already (another run's of the same moment, perhaps): refuses
// (TargetHoldsDatabase, its own set removed), replaces it, or takes the first free name of
// "FOLDER-2", "FOLDER-3" ... beside it (outcome's folder names the one made).
enum class ExistingBackup { Refuse, Replace, NextName };
BackupOutcome makeBackup(const QString& folder, ExistingBackup existing, const Database* running);

// restoreBackup: proves the backup first (it opens with its own ZAV.ini, passes the full
// integrity check and holds the program's tables; its Import.Mdb too), and changes nothing when
// it does not. Then the current files are kept aside in a dated folder of the program's folder
// ("Anterior-yyyy-MM-dd-HHmmss", itself a backup that can be restored), the backup's key is
// written to ZAV.ini as pending beside the current one and those pending already (so that every
// file opens at every moment, whatever runs were cut short before), the backup's databases take
// the current ones' names through the file routine, and its ZAV.ini becomes the installation's;
// a restore that fails half way drops the pending keys no file is under. A backup whose files
// are the installation's own (links to them) is refused as the program's folder (SameFolder). Once the backup is proved, the run's connection (running),
// when open, is closed (the data folder's lock stays): the windows end the program after a restore.
struct RestoreOutcome {
    enum class Status {
        Restored,    // keptAside: where the replaced files are (empty: there were none)
        NoBackup,    // the folder has no ZAV.mdb
        NoKeyFile,   // the folder has no ZAV.ini
        Unreadable,  // the backup does not open with its ZAV.ini (wrong key, or not a database)
        Damaged,     // errors: what the integrity check found
        Foreign,     // a database, but not one of this program
        SameFolder,  // the folder is the program's folder
        InUse,
        Busy,
        Failed       // error tells why; see keptAside when it is set
    };
    Status status = Status::Failed;
    DbError error;
    QList<DbError> errors;
    QString folder;     // the backup folder, absolute
    QString file;       // the backup file refused (ZAV.mdb or Import.Mdb)
    QString keptAside;  // absolute
    bool databaseClosed = false;  // the run's connection was open and is now closed
    // The backup's folder parameters that point outside the program's folder ("Retorno: /x"):
    // made in another folder, they now name that folder's places. Told with the outcome
    // (store/BackupTarget.h).
    QStringList outsideParameters;
};
RestoreOutcome restoreBackup(const QString& folder, const QDateTime& now, Database* running);

// The folder the windows suggest for a backup made now: "Copias-ZAV/ZAV-yyyy-MM-dd-HHmm" in the
// user's home folder.
QString suggestedBackupFolder(const QDateTime& now);

// The outcomes in the user's words (lines separated by '\r', as the windows show them).
QString backupText(const BackupOutcome& outcome);
QString restoreText(const RestoreOutcome& outcome);

// How a backup made by this program is restored, for the damaged-database messages.
QString restoreAdviceText();

// Test hook: called once the files were read, while the data folder's lock is held.
void setBackupReadHook(std::function<void()> hook);

inline constexpr const char* kKeptAsidePrefix = "Anterior-";

}  // namespace zav::store
