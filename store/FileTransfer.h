#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QIODevice;
class QTemporaryFile;

namespace zav::store {

// Every copy and move of a file the program makes goes through these routines, so that a
// destination name only ever names a whole file:
//
//   FileError error;
//   if (!moveFile(path, processed + "/" + name, &error))
//       dialogs.critical(error.text());   // the file is still where it was
//
// A copy is written under a temporary name in the destination folder, flushed to the disk
// (fsync) and renamed over the destination; a failure at any point removes the temporary file
// and leaves the destination as it was (the older file, or none). A move within one file system
// is a rename; across file systems it is such a copy, and the source is deleted only once the
// copy is whole under its name. The destination folder must exist: nothing here creates one.
struct FileError {
    int number = 0;       // the system's error number (errno), or the device's error code
    QString description;  // the system's text, then ": " and the path it concerns
    bool isError() const { return number != 0 || !description.isEmpty(); }
    // "number => description", as the run and window messages show a failure.
    QString text() const;
};

// A file being written under a temporary name in its destination folder: nothing answers to the
// destination's name until commit() has flushed it to the disk and renamed it. Destroyed
// without commit(), it leaves nothing behind. copyFile() is built on it; a writer whose file
// must be whole in two places (the remittance and its copy for the transfer program) writes
// the same bytes to two of them, sync()s both and commits them in the order it needs.
//
// The temporary name is "." + the destination's name + "." + six letters, in the destination's
// folder, and the file is locked (flock) while this object holds it: a run killed before its
// commit leaves it behind unlocked, and removeAbandonedPendingFiles() tells it from one that a
// running program is writing.
class PendingFile {
public:
    explicit PendingFile(const QString& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool open(FileError* error = nullptr);
    bool write(const char* data, qint64 size, FileError* error = nullptr);
    bool write(const QByteArray& bytes, FileError* error = nullptr) {
        return write(bytes.constData(), bytes.size(), error);
    }
    // Flushes what was written to the disk; the file keeps its temporary name.
    bool sync(FileError* error = nullptr);
    // Flushes to the disk the data that has reached the system so far, and may be called from
    // another thread while this one writes: a long file's sync() then waits for its last part
    // only. A failure is kept, and sync() reports it.
    void syncWrittenData();
    // sync(), then the temporary file takes the destination's name, replacing a file there.
    bool commit(FileError* error = nullptr);
    // Removes the temporary file.
    void discard();
    // The permissions the file gets at commit() (by default the usual ones: 0666 less the
    // process's mask, owner-only in the program, store/FileModes.h).
    void setFinalPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    QString target() const { return m_target; }
    QString temporaryPath() const;

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_synced = false;
    qint64 m_written = 0;        // bytes written so far
    qint64 m_writebackFrom = 0;  // the first byte whose write to the disk was not started yet
    int m_descriptor = -1;       // the open file's, for syncWrittenData()
    std::atomic<int> m_dataSyncError{0};  // the first failure of syncWrittenData() (errno)
    QFileDevice::Permissions m_permissions;  // the usual ones unless set
};

// Who may read a copy: everyone (the usual files) or its owner only (the key file, the databases
// of a backup), from its first byte.
enum class FileAccess { Usual, OwnerOnly };

// Copies source to target (a full path), replacing a file there.
bool copyFile(const QString& source, const QString& target, FileError* error = nullptr,
              FileAccess access = FileAccess::Usual);

// Copies everything source yields from its current position to target, as copyFile does. The
// device is read to its end; a read error fails the copy.
bool copyDevice(QIODevice& source, const QString& target, FileError* error = nullptr,
                FileAccess access = FileAccess::Usual);

// Moves source to target (a full path), replacing a file there. The file keeps its mode, less
// what the process's mask takes away (store/FileModes.h).
bool moveFile(const QString& source, const QString& target, FileError* error = nullptr);

// Removes from folder the temporary files of PendingFile that no one holds any more (a run that
// was killed, or lost its power, before it committed), whose destination name matches one of
// the wildcard patterns (in any letter case). The number removed.
int removeAbandonedPendingFiles(const QString& folder, const QStringList& names);

// Seams for the tests of every caller: a disk that fills up, and folders on two file systems.
namespace filetesting {
// Writes fail with "no space left on device" once this many bytes have been written by the
// routines above (counted over all copies from now on); -1 (the default) never.
void failWritesAfter(qint64 bytes);
// Moves behave as between two file systems: copy, then delete.
void moveAcrossFileSystems(bool across);
// Writes to the PendingFile of this destination fail with "no space left on device"; empty
// (the default): none.
void failWritesTo(const QString& target);
// PendingFile::syncWrittenData() of this destination meets a failed write to the disk (EIO);
// empty (the default): none.
void failDataSyncOf(const QString& target);
// The commit of a PendingFile for this destination fails (as a rename the system refuses);
// empty (the default): none.
void failCommitOf(const QString& target);
}  // namespace filetesting

}  // namespace zav::store
