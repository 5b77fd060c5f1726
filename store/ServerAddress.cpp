/*
 * Splits a server connection text into its parts, opens the connection, and sorts failures into
 * kinds a user can be told about. parse lets libpq read the text and settles whether the host is
 * local; connect hands the same text back to libpq with settings laid over it. connectionError
 * gives a failed connection an SQLSTATE, faultOf turns that into a ServerFault, and
 * serverFaultText words it in Portuguese.
 */
#include "store/ServerAddress.h"

#include <libpq-fe.h>

#include <QList>
#include <QPair>

namespace zav::store {

namespace {

// libpq accepts a comma-separated list of hosts and may connect to any of them, so one remote name
// makes the whole list remote: "localhost,db1" is not local. An empty entry or one starting with a
// slash means a socket.
bool isLocalHost(const QString& host) {
    if (host.isEmpty()) return true;
    for (const QString& one : host.split(u',')) {
        const QString h = one.trimmed();
        if (!(h.isEmpty() || h.startsWith(u'/') || h == u"localhost" || h == u"127.0.0.1" ||
              h == u"::1"))
            return false;
    }
    return true;
}

// With these modes libpq gives up when TLS cannot be had; its other modes, such as prefer, may go
// on in plain text.
bool isTlsMode(const QString& mode) {
    return mode == u"require" || mode == u"verify-ca" || mode == u"verify-full";
}

}  // namespace

ServerAddress ServerAddress::parse(const QString& text) {
    ServerAddress address;
    address.m_text = text.trimmed();
    const QByteArray utf8 = address.m_text.toUtf8();
    char* message = nullptr;
    // An empty text is kept from PQconninfoParse, which would accept it as a connection made of
    // defaults alone.
    PQconninfoOption* options = address.m_text.isEmpty() ? nullptr
                                                         : PQconninfoParse(utf8.constData(), &message);
    if (!options) {
        address.m_problem = QStringLiteral("A conexão \"%1\" não é um endereço de servidor válido.")
                                .arg(address.m_text);
        PQfreemem(message);
        return address;
    }
    // The array holds every keyword libpq knows and ends at a null one; those the text does not
    // set have no value and are skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        const QString keyword = QString::fromLatin1(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // Only the problem is recorded and the loop goes on, so the other parts are still filled
        // in while isValid() already answers false.
        if (keyword == u"password")
            address.m_problem = QStringLiteral(
                "A conexão não pode conter a senha: guarde-a no arquivo ~/.pgpass (ou num arquivo "
                "de serviço) do usuário de cada estação.");
        else if (keyword == u"host" || (keyword == u"hostaddr" && address.m_host.isEmpty()))
            address.m_host = value;
        else if (keyword == u"port")
            address.m_port = value;
        else if (keyword == u"dbname")
            address.m_database = value;
        else if (keyword == u"user")
            address.m_user = value;
        else if (keyword == u"sslmode")
            address.m_sslmode = value;
    }
    PQconninfoFree(options);
    // With no host in the text libpq takes PGHOST, so the choice between local and TLS has to look
    // there too.
    const QString host = address.m_host.isEmpty() ? qEnvironmentVariable("PGHOST") : address.m_host;
    address.m_local = isLocalHost(host);
    return address;
}

// Parts the text leaves out come from the environment variables libpq reads. Host db1, port 5433,
// database zav and user desk give "db1:5433/zav (desk)"; a port the text does not name is left
// out.
QString ServerAddress::place() const {
    const QString host = m_host.isEmpty() ? qEnvironmentVariable("PGHOST", QStringLiteral("localhost"))
                                          : m_host;
    QString out = host;
    if (!m_port.isEmpty()) out += u':' + m_port;
    out += u'/' + (m_database.isEmpty() ? qEnvironmentVariable("PGDATABASE") : m_database);
    const QString user = m_user.isEmpty() ? qEnvironmentVariable("PGUSER") : m_user;
    if (!user.isEmpty()) out += QStringLiteral(" (%1)").arg(user);
    return out;
}

