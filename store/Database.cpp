/*
 * Runs SQL on either an encrypted SQLCipher file or a PostgreSQL session behind the same Database,
 * Statement and Transaction calls; preparing, binding, stepping and reading branch on m_server. A
 * Statement comes from prepare(), takes values by position from 1, and is then stepped with next()
 * and read by column from 0, or run through with exec(). A failure is kept in the Statement and
 * copied to its Database, and the Statement refuses to run again until reset(). Statements hold a
 * plain pointer to their Database, which must therefore outlive them and not be moved meanwhile.
 */
#include "store/Database.h"

#include "store/Dialect.h"
#include "store/EngineSettings.h"
#include "store/ServerStatement.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

#include <cstring>
#include <vector>

static_assert(SQLITE_VERSION_NUMBER < 3040000,
              "sqlite3.h must be SQLCipher's header, not the system SQLite's");

namespace zav::store {

namespace {

DbError errorOf(sqlite3* db, int code) {
    DbError e;
    // An error built from SQLITE_OK would carry a success code, so the general one replaces it.
    // The message is the connection's latest and must be read before another call on db changes
    // it.
    e.code = code == SQLITE_OK ? SQLITE_ERROR : code;
    e.message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return e;
}

int& busyTimeoutSetting() {
    static int ms = 5000;
    return ms;
}

}  // namespace

DatabaseKey DatabaseKey::raw(const QByteArray& bytes) {
    DatabaseKey key;
    key.m_raw = true;
    key.m_secret = bytes;
    return key;
}

DatabaseKey DatabaseKey::random() {
    QByteArray bytes(32, Qt::Uninitialized);
    // The count is in 32-bit words: 8 of them fill the 32 bytes. system() draws on the operating
    // system's random source.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return raw(bytes);
}

DatabaseKey DatabaseKey::fromHex(const QString& hex) {
    QByteArray text = hex.trimmed().toLatin1();
    DatabaseKey key = fromHex(QByteArrayView(text));
    wipe(text);
    return key;
}

DatabaseKey DatabaseKey::fromHex(QByteArrayView hex) {
    hex = hex.trimmed();
    // Text that is not exactly 64 hex digits gives a raw key with no bytes, here and in the loop
    // below; there is no other sign of the failure.
    if (hex.size() != 64) return raw(QByteArray());
    QByteArray bytes(32, Qt::Uninitialized);
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < 32; ++i) {
        const int high = digit(hex.at(2 * i));
        const int low = digit(hex.at(2 * i + 1));
        if (high < 0 || low < 0) {
            wipe(bytes);
            return raw(QByteArray());
        }
        // Two digits make one byte: '7' and 'f' give 7 * 16 + 15 = 127.
        bytes[i] = char(high * 16 + low);
    }
    return raw(bytes);
}

QString DatabaseKey::hex() const { return m_raw ? QString::fromLatin1(m_secret.toHex()) : QString(); }

QByteArray DatabaseKey::engineText() const {
    if (!m_raw) return m_secret;
    // Written in place, with no copy of the key left behind in a temporary.
    static const char digits[] = "0123456789abcdef";
    // The three extra characters are the x and the two quotes, so a 32-byte key gives 67.
    // SQLCipher takes 64 hex digits in this form as the key itself, with no passphrase derivation.
    QByteArray text(3 + 2 * m_secret.size(), Qt::Uninitialized);
    char* out = text.data();
    *out++ = 'x';
    *out++ = '\'';
    for (const char c : m_secret) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 0xf];
    }
    *out = '\'';
    return text;
}

