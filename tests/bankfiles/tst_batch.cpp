#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "ReturnFixture.h"
#include "bankfiles/Batch.h"
#include "store/Connection.h"
#include "store/Installation.h"

using namespace zav;
using namespace zav::test;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs the batch command line in this process; "%D" stands for the program's folder.
Run batch(const TestEnv& env, QStringList args) {
    for (QString& a : args) a.replace(QStringLiteral("%D"), env.folder());
    args.prepend(QStringLiteral("zav"));
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    const std::optional<int> code = bankfiles::runBatch(args, out, err);
    run.code = code.value_or(-1);
    return run;
}

store::Database reopen(const TestEnv& env) {
    store::DbError error;
    return store::Database::open(env.path(QStringLiteral("ZAV.mdb")), store::databasePassword(),
                                 &error);
}

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void notABatchRun();
    void returnRuns_data();
    void returnRuns();
    void remittanceRuns();
    void killedRunLeavesTheDatabaseAsBefore();
};

void TestBatch::notABatchRun() {
    TestEnv env;
    QString text;
    QTextStream out(&text);
    QVERIFY(!bankfiles::runBatch(
        {QStringLiteral("zav"), QStringLiteral("--data"), QStringLiteral("remessa")}, out, out));
    QVERIFY(text.isEmpty());
    char a0[] = "zav", a1[] = "--data", a2[] = "dir", a3[] = "retorno";
    char* argv[] = {a0, a1, a2, a3};
    QVERIFY(bankfiles::isBatchRun(4, argv));
    QVERIFY(!bankfiles::isBatchRun(3, argv));
}

void TestBatch::returnRuns_data() {
    QTest::addColumn<QString>("setup");  // files placed in PR_Retorno, or "no-folder"
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");  // a text the run printed
    QTest::addColumn<QString>("row1");   // RM_Id 1 afterwards: return code | NSA | file

    const QStringList base{"--data", "%D", "retorno", "--convenio", "4321"};
    QTest::newRow("one file by name") << "ret" << base + QStringList{"--arquivo", "RET.Dbt"} << 0
                                      << "Fim do processamento do arquivo: RET.Dbt"
                                      << "00|77|RET.Dbt";
    QTest::newRow("a path from the caller's folder")
        << "ret cwd" << base + QStringList{"--arquivo", "retorno/RET.Dbt"} << 0
        << "Fim do processamento do arquivo: RET.Dbt"
        << "00|77|RET.Dbt";
    QTest::newRow("every file of the folder")
        << "ret rel" << base << 0 << "Retorno Processado, Arquivo Transferido."
        << "00|77|RET.Dbt";
    QTest::newRow("empty folder") << "" << base << 0 << "Não há arquivo selecionado."
                                  << "NULL|NULL|NULL";
    QTest::newRow("unknown agreement")
        << "ret" << QStringList{"--data", "%D", "retorno", "--convenio", "9999"} << 1
        << "Empresa não cadastrada..."
        << "NULL|NULL|NULL";
    QTest::newRow("refused header")
        << "remittance" << base << 1 << "Este arquivo não é um retorno..."
        << "NULL|NULL|NULL";
    QTest::newRow("missing file") << "" << base + QStringList{"--arquivo", "NONE.Dbt"} << 1
                                  << "NONE.Dbt: arquivo não encontrado."
                                  << "NULL|NULL|NULL";
    QTest::newRow("missing folder, no answer")
        << "no-folder" << base << 1 << "(sem resposta nas opções: não)"
        << "NULL|NULL|NULL";
    QTest::newRow("missing folder, created")
        << "no-folder" << base + QStringList{"--criar-pastas", "sim"} << 0
        << "Não há arquivo selecionado."
        << "NULL|NULL|NULL";
    QTest::newRow("no agreement") << "ret" << QStringList{"--data", "%D", "retorno"} << 2
                                  << "falta --convenio"
                                  << "NULL|NULL|NULL";
    QTest::newRow("unknown option") << "ret" << base + QStringList{"--lotes", "3"} << 2 << "lotes"
                                    << "NULL|NULL|NULL";
    QTest::newRow("bad answer") << "ret" << base + QStringList{"--criar-pastas", "talvez"} << 2
                                << "--criar-pastas aceita sim ou nao"
                                << "NULL|NULL|NULL";
}

