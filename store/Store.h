#pragma once

#include <QList>
#include <QStringList>

#include "store/Database.h"
#include "store/Parameters.h"

namespace zav::store {

// Opening (Abrir_Banco): checks the program's folder and its ZAV.mdb are there, takes the
// data folder's lock (one writer per folder), opens the run's connection (into) with the
// installation's key, looks for damage where it is cheap (the open and a first read, and a
// quick check when one is due), creates ZAV_Parametro with its first row and folders when
// missing, loads the four parameters and judges them. The store reports; the shell words the
// messages and ends the program.
struct OpenOutcome {
    enum class Status {
        Opened,    // the connection open; params and paramsInvalid filled
        Missing,   // no ZAV.Mdb in the program's folder
        Damaged,   // the file cannot be opened or read: repairErrors holds each engine error
        WrongKey,  // no key of the installation opens the file, which is not damaged for that
        Failed,    // another failure: error ("number - description"); later steps undone
        InUse,     // another run of the program kept the data folder for the whole wait
        Busy,      // another connection kept the database busy past the busy timeout
        LockFailed, // the data folder's lock could not be taken (error tells why)
        ServerRefused  // the folder's server could not give its register: error.message says
                       // why, plainly (store/ServerRegister.h)
    };
    Status status = Status::Failed;
    QList<DbError> repairErrors;
    DbError error;
    Parameters params;     // valid when the row was read
    bool paramsLoaded = false;
    int paramsInvalid = 0;  // 1 when a parameter names no existing folder/file
    bool quickChecked = false;  // a quick check was due and ran
};
// A folder that names a server in ZAV.ini opens the register there instead (no ZAV.mdb, no folder
// lock: several desks share the register, and the server keeps them apart, store/ServerLock.h).
OpenOutcome Abrir_Banco(Database& into);
// Closes the run's connection and lets the data folder's lock go (claimProgramFolder()): the
// run's writing ends with it, and the record says the folder was left cleanly.
void closeRegister(Database& db);

// The messages of a database that cannot be used (lines broken with '\r', as message boxes take
// them): one line per error of a damaged one, then what to do about it; and the key in ZAV.ini
// that does not open the database, which is no damage.
QString damagedErrorText(const DbError& error);
QString damagedDatabaseText();
QString wrongKeyText();
// A file the installation's keys do not open: a wrong key, or damage (then false).
bool isWrongKeyError(const QString& path, const DbError& error);

// The full check (PRAGMA integrity_check) of a database file of the installation, opened with
// its key: empty when the file is sound; otherwise each error found. Run where the user asks
// for it and by the compaction, never on the way in.
QList<DbError> Repara_Banco(const QString& path);
// The check itself on an open connection: the full integrity check (full) or the quick one, then
// (delivered) the delivered tables, without which a file is no database of this program.
QList<DbError> checkDatabase(Database& db, bool full, bool delivered = true);
// The delivered tables the database lacks (none: a database of this program).
QStringList missingDeliveredTables(Database& db);

// A quick check is due at the opening when the last run did not let the data folder go cleanly,
// when this file was never checked here (a new one, a copy, a restored backup: its check mark or
// its stamp is not the record's, store/CheckMark.h), or when its last check is kCheckPeriodDays
// old. db is the file, open.
inline constexpr int kCheckPeriodDays = 7;
bool quickCheckDue(Database& db, const QDate& today);
// Notes a sound check of the file: a new check mark written into it (through `open`, or a
// connection of its own) and kept with the file's stamp in the data folder's record. Needs the
// data folder's lock; nothing without it.
void recordSoundCheck(const QString& path, Database* open = nullptr);

// Schema upgrade and the one-time acronym and folder migration of the register; idempotent,
// silent. A register not open (it could not be opened) is upgraded on a connection of its own.
void Atualiza_Banco(Database& db);

// The parameters-invalid flag's rule: 1 when any of the four does not exist as it must.
int parametersInvalid(const Parameters& params);

// Compaction of ZAV.mdb (the shell asks its two questions first). The database under its own
// name is at every moment either the old one or the complete compacted one. Refused (busy) while
// the run's own connection to it (running; null: the run has none) is open.
struct CompactOutcome {
    enum class Status { Compacted, NoDatabase, AccessDenied, Failed };
    Status status = Status::Failed;
    DbError error;
};
CompactOutcome compactDatabase(const Database* running);

}  // namespace zav::store