pg_conn* ServerAddress::connect(const QByteArray& password) const {
    QList<QPair<QByteArray, QByteArray>> pairs;
    const auto add = [&pairs](const char* key, const QByteArray& value) {
        pairs.append(qMakePair(QByteArray(key), value));
    };
    add("dbname", m_text.toUtf8());  // expanded: the settings after it override the text's
    // A text that asks for verify-ca or verify-full keeps it, since require would lower its
    // checks.
    if (requiresTls() && !isTlsMode(m_sslmode)) add("sslmode", "require");
    add("application_name", "zav");
    if (!m_text.contains(QStringLiteral("connect_timeout"))) add("connect_timeout", "10");
    // An empty password is not passed at all, which leaves libpq to look in ~/.pgpass.
    if (!password.isEmpty()) add("password", password);
    // These pointers borrow the bytes held by pairs, which must stay alive and unchanged until
    // PQconnectdbParams returns.
    QList<const char*> keys, values;
    for (const auto& [key, value] : pairs) {
        keys.append(key.constData());
        values.append(value.constData());
    }
    // libpq takes no count; a null key ends the lists.
    keys.append(nullptr);
    values.append(nullptr);
    // The final 1 makes libpq expand dbname as a whole connection text. A failed attempt also
    // returns an object, holding the message, so the caller tests PQstatus and calls PQfinish
    // either way.
    return PQconnectdbParams(keys.constData(), values.constData(), 1);
}

// A connection that did not open has no result to take an SQLSTATE from, so the state is worked
// out here. The codes 14 and 23 are those store/ServerEngine.cpp names kCantOpen and kAuth.
DbError connectionError(pg_conn* conn) {
    DbError e;
    e.message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
    e.code = 14;
    e.state = QStringLiteral("08001");
    // Having used a password is not enough: the login may have passed and the database be missing,
    // so the message must speak of a password too, unless the server asked for one and none was
    // found.
    if (conn && (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn)) &&
        (e.message.contains(u"password") || PQconnectionNeedsPassword(conn))) {
        e.state = QStringLiteral("28P01");
        e.code = 23;
    } else if (e.message.contains(QStringLiteral("does not exist")) &&
               e.message.contains(QStringLiteral("database"))) {
        e.state = QStringLiteral("3D000");
    }
    return e;
}

ServerFault faultOf(const DbError& error) {
    if (!error.isError()) return ServerFault::None;
    if (error.state.startsWith(u"28")) return ServerFault::WrongPassword;
    if (error.state == u"3D000") return ServerFault::NoDatabase;
    // Tested before the 08 class below: connectionError gives a TLS refusal the state 08001, which
    // would otherwise read as Unreachable.
    if (error.message.contains(QStringLiteral("SSL")) &&
        (error.message.contains(QStringLiteral("does not support")) ||
         error.message.contains(QStringLiteral("required"))))
        return ServerFault::NoTls;
    if (error.code == 5) return ServerFault::Busy;
    if (error.state.startsWith(u"08") || error.state.startsWith(u"57P")) return ServerFault::Unreachable;
    return ServerFault::Other;
}

QString serverFaultText(ServerFault fault, const QString& place, const DbError& error) {
    switch (fault) {
    case ServerFault::Unreachable:
        return QStringLiteral("O servidor %1 não responde: %2").arg(place, error.message);
    case ServerFault::WrongPassword:
        return QStringLiteral("O servidor %1 recusou a senha do usuário.").arg(place);
    case ServerFault::NoDatabase:
        return QStringLiteral("O servidor %1 não tem esse banco de dados.").arg(place);
    case ServerFault::NoTls:
        return QStringLiteral("O servidor %1 não oferece conexão cifrada (TLS), que uma conexão "
                              "fora desta máquina exige.").arg(place);
    case ServerFault::Busy:
        return QStringLiteral("O servidor %1 está ocupado: %2").arg(place, error.message);
    // Both leave the switch for the general text; with no default label, the compiler can warn
    // when a new ServerFault has no case.
    case ServerFault::None:
    case ServerFault::Other:
        break;
    }
    return QStringLiteral("O servidor %1 falhou: %2").arg(place, error.text());
}

}  // namespace zav::store
