#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include "store/Connection.h"
#include "store/Database.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav::store;

namespace {

QString lockFile(const zav::test::TestEnv& env) {
    return env.path(QString::fromLatin1(kFolderLockFile));
}

void writeRecord(const zav::test::TestEnv& env, const QByteArray& record) {
    QFile f(lockFile(env));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(record);
}

// Another process holding the folder's lock: the system's flock(1) tool on the same file.
struct OtherProcess {
    QProcess process;
    bool start(const QString& file) {
        process.start(QStringLiteral("flock"),
                      {QStringLiteral("-x"), QStringLiteral("-o"), file, QStringLiteral("sleep"), QStringLiteral("30")});
        if (!process.waitForStarted(3000)) return false;
        // Held once a lock attempt of ours fails.
        for (int i = 0; i < 100; ++i) {
            FolderLock probe;
            if (probe.acquire(QFileInfo(file).absolutePath(), 0) == FolderLock::Status::Busy)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    ~OtherProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

}  // namespace

class TestFolderLock : public QObject {
    Q_OBJECT
private slots:
    void oneHolderAtATime();
    void anotherProcessHoldsTheFolder();
    void lockFileInAFolderThatCannotHoldIt();
    void openingWaitsThenRefuses();
    void openingTakesTheFolderUntilClosed();
    void quickCheckWhenDue_data();
    void quickCheckWhenDue();
};

void TestFolderLock::oneHolderAtATime() {
    zav::test::TestEnv env;
    FolderLock first;
    FolderLock second;
    QCOMPARE(first.acquire(env.folder(), 0), FolderLock::Status::Held);
    QElapsedTimer waited;
    waited.start();
    DbError error;
    QCOMPARE(second.acquire(env.folder(), 250, &error), FolderLock::Status::Busy);
    QVERIFY(waited.elapsed() >= 240);  // it did wait before refusing
    QVERIFY(isBusyError(error));
    QVERIFY(!second.isHeld());
    first.release();
    QCOMPARE(second.acquire(env.folder(), 0), FolderLock::Status::Held);
    QVERIFY(second.previousEndedCleanly());
    // The lock file is owner-only: it tells who has the folder, nothing for others.
    QCOMPARE(QFile::permissions(lockFile(env)) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

void TestFolderLock::anotherProcessHoldsTheFolder() {
    if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
        QSKIP("the system's flock tool is not installed");
    zav::test::TestEnv env;
    writeRecord(env, "estado=fechado\n");
    OtherProcess other;
    QVERIFY(other.start(lockFile(env)));
    FolderLock mine;
    QCOMPARE(mine.acquire(env.folder(), 100), FolderLock::Status::Busy);
    // A holder that is killed leaves no stale lock behind.
    other.process.kill();
    QVERIFY(other.process.waitForFinished(3000));
    QCOMPARE(mine.acquire(env.folder(), 2000), FolderLock::Status::Held);
}

void TestFolderLock::lockFileInAFolderThatCannotHoldIt() {
    zav::test::TestEnv env;
    DbError error;
    FolderLock lock;
    QCOMPARE(lock.acquire(env.path(QStringLiteral("nao-existe")), 0, &error),
             FolderLock::Status::Failed);
    QVERIFY(error.isError());
    QVERIFY(!lock.isHeld());
}

void TestFolderLock::openingWaitsThenRefuses() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    FolderLock other;
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Held);
    const OpenOutcome out = Abrir_Banco();
    QCOMPARE(out.status, OpenOutcome::Status::InUse);
    QVERIFY(!mainDb().isOpen());
    // Nothing was written: no parameter row, no folders.
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Remessas"))));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    other.release();
    QCOMPARE(Abrir_Banco().status, OpenOutcome::Status::Opened);
}

void TestFolderLock::openingTakesTheFolderUntilClosed() {
    zav::test::TestEnv env;
    env.withDeliveredDatabase();
    QCOMPARE(Abrir_Banco().status, OpenOutcome::Status::Opened);
    FolderLock other;
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Busy);
    closeMainDb();
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Held);
    QVERIFY(other.previousEndedCleanly());
}

void TestFolderLock::quickCheckWhenDue_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("due");
    QTest::newRow("left cleanly, checked today") << "clean today" << false;
    QTest::newRow("left cleanly, checked six days ago") << "clean 6" << false;
    QTest::newRow("left cleanly, checked a week ago") << "clean 7" << true;
    QTest::newRow("last holder did not let go") << "open today" << true;
    QTest::newRow("another file checked") << "clean other" << true;
    QTest::newRow("never checked") << "none" << true;
    QTest::newRow("check dated in the future") << "clean -3" << true;
}

void TestFolderLock::quickCheckWhenDue() {
    QFETCH(QString, record);
    QFETCH(bool, due);
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    const QStringList parts = record.split(QLatin1Char(' '));
    QByteArray text = parts.at(0) == "open" ? "estado=aberto\n" : "estado=fechado\n";
    if (parts.size() > 1) {
        QString identity = databaseIdentity(file);
        int age = 0;
        if (parts.at(1) == "other")
            identity = QString(32, QLatin1Char('0'));
        else if (parts.at(1) != "today")
            age = parts.at(1).toInt();
        text += "verificado=" + identity.toLatin1() + ' ' +
                QDate::currentDate().addDays(-age).toString(Qt::ISODate).toLatin1() + '\n';
    }
    writeRecord(env, text);
    const OpenOutcome out = Abrir_Banco();
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QCOMPARE(out.quickChecked, due);
    // A sound check is recorded: the next clean start checks nothing.
    closeMainDb();
    if (due) {
        const OpenOutcome again = Abrir_Banco();
        QCOMPARE(again.status, OpenOutcome::Status::Opened);
        QVERIFY(!again.quickChecked);
    }
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folderlock.moc"
