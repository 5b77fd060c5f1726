#pragma once

#include <QList>

#include "store/Database.h"
#include "store/Parameters.h"

namespace zav::store {

// Opening (Abrir_Banco): makes the program's folder current, checks ZAV.mdb is there, repairs
// (integrity check), opens the main connection (store::mainDb()), creates ZAV_Parametro with its
// first row and folders when missing, loads the four parameters and judges them. The store
// reports; the shell words the messages and ends the program.
struct OpenOutcome {
    enum class Status {
        Opened,   // main connection open; params and paramsInvalid filled
        Missing,  // no ZAV.Mdb in the program's folder
        Damaged,  // repair failed: repairErrors holds each engine error
        Failed    // another failure: error ("number - description"); later steps undone
    };
    Status status = Status::Failed;
    QList<DbError> repairErrors;
    DbError error;
    Parameters params;     // valid when the row was read
    bool paramsLoaded = false;
    int paramsInvalid = 0;  // 1 when a parameter names no existing folder/file
};
OpenOutcome Abrir_Banco();

// Repair step: an integrity check of the file with the installation's password. Empty when the
// file is sound; otherwise each error found.
QList<DbError> Repara_Banco(const QString& path);

// Schema upgrade and the one-time acronym and folder migration; idempotent, silent.
void Atualiza_Banco();

// The parameters-invalid flag's rule: 1 when any of the four does not exist as it must.
int parametersInvalid(const Parameters& params);

// Compaction of ZAV.mdb (the shell asks its two questions first). The database under its own
// name is at every moment either the old one or the complete compacted one.
struct CompactOutcome {
    enum class Status { Compacted, NoDatabase, AccessDenied, Failed };
    Status status = Status::Failed;
    DbError error;
};
CompactOutcome compactDatabase();

}  // namespace zav::store