void wipe(QByteArray& bytes) {
    // constData() keeps the array from detaching: data() on a shared one would copy it and clear
    // the copy. Other arrays sharing the buffer therefore turn to zeros too. Data without a buffer
    // of its own, such as a literal, may lie in read-only memory and is skipped. explicit_bzero is
    // a write the compiler may not drop.
    if (bytes.data_ptr().isMutable() && bytes.size() > 0)
        ::explicit_bzero(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    bytes = QByteArray();
}

void wipe(QString& text) {
    if (text.data_ptr().isMutable() && text.size() > 0)
        ::explicit_bzero(const_cast<QChar*>(text.constData()), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

bool isBusyError(const DbError& error) {
    // Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = error.code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int Database::busyTimeout() { return busyTimeoutSetting(); }
// Changes the value open() reads; connections already open keep the timeout they were given.
void Database::setBusyTimeout(int ms) { busyTimeoutSetting() = ms; }

Database::Database() = default;
Database::~Database() { close(); }

Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_path(std::move(other.m_path)),
      m_key(std::move(other.m_key)),
      m_server(std::move(other.m_server)),
      m_lastError(other.m_lastError) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The connection held so far is closed first, or its handle would be lost when m_db is
        // overwritten.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_key = std::move(other.m_key);
        m_lastError = other.m_lastError;
        m_server = std::move(other.m_server);
    }
    return *this;
}

// On failure the returned Database holds no handle, and error, when given, has the reason. Without
// Mode::Create a missing file is such a failure.
Database Database::open(const QString& path, const DatabaseKey& key, DbError* error, Mode mode) {
    Database db;
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0) |
                      connectionFlags();
    const QByteArray file = path.toUtf8();
    // A file that holds pages was made with one page size or the other (one whose length is no
    // whole number of large pages can only have small ones); a new one gets the current size.
    const QFileInfo info(path);
    const qint64 length = info.isFile() ? info.size() : 0;
    std::vector<int> sizes;
    for (const int size : kOpeningPageSizes) {
        // A length that is no multiple of a page size rules that size out: 5120 bytes would
        // exclude 4096 but not 1024. An empty or missing file divides by every size, so the second
        // condition keeps just the first entry of kOpeningPageSizes for it.
        if (length % size == 0 && (length > 0 || sizes.empty())) sizes.push_back(size);
    }
    // The loop below has to run at least once; with no size to try, rc would stay SQLITE_OK and a
    // null handle would pass for an open database.
    if (sizes.empty()) sizes.push_back(kLegacyPageSize);
    sqlite3* handle = nullptr;
    int rc = SQLITE_OK;
    for (const int pageSize : sizes) {
        if (handle) sqlite3_close(handle);  // the size before did not fit the file
        handle = nullptr;
        rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
        if (rc != SQLITE_OK) break;
        // Before the first read: a file another connection is committing to is waited for.
        sqlite3_busy_timeout(handle, busyTimeoutSetting());
        QByteArray text = key.engineText();
        rc = sqlite3_key(handle, text.constData(), int(text.size()));
        std::memset(text.data(), 0, size_t(text.size()));
        // The page size before the engine reads a page; the first read proves the key and the
        // page size together.
        if (rc == SQLITE_OK && !setPageSize(handle, pageSize)) rc = sqlite3_errcode(handle);
        // sqlite3_key accepts a wrong key without complaint; this query makes the engine read and
        // decrypt the first page.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // A wrong key and a wrong page size both show as SQLITE_NOTADB, so that result alone is
        // worth another size; success, a busy file or an I/O error ends the search. If no size
        // fits, the code stays in rc and is reported.
        if (rc != SQLITE_NOTADB) break;
    }
    if (rc != SQLITE_OK) {
        // The message belongs to the handle and is read before the close. A failed open can still
        // leave a handle that needs closing, and closing null does nothing.
        if (error) *error = errorOf(handle, rc);
        sqlite3_close(handle);
        return db;
    }
    applyEngineSettings(handle);
    db.m_db = handle;
    db.m_path = path;
    db.m_key = key;
    if (error) *error = DbError{};
    return db;
}

bool Database::rekey(const DatabaseKey& key) {
    if (!m_db) {  // a server keeps its data under its own access rules, not a key
        m_lastError = DbError{SQLITE_MISUSE, QStringLiteral("database is not open")};
        return false;
    }
    QByteArray text = key.engineText();
    const int rc = sqlite3_rekey(m_db, text.constData(), int(text.size()));
    std::memset(text.data(), 0, size_t(text.size()));
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    // Taken over after the engine's success, so m_key still matches the file when the change
    // fails.
    m_key = key;
    m_lastError = DbError{};
    return true;
}

void Database::close() {
    if (m_db) {
        // With statements still unfinalized, sqlite3_close would refuse; the v2 call lets the
        // connection linger until the last of them is finalized, so a Statement may be destroyed
        // after close().
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_server.reset();
}

void Database::setError(int code) { m_lastError = errorOf(m_db, code); }

Statement Database::prepare(const QString& sql) {
    if (m_server) return prepareOnServer(sql);
    sqlite3_stmt* stmt = nullptr;
    if (!m_db) {
        m_lastError = DbError{SQLITE_MISUSE, QStringLiteral("database is not open")};
        // The caller gets a Statement that carries the error: binding does nothing and next() and
        // exec() return false, so one check at the end is enough.
        Statement invalid;
        invalid.m_error = m_lastError;
        return invalid;
    }
    const QByteArray text = sql.toUtf8();
    // The first statement in sql is compiled and the rest ignored; exec() is the call that runs
    // several. Blank SQL succeeds with a null stmt, which gives a Statement without rows or error.
    int rc = sqlite3_prepare_v2(m_db, text.constData(), text.size(), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc);
        Statement invalid;
        invalid.m_error = m_lastError;
        return invalid;
    }
    m_lastError = DbError{};
    return Statement(this, stmt);
}

bool Database::exec(const QString& sql) {
    if (m_server) return execOnServer(serverSql(sql));
    if (!m_db) {
        m_lastError = DbError{SQLITE_MISUSE, QStringLiteral("database is not open")};
        return false;
    }
    char* message = nullptr;
    // When one of several statements fails, those before it stay in effect unless a transaction
    // encloses them. The allocated message is freed unread, since setError takes the text from the
    // handle.
    int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    m_lastError = DbError{};
    return true;
}

qint64 Database::lastInsertId() const {
    if (m_server) {
        // The number the session's last identity column gave.
        PGresult* result = PQexec(m_server->conn, "SELECT lastval()");
        const qint64 id = PQresultStatus(result) == PGRES_TUPLES_OK
                              ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong() : 0;
        PQclear(result);
        return id;
    }
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}
int Database::changes() const {
    if (m_server) return m_server->changes;
    return m_db ? sqlite3_changes(m_db) : 0;
}

Statement::Statement() = default;
Statement::Statement(Database* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db),
      m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_server(std::move(other.m_server)),
      m_error(other.m_error) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_server = std::move(other.m_server);
        m_error = other.m_error;
    }
    return *this;
}

