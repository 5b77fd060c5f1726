#pragma once

// The server's side of store::Database and store::Statement: known to store/Database.cpp and
// store/ServerEngine.cpp only.

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

#include "store/Database.h"

struct pg_result;

namespace zav::store {

// One connection to a server and what it keeps between statements.
struct ServerLink {
    pg_conn* conn = nullptr;
    // Each SQL text is prepared once per connection, under a name of its own, and kept: a
    // statement made again (most are made per call) costs the server no second parse.
    QHash<QByteArray, QByteArray> prepared;
    int changes = 0;  // rows the last INSERT, UPDATE or DELETE changed
    ~ServerLink();
};

// A statement on a server. The whole answer is read at once (the file's engine steps through
// it); values are sent as text, which the server reads as the type the statement gives them,
// as the file's engine does with its column types.
struct ServerStatement {
    Database* db = nullptr;
    QByteArray name;
    std::vector<std::optional<QByteArray>> values;
    std::vector<char> binary;  // a value sent as bytes (a QByteArray)
    pg_result* result = nullptr;
    int row = -1;
    bool executed = false;

    ~ServerStatement();
    void bind(int position, std::optional<QByteArray> value, bool bytes = false);
    // Runs the statement with its values; the answer's rows are then read by row.
    bool run(DbError* error);
    void clear();

    int rows() const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    QString text(int column) const;
    QByteArrayView bytes(int column) const;
    qint64 integer(int column) const;
    int columnCount() const;
    QString columnName(int column) const;
};

// The error of a failed answer or of the connection, in the program's terms.
DbError serverError(pg_conn* conn, const pg_result* result);

}  // namespace zav::store