void TestBatch::returnRuns() {
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, row1);
    TestEnv env;
    returnFixture(env);
    const QString folder = state().params.retorno;
    if (setup.contains(QLatin1String("ret")))
        writeFile(folder + QStringLiteral("/RET.Dbt"),
                  joinLines({returnHeader(), resultRecord("1"), trailer(3)}));
    if (setup.contains(QLatin1String("rel")))
        writeFile(folder + QStringLiteral("/RET.rel"), "report");
    if (setup == QLatin1String("remittance"))
        writeFile(folder + QStringLiteral("/REM.Dbt"), joinLines({returnHeader("4321", 1, '1')}));
    if (setup == QLatin1String("no-folder"))
        QDir(folder).removeRecursively();
    if (setup.contains(QLatin1String("cwd")))
        QDir::setCurrent(env.path(QStringLiteral("edi")));

    const Run run = batch(env, args);
    QVERIFY2(run.out.contains(shown) || run.err.contains(shown), qPrintable(run.out + run.err));
    QCOMPARE(run.code, code);
    store::Database db = reopen(env);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT ifnull(RM_Cod_Retorno, 'NULL') || '|' "
                                                  "|| ifnull(RM_NSA_Ret, 'NULL') || '|' || "
                                                  "ifnull(RM_Nm_Arq_Ret, 'NULL') FROM "
                                                  "ZAV_Remessas WHERE RM_Id = 1"))
                 .toString(),
             row1);
    if (code == 0 && setup.contains(QLatin1String("ret")))
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    if (setup == QLatin1String("no-folder"))
        QCOMPARE(QFileInfo(folder).isDir(), code == 0);
}

void TestBatch::remittanceRuns() {
    TestEnv env;
    returnFixture(env);
    const QString file = env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"));
    const QString copy = state().params.remessa + QStringLiteral("/DAAB0037.Txt");
    QDir(env.path(QStringLiteral("Remessas/CV004321"))).removeRecursively();
    const QStringList base{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "37"};

    // The company folder is missing: without an answer nothing is written.
    Run run = batch(env, base);
    QCOMPARE(run.code, 1);
    QVERIFY(!QFile::exists(file));

    run = batch(env, base + QStringList{"--criar-pastas", "sim"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("O arquivo foi gerado com sucesso...")),
             qPrintable(run.out + run.err));
    const QByteArray written = readFile(file);
    QCOMPARE(written.size(), 4 * 152);  // header, two debits, trailer
    QCOMPARE(readFile(copy), written);

    // Generated already: the replace question needs its answer.
    writeFile(file, "older");
    QCOMPARE(batch(env, base).code, 1);
    QCOMPARE(batch(env, base + QStringList{"--substituir", "nao"}).code, 1);
    QCOMPARE(readFile(file), QByteArray("older"));
    QCOMPARE(batch(env, base + QStringList{"--substituir", "sim"}).code, 0);
    QCOMPARE(readFile(file).size(), 4 * 152);

    // A lot of another company, and a lot that is no number.
    run = batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "36"});
    QCOMPARE(run.code, 0);  // lot 36 is company 1's too
    store::Database db = reopen(env);
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Emp = 2 WHERE RM_NSA_Rem = 36"));
    db.close();
    run = batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "36"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("não é da empresa")));
    QCOMPARE(batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "x"})
                 .code,
             2);
}

void TestBatch::killedRunLeavesTheDatabaseAsBefore() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the zav program is not built next to the tests");
    TestEnv env;
    store::Database& db = returnFixture(env);
    constexpr int kRows = 300000;
    {
        store::Transaction tx(db);
        store::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, "
                                      "RM_Cta_Corrente) VALUES (?1, 1, 50, '1.234.566')"));
        for (int id = 100; id < 100 + kRows; ++id) QVERIFY(insert.bindAll(id).exec());
        QVERIFY(tx.commit());
    }
    const QString path = state().params.retorno + QStringLiteral("/BIG.Dbt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(returnHeader() + "\r\n" + accountRecord('C', "0001234566") + "\r\n");
        for (int id = 100; id < 100 + kRows; ++id)
            file.write(resultRecord(QByteArray::number(id)) + "\r\n");
    }
    const QString sum =
        QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_Cod_Retorno IS NOT NULL");
    QCOMPARE(store::queryValue(db, sum).toInt(), 0);
    store::closeMainDb();

    // Killed while its transaction is writing: the journal is there.
    QProcess run;
    run.start(program, {QStringLiteral("--data"), env.folder(), QStringLiteral("retorno"),
                        QStringLiteral("--convenio"), QStringLiteral("4321"),
                        QStringLiteral("--arquivo"), path});
    QVERIFY(run.waitForStarted());
    const QString journal = env.path(QStringLiteral("ZAV.mdb-journal"));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(journal) && run.state() == QProcess::Running &&
           waited.elapsed() < 60000)
        QThread::msleep(1);
    QVERIFY2(run.state() == QProcess::Running, "the run ended before it could be interrupted");
    QThread::msleep(50);
    run.kill();
    QVERIFY(run.waitForFinished());

    store::Database after = reopen(env);
    QCOMPARE(store::queryValue(after, sum).toInt(), 0);
    QVERIFY(QFile::exists(path));
    after.close();

    const Run again =
        batch(env, {"--data", "%D", "retorno", "--convenio", "4321", "--arquivo", path});
    QCOMPARE(again.code, 0);
    after = reopen(env);
    // Every F record, plus the one row the C record marks.
    QCOMPARE(store::queryValue(after, sum).toInt(), kRows + 1);
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
