#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::store {

// Where a data folder's register lives on a server: the connection text of ZAV.ini's
// [Servidor] Conexao (a postgresql:// address or the client library's key=value pairs). The
// password is never part of it: the client library finds it in the user's ~/.pgpass or service
// file, or the window asks for it (connectWithPassword). A server off the local machine (any
// host but a socket folder, localhost, 127.0.0.1 or ::1) is reached over TLS only: a connection
// text that asks for less is raised to sslmode=require, so that a server offering no TLS is
// refused and says so.
class ServerAddress {
public:
    static ServerAddress parse(const QString& text);

    bool isValid() const { return m_problem.isEmpty(); }
    // Why the text is refused (in Portuguese, for the user): not a connection text, or one that
    // carries a password.
    QString problem() const { return m_problem; }
    QString text() const { return m_text; }
    // The place for a user to read: "host:port/database (user)", no password ever.
    QString place() const;
    bool isLocal() const { return m_local; }
    bool requiresTls() const { return !m_local; }

    // Connects (the caller owns the connection and finishes it).
    pg_conn* connect(const QByteArray& password = QByteArray()) const;

private:
    QString m_text;
    QString m_problem;
    QString m_host, m_port, m_database, m_user, m_sslmode;
    bool m_local = true;
};

// What kind of failure a server's error is, for the message that names it.
enum class ServerFault {
    None,
    Unreachable,    // no server answers there, or it stopped in the middle
    WrongPassword,  // the server refused the role's password (or it has none to give)
    NoDatabase,     // the server has no database of that name
    NoTls,          // the server offers no TLS, which a connection off the machine requires
    Busy,           // another session holds what the run wants
    Other
};
ServerFault faultOf(const DbError& error);
// A server that stopped, restarted or kept what the run wants: the run ends with the busy status
// (try again); any other fault is a refusal.
inline bool worthRetrying(const DbError& error) {
    const ServerFault fault = faultOf(error);
    return fault == ServerFault::Unreachable || fault == ServerFault::Busy;
}
// The error of a connection that did not open.
DbError connectionError(pg_conn* conn);
// The user's message for a fault of a server named by `place`.
QString serverFaultText(ServerFault fault, const QString& place, const DbError& error);

}  // namespace zav::store
