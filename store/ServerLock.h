#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::store {

// What a run writes, held in the server while it writes it. Desks on one register work at the
// same time; two runs that would write the same thing (a return being applied, the lots being
// numbered and built, the clients being imported) are kept apart by a lock in the server named
// after it, taken inside the run's transaction and let go with its commit or rollback, or with
// its session when the desk is killed or cut off. Readers never wait for it. A run that finds
// the lock taken waits up to folderLockWait() (store/FolderLock.h), then refuses naming who
// holds it ("em uso por ana@caixa2 desde 14:02"): each desk's session carries its user, machine
// and the time it took its lock.
//
// On the file nothing is taken: the data folder's lock already keeps writers apart.
struct ServerLockOutcome {
    bool held = true;
    QString holder;  // "ana@caixa2 desde 14:02"; empty when it could not be told
    DbError error;   // busy (5) with the refusal's text, or the server's failure
};
// `key` names the thing locked ("retorno <identity>", "lotes"); `what` says it to the user ("O
// retorno RET0001.Dbt").
ServerLockOutcome lockForTransaction(Database& db, const QString& key, const QString& what, int waitMs);
ServerLockOutcome lockForTransaction(Database& db, const QString& key, const QString& what);

// "<what> está em uso por <holder>." (or "por outra estação" when the holder is not known).
QString inUseText(const QString& what, const QString& holder);

// The name this desk gives its sessions: "user@machine".
QString deskName();

}  // namespace zav::store
