#pragma once

#include <QDateTime>
#include <QStringList>

#include "store/Backup.h"

namespace zav::store {

// Backups that can be scheduled: each run makes a dated folder inside one folder and keeps the
// newest ones only.
//
//   const DatedBackupOutcome made = makeDatedBackup(folder, 7, QDateTime::currentDateTime());
//   // made.backup: the outcome of makeBackup() for folder/ZAV-2027-01-04-031500
//
// The backup is makeBackup()'s, with its checks, proof and outcomes, into a new folder
// "ZAV-yyyy-MM-dd-HHmmss" of `folder` ("-2", "-3" ... after it when a run of the same second
// made one). Only once it is Done are the older dated folders beyond the newest `keep` (the new
// one among them) removed. A dated folder is one with exactly such a name that holds nothing but
// a backup's own files; anything else in `folder` (other folders and files, a dated folder with
// files of the user's, the windows' "ZAV-yyyy-MM-dd-HHmm") is never touched nor counted.
struct DatedBackupOutcome {
    BackupOutcome backup;
    QStringList removed;  // names of the older dated folders removed, oldest first
    int keep = 0;
};
DatedBackupOutcome makeDatedBackup(const QString& folder, int keep, const QDateTime& now);

// The outcome in the user's words: backupText(), then the older backups removed, if any.
QString datedBackupText(const DatedBackupOutcome& outcome);

}  // namespace zav::store
