#pragma once

#include <QDate>
#include <QString>

#include "store/CheckMark.h"
#include "store/Database.h"

namespace zav::store {

// One writer per data folder. The lock is an advisory lock (flock) on the folder itself and on
// the file "ZAV.lck" in it: the system releases both when their holder ends, however it ends, so
// a killed run never leaves a stale lock behind. The folder's lock is the one that keeps writers
// apart: it cannot vanish while the database is in use (a lock file can be deleted under its
// holder, and a new one taken at once; the database file is replaced by a compaction or a
// restore), and it touches no byte of the database, whose own locks the engine keeps. The lock
// file stays; it records, for the next holder, whether the last holder let go cleanly and which
// database file was last checked, and when (its check mark and stamp, store/CheckMark.h); a
// record deleted under its holder reads as "not left cleanly".
class FolderLock {
public:
    enum class Status { Held, Busy, Failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of the folder, retrying until waitMs have passed. Busy: another holder kept
    // it all that time. Failed: the lock file could not be opened or locked (error tells why).
    Status acquire(const QString& folder, int waitMs, DbError* error = nullptr);
    // Marks the folder as left cleanly and lets the lock go. The stamp of the database file
    // checked is renewed first when that file is still the one there (this run's own writes
    // changed its times and size); a file put in its place meanwhile (another inode) keeps the
    // old stamp.
    void release();

    bool isHeld() const { return m_fd >= 0; }
    QString folder() const { return m_folder; }

    // What the previous holder left: false when it ended while holding the lock (killed, crashed)
    // or left no record, until a sound check is recorded.
    bool previousEndedCleanly() const { return m_previousClean; }
    // The database file last checked: the mark written into it, its stamp, and when.
    QString checkedMark() const { return m_checkedMark; }
    FileStamp checkedStamp() const { return m_checkedStamp; }
    QDate checkedOn() const { return m_checkedOn; }
    // Records a sound check of the database file at path, which now holds this mark, on that
    // day.
    void recordCheck(const QString& mark, const QString& path, const QDate& day);

private:
    void writeRecord(bool open);

    int m_fd = -1;        // ZAV.lck
    int m_folderFd = -1;  // the folder (locked where its file system can lock a folder)
    QString m_folder;
    bool m_previousClean = false;
    QString m_checkedMark;
    QString m_checkedPath;
    FileStamp m_checkedStamp;
    QDate m_checkedOn;
};

inline constexpr const char* kFolderLockFile = "ZAV.lck";

// How long a run waits for the data folder before it refuses, in milliseconds.
int folderLockWait();
void setFolderLockWait(int ms);  // tests

// The lock this process holds on the program's folder, taken by the opening routine (and by the
// compaction and the installation tools) and let go by closeRegister() (store/Store.h).
struct FolderClaim {
    FolderLock::Status status = FolderLock::Status::Failed;
    DbError error;
};
// Takes the program folder's lock for this process unless it already holds it. Every run that
// writes ZAV.mdb calls this (directly or through Abrir_Banco) before it opens the file.
FolderClaim claimProgramFolder();
void releaseProgramFolder();
// The lock this process holds; not held when claimProgramFolder() was not called or failed.
FolderLock& programFolderLock();

// What a run that could not have the data folder, or found the database busy, tells the user
// (the windows add that the program ends; the batch runs print it).
QString folderInUseText();
QString databaseBusyText();

}  // namespace zav::store
