/*
 * Exercises the database layer against a new encrypted database in each test: what reaches the
 * disk, how values are bound, when a transaction counts and how dates are stored. The first test
 * closes the register before it reads the file's raw bytes, so that it looks at what stays on
 * disk. The others ask their questions back through SQL on the open database.
 */
#include <QFile>
#include <QtTest>

#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav::store;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseIsEncrypted();
    void valuesAreBoundNotSpliced();
    void transactionRollsBackUnlessCommitted();
    void datesBindAsIsoText_data();
    void datesBindAsIsoText();
};

void TestDatabase::deliveredDatabaseIsEncrypted() {
    zav::test::TestEnv env;
    Database& db = env.withDatabase();
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
    QVERIFY(insert.bindAll(QStringLiteral("1.234.566"), QStringLiteral("MARIA DA SILVA")).exec());
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Cod_Retorno")).toInt(), 19);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT CR_Descricao FROM ZAV_Cod_Retorno "
                                           "WHERE CR_Codigo = '00'")).toString(),
             QStringLiteral("Débito efetuado"));
    closeRegister(db);

    QFile file(env.path(QStringLiteral("ZAV.mdb")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A plain SQLite file starts with this text. The name and account written above are looked for
    // as well, to show that the rows and not just the header are encrypted.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("MARIA DA SILVA"));
    QVERIFY(!bytes.contains("1.234.566"));

    DbError error;
    Database wrong = Database::open(file.fileName(), QStringLiteral("outra"), &error);
    QVERIFY(!wrong.isOpen());
    QCOMPARE(error.code, 26);
}

void TestDatabase::valuesAreBoundNotSpliced() {
    zav::test::TestEnv env;
    Database& db = env.withDatabase();
    // Spliced into the statement, the quote would end the text and the DROP TABLE would run.
    const QString hostile = QStringLiteral("X'); DROP TABLE ZAV_Clientes; --");
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
    QVERIFY(insert.bindAll(QStringLiteral("1.234.566"), hostile).exec());
    // Asked in lower case: table names are looked up without regard to case.
    QVERIFY(db.tableExists(QStringLiteral("zav_clientes")));
    QCOMPARE(queryValue(db, QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes")).toString(), hostile);
    // The account is unique.
    insert.reset();
    QVERIFY(!insert.bindAll(QStringLiteral("1.234.566"), QStringLiteral("OUTRO")).exec());
}

void TestDatabase::transactionRollsBackUnlessCommitted() {
    zav::test::TestEnv env;
    Database& db = env.withDatabase();
    {
        // Never committed, so leaving the block rolls the insert back and the count below is 0.
        Transaction tx(db);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome) VALUES ('ACME')")));
    }
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Empresa")).toInt(), 0);
    {
        Transaction tx(db);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome) VALUES ('ACME')")));
        QVERIFY(tx.commit());
    }
    // Only EM_Nome was inserted; the other four come from the table's defaults. Joining with ||
    // gives null if any part is null, so the comparison covers all four.
    QCOMPARE(queryValue(db, QStringLiteral("SELECT EM_Cod_Banco || EM_Nme_Banco || EM_Lay_Out || "
                                           "EM_Moeda FROM ZAV_Empresa")).toString(),
             QStringLiteral("857CORVELTA0403"));
}

void TestDatabase::datesBindAsIsoText_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("stored");
    QTest::newRow("ordinary") << QDate(2027, 1, 10) << "2027-01-10";
    QTest::newRow("end of a leap year") << QDate(2024, 12, 31) << "2024-12-31";
    // Padded to four digits, which keeps text order equal to date order.
    QTest::newRow("year of three digits") << QDate(999, 3, 4) << "0999-03-04";
    QTest::newRow("last year of four digits") << QDate(9999, 11, 30) << "9999-11-30";
    // Takes the expected text from Qt, so the row asks only that binding follows Qt::ISODate here
    // too.
    QTest::newRow("five digits") << QDate(10000, 1, 1) << QDate(10000, 1, 1).toString(Qt::ISODate);
}

void TestDatabase::datesBindAsIsoText() {
    QFETCH(QDate, date);
    QFETCH(QString, stored);
    zav::test::TestEnv env;
    Database& db = env.withDatabase();
    QCOMPARE(queryValue(db, QStringLiteral("SELECT ?1"), {date}).toString(), stored);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
