// The server's side of Database and Statement (the file's side is store/Database.cpp).

#include "store/ServerStatement.h"

#include <libpq-fe.h>

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include "store/Dialect.h"
#include "store/ServerAddress.h"


namespace zav::store {

namespace {

// The file engine's numbers for the kinds of failure the callers tell apart.
constexpr int kError = 1;
constexpr int kBusy = 5;
constexpr int kCantOpen = 14;
constexpr int kConstraint = 19;
// The extended code keeps the general one in its low byte: 19 + 8 * 256 = 2067, and 2067 & 255 is
// 19 again.
constexpr int kConstraintUnique = 19 | (8 << 8);
constexpr int kAuth = 23;
constexpr int kMisuse = 21;

int codeOfState(const QString& state) {
    // The exact state comes before its class: 23505 also starts with 23 and would lose its meaning
    // as a duplicate key.
    if (state == u"23505") return kConstraintUnique;
    if (state.startsWith(u"23")) return kConstraint;
    // Serialization failure, deadlock and lock not available: another session was in the way, and
    // the same work may succeed later. faultOf reads this code as Busy.
    if (state == u"40001" || state == u"40P01" || state == u"55P03") return kBusy;
    if (state.startsWith(u"08") || state.startsWith(u"57P")) return kCantOpen;
    if (state.startsWith(u"28")) return kAuth;
    if (state == u"3D000") return kCantOpen;
    return kError;
}

// Types of the server's answers, by their numbers in its catalog.
enum : unsigned { kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
                  kFloat4 = 700, kFloat8 = 701, kNumeric = 1700 };

bool isWhole(unsigned type) { return type == kInt8 || type == kInt2 || type == kInt4 || type == kOid; }

// The server gives each parameter the type its place in the statement asks for. A parameter whose
// place tells nothing ("?2 IS NULL OR ...", or one a statement does not use) is text, as the
// file's engine would compare it.
bool prepareNamed(pg_conn* conn, const QByteArray& name, const QByteArray& text, DbError* error);

}  // namespace

// Builds a DbError from a failed result, or from the connection when there is no result. The
// strings are copied, so the caller may clear the result afterwards.
DbError serverError(pg_conn* conn, const pg_result* result) {
    DbError e;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    e.state = state ? QString::fromLatin1(state) : QString();
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    e.message = QString::fromUtf8(primary ? primary : (conn ? PQerrorMessage(conn) : "")).trimmed();
    // A lost connection often gives no SQLSTATE. With 08006 filled in, codeOfState answers
    // kCantOpen and faultOf Unreachable, so worthRetrying is true.
    if (e.state.isEmpty() && (!conn || PQstatus(conn) != CONNECTION_OK))
        e.state = QStringLiteral("08006");  // the connection is gone
    e.code = e.state.isEmpty() ? kError : codeOfState(e.state);
    return e;
}

// Closing the session also drops its prepared statements on the server; their names are kept in
// this same object, so both go together.
ServerLink::~ServerLink() {
    if (conn) PQfinish(conn);
}

namespace {

// A statement the server refuses inside a transaction would end it: each try is a savepoint.
bool runPlain(pg_conn* conn, const char* sql) {
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

bool prepareTried(pg_conn* conn, const QByteArray& name, const QByteArray& text,
                  const std::vector<unsigned>& types, DbError* error) {
    // Outside a transaction a refused prepare ends nothing, and SAVEPOINT would itself be an error
    // there.
    const bool inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (inTransaction) runPlain(conn, "SAVEPOINT zav_preparo");
    PGresult* made = PQprepare(conn, name.constData(), text.constData(), int(types.size()),
                               types.empty() ? nullptr : types.data());
    const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    if (!ok) *error = serverError(conn, made);
    PQclear(made);
    if (inTransaction) {
        // ROLLBACK TO makes the transaction usable again but leaves the savepoint standing, so the
        // release below is needed after success and failure alike.
        if (!ok) runPlain(conn, "ROLLBACK TO SAVEPOINT zav_preparo");
        runPlain(conn, "RELEASE SAVEPOINT zav_preparo");
    }
    return ok;
}

// Prepares with no types given, and each time the server cannot tell the type of one parameter,
// declares that one as text and tries again. If $2 is refused, types becomes {0, 25}; the 0 still
// leaves $1 for the server to work out. Any other error is returned as it is.
bool prepareNamed(pg_conn* conn, const QByteArray& name, const QByteArray& text, DbError* error) {
    std::vector<unsigned> types;
    static const QRegularExpression untyped(
        QStringLiteral("(could not determine data type) of parameter \\$(\\d+)"));
    for (;;) {
        const bool ok = prepareTried(conn, name, text, types, error);
        if (ok) return true;
        const QRegularExpressionMatch match = untyped.match(error->message);
        const int position = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (position < 1) return false;
        if (types.size() < size_t(position)) types.resize(size_t(position), 0);
        unsigned& type = types[size_t(position - 1)];
        // A parameter already declared as text and refused again ends the loop; each further round
        // therefore settles a new parameter, and the tries are bounded by their number.
        if (type != 0) return false;
        type = kText;
    }
}

}  // namespace

// On failure the Database returned has no server link and the reason is in error. No password is
// passed on, so libpq finds it by its own means.
Database Database::connect(const QString& connection, DbError* error) {
    Database db;
    const ServerAddress address = ServerAddress::parse(connection);
    if (!address.isValid()) {
        if (error) *error = DbError{kMisuse, address.problem(), QStringLiteral("08001")};
        return db;
    }
    auto link = std::make_unique<ServerLink>();
    link->conn = address.connect();
    if (PQstatus(link->conn) != CONNECTION_OK) {
        // The message is copied out here because link closes the failed connection when the
        // function returns.
        if (error) *error = connectionError(link->conn);
        return db;
    }
    // Text travels as UTF-8 whatever the desk's locale; no notices on the desks' consoles.
    PQsetClientEncoding(link->conn, "UTF8");
    PQsetNoticeProcessor(link->conn, [](void*, const char*) {}, nullptr);
    // The link is handed over only once the connection is up and set, so a Database with m_server
    // has opened its session.
    db.m_server = std::move(link);
    db.m_path = address.text();
    if (error) *error = DbError{};
    return db;
}

pg_conn* Database::serverHandle() const { return m_server ? m_server->conn : nullptr; }

// Each translated text is prepared once per connection and found again by that text; the statement
// returned only carries the name, its own values and its own result.
Statement Database::prepareOnServer(const QString& sql) {
    const QByteArray text = serverSql(sql);
    Statement statement;
    auto server = std::make_unique<ServerStatement>();
    // A bare pointer: the Database must stay alive, and in the same place, for as long as the
    // statement is used.
    server->db = this;
    auto found = m_server->prepared.constFind(text);
    if (found == m_server->prepared.constEnd()) {
        // Names run zav1, zav2 and so on from the size of the map, so entries must not be removed
        // from it, or a name still in use would be given again. A refused text is not entered, and
        // its number goes to the next one.
        const QByteArray name = "zav" + QByteArray::number(m_server->prepared.size() + 1);
        if (!prepareNamed(m_server->conn, name, text, &m_lastError)) {
            statement.m_error = m_lastError;
            return statement;
        }
        found = m_server->prepared.insert(text, name);
    }
    server->name = found.value();
    // The server is asked how many parameters the text has; that count sizes both lists, and every
    // parameter is NULL until bind sets it.
    PGresult* described = PQdescribePrepared(m_server->conn, server->name.constData());
    const int parameters = PQresultStatus(described) == PGRES_COMMAND_OK ? PQnparams(described) : 0;
    PQclear(described);
    server->values.resize(size_t(parameters));
    server->binary.resize(size_t(parameters), 0);
    m_lastError = DbError{};
    statement.m_db = this;
    statement.m_server = std::move(server);
    return statement;
}

// Sends SQL already written for the server, without the serverSql translation that prepareOnServer
// applies.
bool Database::execServerText(const QString& sql) {
    if (!m_server) {
        m_lastError = DbError{kMisuse, QStringLiteral("not a server")};
        return false;
    }
    return execOnServer(sql.toUtf8());
}

bool Database::execOnServer(const QByteArray& text) {
    if (text.trimmed().toUpper().startsWith("PRAGMA")) {
        m_lastError = DbError{kMisuse, QStringLiteral("not a statement for a server")};
        return false;
    }
    PGresult* result = PQexec(m_server->conn, text.constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    m_lastError = ok ? DbError{} : serverError(m_server->conn, result);
    // PQcmdTuples gives the count as text: "3" after an insert of three rows, and an empty string,
    // read as 0, after a CREATE TABLE.
    if (ok) m_server->changes = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    return ok;
}

ServerStatement::~ServerStatement() { clear(); }

// Drops the result and goes back to before the first row. The bound values stay, so the statement
// can run again with them.
void ServerStatement::clear() {
    if (result) PQclear(result);
    result = nullptr;
    row = -1;
    executed = false;
}

// Positions count from 1, as in ?1. One outside the statement's parameters is ignored, with no
// error.
void ServerStatement::bind(int position, std::optional<QByteArray> value, bool bytes) {
    if (position < 1 || size_t(position) > values.size()) return;
    values[size_t(position - 1)] = std::move(value);
    binary[size_t(position - 1)] = bytes ? 1 : 0;
}

bool ServerStatement::run(DbError* error) {
    clear();
    std::vector<const char*> pointers(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0);
    std::vector<int> formats(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        // Only an unset value is sent as NULL, by its null pointer; an empty string has a pointer
        // and arrives as an empty text.
        if (!values[i]) continue;
        pointers[i] = values[i]->constData();
        // libpq uses the length for binary values only; a text value is read up to its closing
        // zero byte, which QByteArray supplies.
        lengths[i] = int(values[i]->size());
        formats[i] = binary[i];
    }
    pg_conn* conn = db->m_server->conn;
    // The final 0 asks for answers in text form, which integer() and value() count on when they
    // read numbers and bytes.
    result = PQexecPrepared(conn, name.constData(), int(values.size()), pointers.data(),
                            lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    executed = true;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = serverError(conn, result);
        clear();
        return false;
    }
    // An answer with rows leaves the count of the last change as it was.
    if (status == PGRES_COMMAND_OK) db->m_server->changes = QByteArray(PQcmdTuples(result)).toInt();
    return true;
}

int ServerStatement::rows() const { return result ? PQntuples(result) : 0; }
int ServerStatement::columnCount() const { return result ? PQnfields(result) : 0; }
QString ServerStatement::columnName(int column) const {
    return result ? QString::fromUtf8(PQfname(result, column)) : QString();
}

// Also true with no result, before the first row, after the last one and for a column past the
// end, so the readers below can test this alone before touching the result.
bool ServerStatement::isNull(int column) const {
    return !result || row < 0 || row >= rows() || column >= columnCount() ||
           PQgetisnull(result, row, column);
}

// The view points into the result and is valid only until the next clear() or run().
QByteArrayView ServerStatement::bytes(int column) const {
    if (isNull(column)) return {};
    return QByteArrayView(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

// A comparison's answer reads as the file's 1 and 0.
QString ServerStatement::text(int column) const {
    if (isNull(column)) return {};
    const QByteArrayView raw = bytes(column);
    if (PQftype(result, column) == kBool) return raw == "t" ? QStringLiteral("1") : QStringLiteral("0");
    return QString::fromUtf8(raw);
}

qint64 ServerStatement::integer(int column) const {
    if (isNull(column)) return 0;
    const QByteArrayView raw = bytes(column);
    if (PQftype(result, column) == kBool) return raw == "t" ? 1 : 0;
    bool whole = false;
    const qint64 n = raw.toLongLong(&whole);
    // A value with decimals is cut toward zero, so "12.50" gives 12; a text that is no number
    // gives 0.
    return whole ? n : qint64(raw.toDouble());
}

QVariant ServerStatement::value(int column) const {
    if (isNull(column)) return {};
    const unsigned type = PQftype(result, column);
    const QByteArrayView raw = bytes(column);
    if (isWhole(type) || type == kBool) return QVariant::fromValue<qint64>(integer(column));
    if (type == kNumeric) {
        // A sum of whole numbers is a whole number, as the file's engine gives it.
        bool whole = false;
        // The server's sum over a bigint column is numeric: "1500" becomes the whole number 1500,
        // while an average such as "12.50" stays a double.
        const qint64 n = raw.toLongLong(&whole);
        if (whole) return QVariant::fromValue<qint64>(n);
        return raw.toDouble();
    }
    if (type == kFloat4 || type == kFloat8) return raw.toDouble();
    // In text form the bytes come escaped: \x4142 stands for the two bytes "AB". PQunescapeBytea
    // reads up to the zero byte that PQgetvalue puts after each value.
    if (type == kBytea) {
        size_t length = 0;
        unsigned char* plain =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw.data()), &length);
        // Copied because the decoded buffer belongs to libpq and is released on the next line.
        const QByteArray out(reinterpret_cast<const char*>(plain), qsizetype(length));
        PQfreemem(plain);
        return out;
    }
    return text(column);
}

}  // namespace zav::store