void Statement::fail(int code) {
    m_error = errorOf(m_db ? m_db->handle() : nullptr, code);
    if (m_db) m_db->setError(m_error);
}

void Statement::fail(const DbError& error) {
    m_error = error;
    if (m_db) m_db->setError(m_error);
}

namespace {

// A value as the server reads it from text: whole numbers, dates and times as the file keeps
// them; bytes go as they are.
std::optional<QByteArray> serverText(const QVariant& value, bool* bytes) {
    *bytes = false;
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to read back the same double; fewer could change
        // its last bits.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
    case QMetaType::QByteArray:
        *bytes = true;
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

}  // namespace

namespace {

// A date as "yyyy-MM-dd", written by hand: the general formatter costs more than a row's update.
int bindDate(sqlite3_stmt* stmt, int position, const QDate& date) {
    const int year = date.year();
    // These dates do not fit the fixed layout below. An invalid one formats to no characters, so
    // the column gets empty text, not null.
    if (!date.isValid() || year < 1 || year > 9999)
        return sqlite3_bind_text(stmt, position, date.toString(Qt::ISODate).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    char text[10];
    const int parts[3] = {year, date.month(), date.day()};
    const int widths[3] = {4, 2, 2};
    char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i) *p++ = '-';
        // Digits are filled from the right and padded with zeros: 2024 sets p[3] to 4, then p[2]
        // to 2, p[1] to 0 and p[0] to 2, and month 3 becomes 03.
        for (int d = widths[i] - 1, v = parts[i]; d >= 0; --d, v /= 10) p[d] = char('0' + v % 10);
        p += widths[i];
    }
    // text has no terminator, so the length 4 + 1 + 2 + 1 + 2 = 10 is passed; SQLITE_TRANSIENT
    // makes the engine copy the local array before it goes away.
    return sqlite3_bind_text(stmt, position, text, 10, SQLITE_TRANSIENT);
}

// A value that is not null, bound as the engine's type for its own.
int bindValue(sqlite3_stmt* stmt, int position, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, position, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, position, value.toDouble());
    case QMetaType::QDate:
        return bindDate(stmt, position, value.toDate());
    case QMetaType::QTime:
        return sqlite3_bind_text(stmt, position,
                                 value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, position, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    }
}

}  // namespace

