#pragma once

#include <QString>

#include <memory>

#include "store/Database.h"

class QIODevice;

namespace zav::store {

// Files the program writes for the user (reports, exports) at a path the user gives:
//
//   if (const QString why = refuseOutputTarget(path, replace, ctx.db); !why.isEmpty())
//       return dialogs.critical(why);
//   OutputFile out(path);
//   QString error;
//   if (!out.open(&error)) ...
//   { QPdfWriter writer(out.device()); ... }
//   if (!out.commit(&error)) ...        // a full disk: the older file under path is kept
//
// A symbolic link at the path is followed: the file it names is the one judged and replaced.

// Why `path` cannot be the target of a report or export; empty when it can. Refuses the program's
// own files (the databases ZAV.mdb / Import.Mdb and their -journal/-wal/-shm, ZAV.ini, ZAV.lck,
// anything the program keeps in the program folder and its folders), a folder, and an existing
// file unless replaceExisting. Portuguese texts for users.
//
// The program's folders are "Remessas" (with its company folders), "Retornos", "Ret_Proc",
// "Reimpressao" and the files a restore kept aside ("Anterior-...") under the program's folder,
// and the folder parameters stored in db, the run's register (the transfer program sends what its
// folder holds; a register not open has none to refuse). The names of the databases and of the
// key file are refused in every folder (a backup holds them too). Files are compared by what
// they are on the disk, so another name of the same file (a link, /proc/self/fd/N, another
// mount) is refused as well. A target named as one of the program's folders, or as a folder
// parameter (or a folder above one) that is not there yet, is refused too: the program would find
// a file where it makes the folder. A name of one of the process's open descriptors (/dev/stdout,
// /dev/fd/N: a pipe, a terminal, the file a shell redirected to) is written in place: it is no
// file to replace, and nothing is asked of it. Anything else that is not a regular file (a named
// pipe, a device, a socket) is refused (store/EntryKind.h).
QString refuseOutputTarget(const QString& path, bool replaceExisting, Database& db);

// True when writing to `path` replaces an existing file (the one refuseOutputTarget() refuses
// unless replaceExisting): what a caller asks the user about first.
bool replacesExistingFile(const QString& path);

// A file written under a temporary name in the target's folder; commit() checks every write
// completed, fsyncs, renames onto the final name (through the project's one file routine,
// store/FileTransfer, or its primitives) and fsyncs the folder. Destroyed uncommitted: the temporary
// file is removed and any older file under the final name stays.
//
// A file it replaces keeps its permissions; a new one gets the modes of the user's own files (0666
// less the mask the user started the program with), or its owner's only inside the program's
// folder (store/FileModes.h).
// A pipe, a character device or an open descriptor is written in place (appended to), and
// commit() flushes it; a failed write there cannot be taken back, but is still a failure. The file-transfer
// seam filetesting::failWritesAfter() applies to the bytes written through device().
class OutputFile {
public:
    explicit OutputFile(const QString& finalPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(QString* error);      // creates the temporary file
    QIODevice* device();            // write here (QPdfWriter(QIODevice*), CSV, XLSX via the temp path)
    // For libraries that write by file name: they open this name for writing (truncating it) and
    // close it before commit(); they must not remove it. Their own failures are theirs to report:
    // do not commit then.
    QString temporaryPath() const;
    bool commit(QString* error);    // false when any write failed (full disk, /dev/full ...)
    // Drops what was written (as the destructor does).
    void discard();

    // The file the result takes the name of (symbolic links followed).
    QString finalPath() const { return m_target; }

private:
    class Device;
    bool fail(QString* error, int number, const QString& reason);

    QString m_target;
    std::unique_ptr<Device> m_device;
};

}  // namespace zav::store
