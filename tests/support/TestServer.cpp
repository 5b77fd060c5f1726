/*
 * Gives tests databases of their own on a server named by an environment variable. ServerDatabase
 * creates one through a superuser connection and drops it at the end; serverRegister() connects to
 * it and makes the register's tables. A failure on a server that was started ends the run with
 * qFatal.
 */
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QtGlobal>

#include "store/ServerSchema.h"

namespace zav::test {

namespace {

store::Database superuser() {
    store::DbError error;
    store::Database db = store::Database::connect(testServer(), &error);
    if (!db.isOpen())
        qFatal("the test server was started but cannot be reached: %s", qPrintable(error.text()));
    return db;
}

}  // namespace

QString testServer() { return qEnvironmentVariable("ZAV_TEST_SERVIDOR"); }

ServerDatabase::ServerDatabase() {
    if (testServer().isEmpty()) return;
    // The process id and a counter keep names apart, also between test programs running at once:
    // process 4321 makes zt_4321_1, then zt_4321_2.
    static int made = 0;
    const QString name = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    store::Database admin = superuser();
    // The name is this function's own (digits and a prefix); CREATE DATABASE takes no parameter.
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name))) {
        m_error = admin.lastError();
        qFatal("the test server refused a new database: %s", qPrintable(m_error.text()));
    }
    // Set only once the database exists, so an empty name tells the destructor that there is
    // nothing to drop.
    m_name = name;
}

ServerDatabase::~ServerDatabase() {
    if (m_name.isEmpty()) return;
    // A database cannot be dropped from a session connected to it, hence the separate connection.
    store::Database admin = superuser();
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

QString ServerDatabase::connection() const {
    return testServer() + QStringLiteral(" dbname=") + m_name;
}

store::Database serverRegister(ServerDatabase& database) {
    store::DbError error;
    store::Database db = store::Database::connect(database.connection(), &error);
    if (!db.isOpen())
        qFatal("the test database cannot be reached: %s", qPrintable(error.text()));
    if (!store::createServerRegister(db, &error))
        qFatal("the register cannot be made on the test server: %s", qPrintable(error.text()));
    return db;
}

}  // namespace zav::test
