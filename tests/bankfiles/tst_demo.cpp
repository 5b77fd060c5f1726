/*
 * Checks the demo data folder from its creation to a complete debit. createDemoFolder builds a
 * database in the delivered form, which must first be opened with Abrir_Banco and then upgraded
 * with Atualiza_Banco before it can be worked with. The long test writes a lot, makes its
 * remittance, lets the demo transfer script answer it and applies the return. The last test makes
 * sure that a folder which already has a database is left alone.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "support/CommandLineRun.h"
#include "bankfiles/Batch.h"
#include "bankfiles/Demo.h"
#include "lots/LotCreation.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Suporte.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::test;

namespace {

store::Database openDb(const QString& path) {
    store::DbError error;
    return store::Database::open(path, store::databasePassword(), &error);
}

// Each prepend goes to the front, so the order here is reversed: the result reads zav --data
// folder and then the arguments. Both output streams end in one log, which the checks print when
// they fail.
int batch(const TestEnv& env, QStringList args, QString* log) {
    args.prepend(env.folder());
    args.prepend(QStringLiteral("--data"));
    args.prepend(QStringLiteral("zav"));
    QTextStream out(log);
    return test::runCommandLine(args, out, out).value_or(-1);
}

}  // namespace

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseIsReadyAfterTheFirstStart();
    void aDebitTravelsThroughTheDemoTransferProgram();
    void anExistingDatabaseIsKept_data();
    void anExistingDatabaseIsKept();
};

void TestDemo::deliveredDatabaseIsReadyAfterTheFirstStart() {
    TestEnv env;
    const auto outcome = bankfiles::createDemoFolder(env.folder(), store::databasePassword());
    QCOMPARE(outcome.status, bankfiles::DemoOutcome::Status::Created);
    QCOMPARE(outcome.databasePath, env.path(QStringLiteral("ZAV.mdb")));
    // No .part file may be left next to the finished database.
    QVERIFY(!QFile::exists(outcome.databasePath + QStringLiteral(".part")));
    {
        // This connection is closed at the end of the block, before the first start opens the same
        // file.
        store::Database db = openDb(outcome.databasePath);
        QVERIFY(db.isOpen());
        // The database has to be as old as a delivered one, without the EM_Sigla column, or the
        // upgrade below would have nothing to prove.
        QCOMPARE(db.userVersion(), store::kDeliveredSchemaVersion);
        QVERIFY(!db.columnExists(QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Sigla")));
        store::Statement st = db.prepare(QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes"));
        int clients = 0;
        while (st.next()) {
            // Each demo account must pass the program's own check digit rule.
            QVERIFY2(Valida_Conta(st.text(0)), qPrintable(st.text(0)));
            ++clients;
        }
        QCOMPARE(clients, bankfiles::kDemoClientCount);
    }

    // The start: opening with the parameters, then the upgrade with the acronym migration.
    store::Database& db = env.db();
    const store::OpenOutcome opened = store::Abrir_Banco(db);
    QCOMPARE(opened.status, store::OpenOutcome::Status::Opened);
    // The stored folders must already be usable, so that the first start does not have to ask for
    // them.
    QCOMPARE(opened.paramsInvalid, 0);
    const bankfiles::DemoPaths paths = bankfiles::demoPaths(env.folder());
    QCOMPARE(opened.params.remessa, paths.remessa);
    QCOMPARE(opened.params.retorno, paths.retorno);
    QCOMPARE(opened.params.arquivo, paths.arquivo);
    QCOMPARE(opened.params.reimpressao, paths.reimpressao);
    // Runs only after opening; it adds the acronym, which for the demo company becomes CO.
    store::Atualiza_Banco(db);
    QCOMPARE(db.userVersion(), store::kSchemaVersion);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT EM_Sigla FROM ZAV_Empresa")).toString(),
             QStringLiteral("CO"));
    QVERIFY(QFileInfo(env.path(QStringLiteral("Remessas/CV004321"))).isDir());
    store::closeRegister(db);
}

// Lot, remittance, the transfer program's answer and the return, as a user goes through them.
void TestDemo::aDebitTravelsThroughTheDemoTransferProgram() {
    TestEnv env;
    QCOMPARE(bankfiles::createDemoFolder(env.folder(), store::databasePassword()).status,
             bankfiles::DemoOutcome::Status::Created);
    QCOMPARE(store::Abrir_Banco(env.db()).status, store::OpenOutcome::Status::Opened);
    store::Atualiza_Banco(env.db());
    {
        store::Database& db = env.db();
        lots::LotWriter writer(db);
        // Lot 7 is the number that comes back in --lote 7, in DACO0007.Txt and in RM_NSA_Ret.
        const lots::LotOutcome lot = writer.write({7, 1, 0}, lots::LotSource::allClients());
        QCOMPARE(lot.status, lots::LotOutcome::Status::Written);
        QCOMPARE(lot.written, qint64(bankfiles::kDemoClientCount));
        // Gives the lot's rows a due date and an amount before the remittance. The date is counted
        // from today, so the test does not age, and adding RM_Id makes each amount different.
        store::Statement fill = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1, RM_Vlr_Debito = 100 + RM_Id"));
        QVERIFY(fill.bindAll(QDate::currentDate().addDays(10)).exec());
    }
    // The batch runs open the database themselves, so the register is closed first.
    store::closeRegister(env.db());

    QString log;
    QCOMPARE(batch(env, {"remessa", "--convenio", "4321", "--lote", "7"}, &log), 0);
    const bankfiles::DemoPaths paths = bankfiles::demoPaths(env.folder());
    // The name holds the acronym CO and the lot in four digits, so it also depends on the upgrade
    // having been done.
    QVERIFY2(QFile::exists(paths.remessa + QStringLiteral("/DACO0007.Txt")), qPrintable(log));

    QProcess edi;
    // The configured transfer program of the demo is a shell script, run here through sh.
    edi.start(QStringLiteral("sh"), {paths.arquivo});
    QVERIFY(edi.waitForFinished(20000));
    QCOMPARE(edi.exitCode(), 0);
    // The script files the remittance under Enviados, so that it is not sent twice.
    QVERIFY(!QFile::exists(paths.remessa + QStringLiteral("/DACO0007.Txt")));
    QVERIFY(QFile::exists(env.path(QStringLiteral("EDI/Enviados/DACO0007.Txt"))));
    const QByteArray answer = fileBytes(paths.retorno + QStringLiteral("/RET000007.Dbt"));
    // One record of 152 bytes for each client, plus a header and a trailer.
    QCOMPARE(answer.size(), (bankfiles::kDemoClientCount + 2) * 152);

    // Without --arquivo the run finds the answer in the return folder by itself.
    QCOMPARE(batch(env, {"retorno", "--convenio", "4321"}, &log), 0);
    store::Database db = openDb(env.path(QStringLiteral("ZAV.mdb")));
    // All the debits must be answered with code 00 and dated on the due date set above.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                  "RM_Cod_Retorno = '00' AND RM_NSA_Ret = 7 AND "
                                                  "RM_Dta_Debito = RM_Dta_Vencimento"))
                 .toInt(),
             bankfiles::kDemoClientCount);
    QVERIFY2(QFile::exists(env.path(QStringLiteral("Ret_Proc/RET000007.Dbt"))), qPrintable(log));
}

void TestDemo::anExistingDatabaseIsKept_data() {
    QTest::addColumn<bool>("demoFirst");
    QTest::newRow("demo built before") << true;
    QTest::newRow("database of an installation") << false;
}

void TestDemo::anExistingDatabaseIsKept() {
    QFETCH(bool, demoFirst);
    TestEnv env;
    const QString path = env.path(QStringLiteral("ZAV.mdb"));
    if (demoFirst) {
        bankfiles::createDemoFolder(env.folder(), store::databasePassword());
        store::Database db = openDb(path);
        // The changed name makes this database differ from a fresh demo, so building it again
        // could not go unnoticed. The connection closes with the branch, before the bytes are
        // read.
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome = 'MUDADO'")));
    } else {
        store::DbError error;
        QVERIFY(store::createDeliveredDatabase(path, store::databasePassword(), &error));
    }
    const QByteArray before = fileBytes(path);

    const auto outcome = bankfiles::createDemoFolder(env.folder(), store::databasePassword());
    QCOMPARE(outcome.status, bankfiles::DemoOutcome::Status::Kept);
    QCOMPARE(fileBytes(path), before);
    // Nothing of the demo is added next to a database it did not build.
    QCOMPARE(QFileInfo(env.path(QStringLiteral("EDI"))).exists(), demoFirst);
}

// No window is opened, so the plain core application is enough.
QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
