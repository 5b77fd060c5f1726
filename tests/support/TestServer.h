#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::test {

// The throwaway server scripts/with-server.sh started for this run (the test command starts
// one): its superuser's connection text, or empty when no server was started. A test that needs
// the server skips without one, and fails when one was started and it cannot reach it.
QString testServer();

// A new empty database on the test server, dropped (with any session still on it) when the
// object goes.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }
    // The connection text of the database (the server's, with its name).
    QString connection() const;
    store::DbError error() const { return m_error; }

private:
    QString m_name;
    store::DbError m_error;
};

// The register of a new database on the test server, made as a desk's first use makes it;
// qFatal when a server was started and this cannot be done (the test fails, never passes).
store::Database serverRegister(ServerDatabase& database);

}  // namespace zav::test

// Test rows for each engine: "arquivo" (false) and "servidor" (true); ZAV_SKIP_WITHOUT_SERVER
// skips a server row when the run has no server.
#define ZAV_ENGINE_ROWS()                            \
    QTest::addColumn<bool>("server");                \
    QTest::newRow("arquivo") << false;               \
    QTest::newRow("servidor") << true
#define ZAV_SKIP_WITHOUT_SERVER(server)                                        \
    if ((server) && zav::test::testServer().isEmpty())                         \
        QSKIP("no server: run the tests through scripts/test.sh")
