/*
 * Checks that a return or remittance run needs the data folder to itself: while something else
 * holds it, the run ends with code 4 and changes nothing, and once the folder is free it goes
 * through. Each test prepares a register and a return file, closes the register and takes the
 * folder with a FolderLock of its own. Runs then start in this process or as separate zav
 * processes. What they did is read back from the database and from where the return file ended up.
 */
#include <QProcess>
#include <QtTest>

#include "support/CommandLineRun.h"
#include "ReturnFixture.h"
#include "bankfiles/Batch.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Store.h"

using namespace zav;
using namespace zav::test;

namespace {

// A row has a code here once a return has been applied to it, so 0 means nothing applied and 2
// means both records of returnFile.
const QString kApplied =
    QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_Cod_Retorno IS NOT NULL");

// Opens a connection of its own, since the tests close the fixture's register before any run
// starts.
int appliedRows(const TestEnv& env) {
    store::DbError error;
    store::Database db = store::Database::open(env.path(QStringLiteral("ZAV.mdb")),
                                               store::databasePassword(), &error);
    return store::queryValue(db, kApplied).toInt();
}

QString returnFile(TestEnv& env) {
    const QString path = env.context().params.retorno + QStringLiteral("/RET.Dbt");
    // The 4 given to the trailer equals the number of lines in the file: header, two results and
    // the trailer itself.
    writeFile(path, joinLines({returnHeader(), resultRecord("1"), resultRecord("2"), trailer(4)}));
    return path;
}

}  // namespace

class TestBatchLock : public QObject {
    Q_OBJECT
private slots:
    void runsWaitForTheFolderThenRefuse_data();
    void runsWaitForTheFolderThenRefuse();
    void twoReturnRunsAtOnceApplyOnce();
    void deletedLockFileKeepsTheSecondRunOut();
};

void TestBatchLock::runsWaitForTheFolderThenRefuse_data() {
    QTest::addColumn<QStringList>("args");
    // This row names the file without a folder; the process tests pass the full path instead.
    QTest::newRow("retorno") << QStringList{"retorno", "--convenio", "4321", "--arquivo", "RET.Dbt"};
    QTest::newRow("remessa") << QStringList{"remessa", "--convenio", "4321", "--lote", "37",
                                            "--criar-pastas", "sim"};
}

void TestBatchLock::runsWaitForTheFolderThenRefuse() {
    QFETCH(QStringList, args);
    TestEnv env;
    const bool remittance = args.first() == QLatin1String("remessa");
    returnFixture(env, !remittance);
    const QString path = returnFile(env);
    // Closed before the lock is taken, so that the FolderLock below is what the run meets.
    store::closeRegister(env.db());

    // The open program, or another run, has the data folder.
    store::FolderLock other;
    // Held means that this object got the folder, not that somebody else has it.
    QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    const test::CommandRun refused = test::runInFolder(env.folder(), args);
    QCOMPARE(refused.code, 4);  // in use
    QVERIFY2(refused.err.contains(QStringLiteral("está em uso por outra execução deste programa.\n"
                                                 "Tente novamente quando ela terminar.")),
             qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    // The refusal has to come before any effect: no row has a code, the return file is in place
    // and no remittance file was written.
    QCOMPARE(appliedRows(env), 0);
    QVERIFY(QFile::exists(path));
    if (remittance)
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"))));

    other.release();
    // The same arguments now succeed, which shows that the lock alone caused the refusal.
    QCOMPARE(test::runInFolder(env.folder(), args).code, 0);
}

void TestBatchLock::twoReturnRunsAtOnceApplyOnce() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the zav program is not built next to the tests");
    TestEnv env;
    returnFixture(env);
    const QString path = returnFile(env);
    store::closeRegister(env.db());

    // Both start while the folder is taken, and race for it when it is let go.
    store::FolderLock gate;
    QCOMPARE(gate.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    QProcess first, second;
    // QProcess cannot be copied, hence the list of pointers.
    for (QProcess* run : {&first, &second}) {
        run->start(program, {QStringLiteral("--data"), env.folder(), QStringLiteral("retorno"),
                             QStringLiteral("--convenio"), QStringLiteral("4321"),
                             QStringLiteral("--arquivo"), path});
        QVERIFY(run->waitForStarted());
    }
    // Gives both processes time to start up and reach the lock. The checks below hold whichever of
    // them gets it first.
    QTest::qWait(300);
    gate.release();
    QVERIFY(first.waitForFinished(20000));
    QVERIFY(second.waitForFinished(20000));
    const QList<int> codes{first.exitCode(), second.exitCode()};
    // Exactly one run may succeed. The other gets the folder after the file has been moved away,
    // so its code is only required not to be 0.
    QVERIFY2(codes.count(0) == 1, qPrintable(QString::fromUtf8(first.readAllStandardError() +
                                                               second.readAllStandardError())));
    QCOMPARE(appliedRows(env), 2);
    QVERIFY(!QFile::exists(path));
    // One entry in Ret_Proc shows that the file was moved once, with no second copy under another
    // name.
    QCOMPARE(QDir(env.path(QStringLiteral("Ret_Proc"))).entryList(QDir::Files).size(), 1);
}

// The program holds the folder; someone deletes ZAV.lck: a return run started then still waits
// for the folder and refuses (in use), and runs once the program lets go.
void TestBatchLock::deletedLockFileKeepsTheSecondRunOut() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the zav program is not built next to the tests");
    TestEnv env;
    returnFixture(env);
    const QString path = returnFile(env);
    store::closeRegister(env.db());
    store::FolderLock program_;
    QCOMPARE(program_.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    // On Unix, removing an open file takes away only its name. The holder keeps its lock on the
    // old file, while a newcomer would create and lock a new one, so a lock resting on the name
    // alone would let both in.
    QVERIFY(QFile::remove(env.path(QString::fromLatin1(store::kFolderLockFile))));
    const QStringList line{QStringLiteral("--data"), env.folder(), QStringLiteral("retorno"), QStringLiteral("--convenio"),
                           QStringLiteral("4321"), QStringLiteral("--arquivo"), path};
    QProcess run;
    run.start(program, line);
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 4);
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains(QStringLiteral("está em uso por outra execução")));
    QCOMPARE(appliedRows(env), 0);
    QVERIFY(QFile::exists(path));
    program_.release();
    // The same QProcess can be started again because the first run has finished.
    run.start(program, line);
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(appliedRows(env), 2);
}

QTEST_GUILESS_MAIN(TestBatchLock)
#include "tst_batchlock.moc"
