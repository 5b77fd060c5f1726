#pragma once

#include <QByteArrayView>
#include <QString>
#include <QList>
#include <QPair>
#include <QVariant>

#include <memory>
#include <utility>

#include "store/ErrorText.h"

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace zav::store {

// An engine error; text() is how the windows show it: "number - description".
// On a server the code is the file engine's number for the same kind of failure (19 for a
// constraint, 5 for a lock another session holds, store/ServerError.h) and state the server's
// own five-character code, so that a caller tells faults apart on either engine.
struct DbError {
    DbError(int code = 0, QString message = {}, QString state = {})
        : code(code), message(std::move(message)), state(std::move(state)) {}
    int code = 0;
    QString message;
    QString state;
    bool isError() const { return code != 0; }
    QString text() const { return errorText(code, message); }
};

class Statement;

// The key a database file is opened with: a passphrase (the library derives the key from it with
// its default settings, as files made with the old built-in password need), or 32 raw bytes used
// as the AES-256 key as they are (no derivation: the bytes are random, and opening is fast).
// Never logged or shown.
// Overwrites a buffer's bytes where they lie (every copy sharing them sees zeros) and empties it:
// for key material, once it is no longer needed.
void wipe(QByteArray& bytes);
void wipe(QString& text);

// The last copy of a key wipes its secret when it goes.
class DatabaseKey {
public:
    DatabaseKey() = default;
    DatabaseKey(const QString& passphrase)  // NOLINT: a passphrase is the usual key
        : m_raw(false), m_secret(passphrase.toUtf8()) {}
    ~DatabaseKey() { release(); }
    DatabaseKey(const DatabaseKey&) = default;
    DatabaseKey(DatabaseKey&& other) noexcept : m_raw(other.m_raw), m_secret(std::move(other.m_secret)) {}
    DatabaseKey& operator=(const DatabaseKey& other) {
        if (this != &other) {
            release();
            m_raw = other.m_raw;
            m_secret = other.m_secret;
        }
        return *this;
    }
    DatabaseKey& operator=(DatabaseKey&& other) noexcept {
        if (this != &other) {
            release();
            m_raw = other.m_raw;
            m_secret = std::move(other.m_secret);
        }
        return *this;
    }
    static DatabaseKey raw(const QByteArray& bytes);
    // A key of 32 random bytes from the system's secure generator.
    static DatabaseKey random();
    // 64 hexadecimal digits as written in ZAV.ini; an invalid key for any other text.
    static DatabaseKey fromHex(const QString& hex);
    static DatabaseKey fromHex(QByteArrayView hex);
    // Wipes the secret, this copy's and every copy's that shares it: the key is gone.
    void forget() { wipe(m_secret); }

    bool isRaw() const { return m_raw; }
    bool isValid() const { return m_raw ? m_secret.size() == 32 : true; }
    QString hex() const;  // raw keys only
    // The passphrase's bytes, or the 32 bytes of a raw key.
    const QByteArray& secret() const { return m_secret; }
    // What sqlite3_key, PRAGMA rekey and ATTACH ... KEY take: the passphrase or x'<hex>'.
    QByteArray engineText() const;
    bool operator==(const DatabaseKey& other) const {
        return m_raw == other.m_raw && m_secret == other.m_secret;
    }

private:
    // The last copy wipes the bytes before letting them go.
    void release() {
        if (!m_secret.isDetached()) {
            m_secret = QByteArray();
            return;
        }
        wipe(m_secret);
    }

    bool m_raw = false;
    QByteArray m_secret;
};

struct ServerStatement;
struct ServerLink;

// Owner of one connection: to an SQLCipher file (open()) or to a database server (connect()).
// Values always travel as bound parameters; the SQL text given to prepare() and exec() comes
// from this program's own code only, written for the file's engine: on a server it is turned
// into the server's form in one place (store/Dialect.h).
class Database {
public:
    enum class Mode { ReadWrite, Create };
    enum class Engine { File, Server };

    Database();
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file with the key and proves it with a first read: a wrong key or a file that is
    // not a database fails here with SQLITE_NOTADB (26). The busy timeout is set before that
    // read, so a file another connection is committing to is waited for; one that stays busy
    // fails with SQLITE_BUSY.
    static Database open(const QString& path, const DatabaseKey& key, DbError* error,
                         Mode mode = Mode::ReadWrite);
    // Connects to a server with a connection text (a postgresql:// address or key=value pairs;
    // the password comes from the client library's own files, never from this program). A
    // server off the local machine is reached only over TLS (store/ServerAddress.h).
    static Database connect(const QString& connection, DbError* error);
    // How long a connection waits for another one's lock, in milliseconds (default 5000).
    static int busyTimeout();
    static void setBusyTimeout(int ms);  // tests

    // Re-encrypts the whole file with another key (one transaction: a failure leaves the file
    // under the old key). The connection goes on with the new key.
    bool rekey(const DatabaseKey& key);
    const DatabaseKey& key() const { return m_key; }
    // Wipes this connection's copy of its key, for a connection that will need it no more (the
    // engine keeps what it needs to read and write the file).
    void forgetKey() { m_key.forget(); }

    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    void close();
    Engine engine() const { return m_server ? Engine::Server : Engine::File; }
    bool isServer() const { return m_server != nullptr; }
    // The file's connection; null on a server.
    sqlite3* handle() const { return m_db; }
    pg_conn* serverHandle() const;
    // The file's path; on a server, the connection text it was made with.
    QString path() const { return m_path; }

    Statement prepare(const QString& sql);
    // Runs statements that take no values (DDL, BEGIN, ...).
    bool exec(const QString& sql);
    // On a server, statements already in the server's own form (store/ServerSchema.cpp), which
    // store/Dialect.h leaves alone.
    bool execServerText(const QString& sql);
    DbError lastError() const { return m_lastError; }

    qint64 lastInsertId() const;
    int changes() const;

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    bool indexExists(const QString& index);
    // Each column of the table with its default as the file writes it ('857', 3, NULL).
    QList<QPair<QString, QString>> columnDefaults(const QString& table);
    bool triggerExists(const QString& trigger);

    int userVersion();
    bool setUserVersion(int version);

private:
    friend class Statement;
    friend struct ServerStatement;
    void setError(int code);
    void setError(const DbError& error) { m_lastError = error; }
    Statement prepareOnServer(const QString& sql);
    bool execOnServer(const QByteArray& sql);

    sqlite3* m_db = nullptr;
    QString m_path;
    DatabaseKey m_key;
    std::unique_ptr<ServerLink> m_server;
    DbError m_lastError;
};

// True for the engine's "another connection holds the file" codes (busy, locked).
bool isBusyError(const DbError& error);

// One prepared statement. bind() takes 1-based positions; QDate binds as "yyyy-MM-dd", QTime as
// "HH:mm:ss", a null QVariant as NULL.
class Statement {
public:
    Statement();
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr || m_server != nullptr; }

    Statement& bind(int position, const QVariant& value);
    // The same without a QVariant, for loops over many rows: a whole number, and text given as
    // its UTF-8 bytes (the engine keeps its own copy).
    Statement& bindInteger(int position, qint64 value);
    Statement& bindUtf8(int position, QByteArrayView text);
    template <typename... Values>
    Statement& bindAll(Values&&... values) {
        int position = 1;
        (bind(position++, QVariant::fromValue(std::forward<Values>(values))), ...);
        return *this;
    }

    // Advances to the next row: true while a row is there. An error ends it and is kept.
    bool next();
    // Runs a statement that returns no rows to its end.
    bool exec();
    void reset();

    bool ok() const { return !m_error.isError(); }
    DbError error() const { return m_error; }

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    QString text(int column) const;
    // The value's UTF-8 text as the engine holds it: valid until the next step or reset.
    QByteArrayView bytes(int column) const;
    qint64 integer(int column) const;

private:
    friend class Database;
    friend struct ServerStatement;
    Statement(Database* db, sqlite3_stmt* stmt);
    void fail(int code);
    void fail(const DbError& error);

    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::unique_ptr<ServerStatement> m_server;
    DbError m_error;
};

// Rolls back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
    // On a server, a transaction begun inside another is a savepoint of it (the file's engine
    // refuses a second BEGIN).
    QString m_savepoint;
};

// Reads one value of a single-row query; an invalid QVariant when there is no row.
QVariant queryValue(Database& db, const QString& sql, const QVariantList& values = {});

}  // namespace zav::store
