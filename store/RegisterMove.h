#pragma once

#include <QList>
#include <QString>

#include "store/Database.h"

namespace zav::store {

// Moving a data folder's register onto a server: every table of its ZAV.mdb that the register
// keeps (not the file's own check mark, nor the counters, which the server's triggers keep) is
// copied into an empty server database, in one transaction on the server: the register is made
// there, the rows are copied in their order, and before the commit each table's row count and
// the sum of each of its whole-number columns are compared with the file's. Any difference, any
// refusal, undoes the whole copy. The file is only read: it stays as it was, and usable.
// A server database that already holds a register (or anything else) is refused.
struct MoveOutcome {
    enum class Status { Moved, NotEmpty, ServerRefused, Mismatch, Failed };
    Status status = Status::Failed;
    QString message;  // the refusal, plainly; or each table moved ("ZAV_Clientes: 36 linha(s)")
    QStringList tables;
    DbError error;
};
MoveOutcome moveToServer(Database& file, const QString& connection);

}  // namespace zav::store
