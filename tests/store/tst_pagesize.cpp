#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>

#include "store/Database.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "support/TestEnv.h"

using namespace zav::store;

namespace {

Database openFile(const QString& file, const QString& password = databasePassword()) {
    DbError error;
    return Database::open(file, password, &error);
}

// A copy of `from` with the old small pages, as older installations made them.
bool writeWithSmallPages(const QString& from, const QString& to) {
    DbError error;
    // Create mode: ATTACH takes the flags over and creates the new file.
    Database source = Database::open(from, databasePassword(), &error, Database::Mode::Create);
    if (!source.isOpen()) return false;
    Statement attach = source.prepare(QStringLiteral("ATTACH DATABASE ?1 AS antigo KEY ?2"));
    return attach.bindAll(to, databasePassword()).exec() &&
           source.exec(QStringLiteral("PRAGMA antigo.cipher_page_size = %1").arg(kLegacyPageSize)) &&
           source.exec(QStringLiteral("SELECT sqlcipher_export('antigo')")) &&
           source.exec(QStringLiteral("PRAGMA antigo.user_version = %1").arg(source.userVersion())) &&
           source.exec(QStringLiteral("DETACH DATABASE antigo"));
}

int clients(Database& db) {
    return queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt();
}

}  // namespace

class TestPageSize : public QObject {
    Q_OBJECT
private slots:
    void newFileHasLargePages();
    void oldFileKeepsSmallPagesUntilCompacted_data();
    void oldFileKeepsSmallPagesUntilCompacted();
    void wrongPasswordStillRefused();
};

void TestPageSize::newFileHasLargePages() {
    zav::test::TestEnv env;
    const QString file = env.path(QStringLiteral("novo.mdb"));
    DbError error;
    QVERIFY(createDeliveredDatabase(file, databasePassword(), &error));
    Database db = openFile(file);
    QVERIFY(db.isOpen());
    QCOMPARE(pageSizeOf(db.handle()), kPageSize);
    QCOMPARE(QFileInfo(file).size() % kPageSize, 0);
    // The other settings of every opening.
    QCOMPARE(queryValue(db, QStringLiteral("PRAGMA cache_size")).toInt(), -kCacheKiB);
    QCOMPARE(queryValue(db, QStringLiteral("PRAGMA temp_store")).toInt(), 2);  // memory
}

void TestPageSize::oldFileKeepsSmallPagesUntilCompacted_data() {
    QTest::addColumn<int>("clientRows");
    // The length of a file of small pages may or may not be a whole number of large ones.
    QTest::newRow("few rows") << 3;
    QTest::newRow("more rows") << 400;
}

void TestPageSize::oldFileKeepsSmallPagesUntilCompacted() {
    QFETCH(int, clientRows);
    zav::test::TestEnv env;
    const QString current = env.path(QStringLiteral("atual.mdb"));
    const QString file = env.path(QString::fromLatin1(kDatabaseFile));
    DbError error;
    QVERIFY(createDeliveredDatabase(current, databasePassword(), &error));
    {
        Database db = openFile(current);
        QVERIFY(upgradeDatabase(db));
        Statement add = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, 'CLIENTE')"));
        for (int i = 0; i < clientRows; ++i) {
            add.reset();
            QVERIFY(add.bindAll(QString::number(1000000 + i)).exec());
        }
    }
    QVERIFY(writeWithSmallPages(current, file));

    {
        Database db = openFile(file);
        QVERIFY(db.isOpen());
        QCOMPARE(pageSizeOf(db.handle()), kLegacyPageSize);
        QCOMPARE(clients(db), clientRows);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente) VALUES ('9')")));
    }
    {
        Database db = openFile(file);  // written with the small pages, still opens
        QCOMPARE(pageSizeOf(db.handle()), kLegacyPageSize);
        QCOMPARE(clients(db), clientRows + 1);
    }

    const CompactOutcome out = compactDatabase(nullptr);
    QVERIFY2(out.status == CompactOutcome::Status::Compacted, qPrintable(out.error.text()));
    Database db = openFile(file);
    QCOMPARE(pageSizeOf(db.handle()), kPageSize);
    QCOMPARE(clients(db), clientRows + 1);
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QVERIFY(Repara_Banco(file).isEmpty());
}

void TestPageSize::wrongPasswordStillRefused() {
    zav::test::TestEnv env;
    const QString file = env.path(QStringLiteral("novo.mdb"));
    DbError error;
    QVERIFY(createDeliveredDatabase(file, databasePassword(), &error));
    Database db = Database::open(file, QStringLiteral("ERRADA"), &error);
    QVERIFY(!db.isOpen());
    QCOMPARE(error.code, SQLITE_NOTADB);
}

QTEST_GUILESS_MAIN(TestPageSize)
#include "tst_pagesize.moc"