Statement& Statement::bind(int position, const QVariant& value) {
    if (m_server) {
        bool bytes = false;
        std::optional<QByteArray> text = serverText(value, &bytes);
        m_server->bind(position, std::move(text), bytes);
        return *this;
    }
    if (!m_stmt) return *this;
    const int rc = !value.isValid() || value.isNull() ? sqlite3_bind_null(m_stmt, position)
                                                      : bindValue(m_stmt, position, value);
    // A position the SQL does not have is caught here, and the kept error stops next() and exec()
    // from running with a value missing.
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bindInteger(int position, qint64 value) {
    if (m_server) {
        m_server->bind(position, QByteArray::number(value));
        return *this;
    }
    if (!m_stmt) return *this;
    if (const int rc = sqlite3_bind_int64(m_stmt, position, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bindUtf8(int position, QByteArrayView text) {
    if (m_server) {
        m_server->bind(position, text.toByteArray());
        return *this;
    }
    if (!m_stmt) return *this;
    // A null pointer would bind SQL null; the empty literal keeps an empty view as empty text.
    const int rc = sqlite3_bind_text(m_stmt, position, text.data() ? text.data() : "",
                                     int(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

bool Statement::next() {
    if (m_server) {
        if (m_error.isError()) return false;
        // Read through, the statement runs again, as the file's engine starts it afresh.
        if (!m_server->executed || m_server->row >= m_server->rows()) {
            if (!m_server->run(&m_error)) {
                fail(m_error);
                return false;
            }
        }
        // Past the last row, row equals rows(), which is the state that makes the following call
        // run the statement again.
        if (++m_server->row < m_server->rows()) return true;
        return false;
    }
    if (!m_stmt || m_error.isError()) return false;
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    // False means either the end of the rows or a failure; the statement's error tells them apart.
    if (rc != SQLITE_DONE) fail(rc);
    return false;
}

bool Statement::exec() {
    if (m_server) {
        if (m_error.isError()) return false;
        const bool ran = m_server->run(&m_error);
        if (!ran) fail(m_error);
        m_server->clear();
        return ran;
    }
    if (!m_stmt || m_error.isError()) return false;
    int rc;
    // Rows are stepped over and dropped, because a statement that returns some has not finished
    // until SQLITE_DONE.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        fail(rc);
        sqlite3_reset(m_stmt);
        return false;
    }
    // The reset ends the statement's hold on the file but keeps its bindings, so a repeated exec()
    // needs just the changed values bound again.
    sqlite3_reset(m_stmt);
    return true;
}

// Makes the statement ready for a new set of values: bindings go back to null and a kept error is
// forgotten, which exec() alone does not do.
void Statement::reset() {
    if (m_server) {
        m_server->clear();
        std::fill(m_server->values.begin(), m_server->values.end(), std::nullopt);
        m_error = DbError{};
        return;
    }
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_error = DbError{};
}

int Statement::columnCount() const {
    if (m_server) return m_server->columnCount();
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const {
    if (m_server) return m_server->columnName(column);
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

bool Statement::isNull(int column) const {
    if (m_server) return m_server->isNull(column);
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
    if (m_server) return m_server->value(column);
    if (!m_stmt) return {};
    // The type is that of the value stored in this row, so one column can give different QVariant
    // types from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return text(column);
    }
}

QString Statement::text(int column) const {
    if (m_server) return m_server->text(column);
    if (!m_stmt) return {};
    // The text call comes first because it may convert the value to UTF-8; sqlite3_column_bytes
    // then counts the converted form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

// On a file the view points into the engine's memory and ends with the next step, reset or
// finalize; copy it to keep it longer.
QByteArrayView Statement::bytes(int column) const {
    if (m_server) return m_server->bytes(column);
    if (!m_stmt) return {};
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

// Null reads as 0, so isNull() is needed where the two differ.
qint64 Statement::integer(int column) const {
    if (m_server) return m_server->integer(column);
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

Transaction::Transaction(Database& db) : m_db(db) {
    if (db.isServer() && PQtransactionStatus(db.serverHandle()) == PQTRANS_INTRANS) {
        // One name serves every depth: the server undoes or keeps the latest of that name.
        m_savepoint = QStringLiteral("zav_transacao");
        m_active = m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
        return;
    }
    // On a file, IMMEDIATE takes the write lock now, so a busy database shows here and not halfway
    // through the work. SQLite refuses a BEGIN inside a transaction; a nested Transaction on a
    // file is thus inactive, its commit() returns false and its destructor leaves the outer one
    // alone.
    m_active = m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
    if (!m_active) return false;
    // A failed commit leaves m_active set, so the caller can try again or let the destructor roll
    // back.
    if (!m_db.exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                         : QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint))
        return false;
    m_active = false;
    return true;
}

void Transaction::rollback() {
    if (m_active) {
        if (!m_savepoint.isEmpty()) {
            // ROLLBACK TO undoes the work but keeps the savepoint; the release removes it, so that
            // an outer savepoint of the same name is the latest again.
            m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        } else {
            m_db.exec(QStringLiteral("ROLLBACK"));
        }
        m_active = false;
    }
}

// First column of the first row. No row and a failure both give an invalid QVariant; db's last
// error tells them apart.
QVariant queryValue(Database& db, const QString& sql, const QVariantList& values) {
    Statement st = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values.at(i));
    if (!st.next()) return {};
    return st.value(0);
}

}  // namespace zav::store
