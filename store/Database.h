#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace zav::store {

// An engine error; text() is how the windows show it: "number - description".
struct DbError {
    int code = 0;
    QString message;
    bool isError() const { return code != 0; }
    QString text() const { return QString::number(code) + QStringLiteral(" - ") + message; }
};

class Statement;

// Owner of one SQLCipher connection. Values always travel as bound parameters; the SQL text
// given to prepare() and exec() comes from this program's own code only.
class Database {
public:
    enum class Mode { ReadWrite, Create };

    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file with the password and proves the key with a first read: a wrong password
    // or a file that is not a database fails here with SQLITE_NOTADB (26).
    static Database open(const QString& path, const QString& password, DbError* error,
                         Mode mode = Mode::ReadWrite);

    bool isOpen() const { return m_db != nullptr; }
    void close();
    sqlite3* handle() const { return m_db; }
    QString path() const { return m_path; }

    Statement prepare(const QString& sql);
    // Runs statements that take no values (DDL, BEGIN, ...).
    bool exec(const QString& sql);
    DbError lastError() const { return m_lastError; }

    qint64 lastInsertId() const;
    int changes() const;

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);

    int userVersion();
    bool setUserVersion(int version);

private:
    friend class Statement;
    void setError(int code);
    void setError(const DbError& error) { m_lastError = error; }

    sqlite3* m_db = nullptr;
    QString m_path;
    DbError m_lastError;
};

// One prepared statement. bind() takes 1-based positions; QDate binds as "yyyy-MM-dd", QTime as
// "HH:mm:ss", a null QVariant as NULL.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    Statement& bind(int position, const QVariant& value);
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
    Statement(Database* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    void fail(int code);

    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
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
};

// Reads one value of a single-row query; an invalid QVariant when there is no row.
QVariant queryValue(Database& db, const QString& sql, const QVariantList& values = {});

}  // namespace zav::store
