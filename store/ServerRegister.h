#pragma once

#include <QString>

#include "store/Database.h"
#include "store/ServerAddress.h"

namespace zav::store {

// A data folder whose register lives on a database server names it in its ZAV.ini:
//
//   [Servidor]
//   Conexao=postgresql://servidor.escritorio/zav?sslmode=verify-full
//
// Without that entry the register is the folder's own ZAV.mdb, as always. The folder keeps its
// parameters' files (remittances, returns, reports) on disk either way.
QString serverConnection();
// Writes (or, for an empty text, removes) the entry, keeping the file's other settings and its
// owner-only mode.
bool saveServerConnection(const QString& connection, DbError* error = nullptr);

// Opening the folder's register on its server. A database with nothing in it gets the register
// (its tables and every upgrade step); one of an older schema is upgraded by the first desk that
// opens it while the others wait for the server's lock; one that holds tables of another
// program, or of a newer version of this one, is refused and never touched.
struct ServerOpenOutcome {
    enum class Status {
        Opened,
        Unreachable,    // no server there, or it stopped
        WrongPassword,
        NoDatabase,
        NoTls,
        NotOurs,        // the database holds tables of another program
        Newer,          // a register of a newer version of the program
        Busy,           // another desk kept the upgrade's lock for the whole wait
        Failed
    };
    Status status = Status::Failed;
    DbError error;
    QString place;  // where the register is, for the messages (no password)
    bool made = false;  // the register was made in an empty database
    bool upgraded = false;
};
Database openServerRegister(const QString& connection, ServerOpenOutcome* outcome);
// What a folder on a server says to copia-seguranca and restaurar: the register's copy is the
// server's own (its custom-format dump, restored into an empty database), made with the server's
// tools by whoever keeps the server; the folder's files are copied as any folder is.
QString serverBackupText(const QString& connection);

// The message of an outcome that did not open.
QString serverOpenText(const ServerOpenOutcome& outcome);

}  // namespace zav::store
