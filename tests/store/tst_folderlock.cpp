/*
 * Lets several holders compete for a program folder: a second FolderLock in this process, a forked
 * child and the system's flock tool. Abrir_Banco takes the folder and closeRegister lets it go;
 * the lock file then records whether the end was clean and which file was checked on which day.
 * The later tests change that record, or the database file itself, and look at whether the next
 * opening runs the quick check. It is skipped only for the very file this folder last checked,
 * left cleanly, less than a week ago.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include "store/Database.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Store.h"
#include "support/Files.h"
#include "support/TestEnv.h"

#include <sys/wait.h>
#include <unistd.h>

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
        // -x asks for an exclusive lock. -o closes the locked file before sleep is started, so the
        // lock belongs to flock alone and ends when flock is killed.
        process.start(QStringLiteral("flock"),
                      {QStringLiteral("-x"), QStringLiteral("-o"), file, QStringLiteral("sleep"), QStringLiteral("30")});
        if (!process.waitForStarted(3000)) return false;
        // Held once a lock attempt of ours fails.
        for (int i = 0; i < 100; ++i) {
            // A started process need not have the lock yet, hence up to 100 tries with 20 ms
            // between them. A probe that gets the lock lets go at the end of its turn, and flock,
            // which waits, can then take it.
            FolderLock probe;
            if (probe.acquire(QFileInfo(file).absolutePath(), 0) == FolderLock::Status::Busy)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    // Ends the holder even when a check has failed, and waits for it, so the lock is not carried
    // into the next test.
    ~OtherProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// The record a run leaves that checked the file on that day and let the folder go cleanly.
void leaveCheckRecord(const zav::test::TestEnv& env, const QString& file, const QDate& day) {
    FolderLock lock;
    QCOMPARE(lock.acquire(env.folder(), 0), FolderLock::Status::Held);
    Database db = openInstallationDatabase(file, nullptr);
    // The same mark goes into the database and, below, into the record; only a file carrying the
    // mark of the record counts as the one checked.
    const std::optional<QString> mark = writeCheckMark(db);
    QVERIFY(mark);
    // Closed before the record is made, so that the file no longer changes after it.
    db.close();
    lock.recordCheck(*mark, file, day);
    lock.release();
}

// Writes bytes into the file itself (its inode stays), as a copy over it does.
void writeOver(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Accounts start at 1000000 and must be unique, so this works once per database.
void addClients(Database& db, int count) {
    Transaction tx(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
    for (int i = 0; i < count; ++i) {
        insert.reset();
        QVERIFY(insert.bindAll(QString::number(1000000 + i), QStringLiteral("CLIENTE %1 ").arg(i).repeated(4))
                    .exec());
    }
    QVERIFY(tx.commit());
}

// What acquire() gives in another process (a child of this one) that tries the folder for waitMs.
FolderLock::Status takenByAnotherProcess(const QString& folder, int waitMs) {
    // The child sends the status back as its exit code. It leaves with _exit, so it runs none of
    // the destructors and exit handlers inherited from this process, which could clear away what
    // the parent still uses; the system frees its lock.
    const pid_t child = ::fork();
    if (child == 0) {
        FolderLock lock;
        ::_exit(int(lock.acquire(folder, waitMs)));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return FolderLock::Status::Failed;
    return FolderLock::Status(WEXITSTATUS(status));
}

}  // namespace

class TestFolderLock : public QObject {
    Q_OBJECT
private slots:
    void oneHolderAtATime();
    void anotherProcessHoldsTheFolder();
    void lockFileInAFolderThatCannotHoldIt();
    void deletedLockFileKeepsWritersApart();
    void openingWaitsThenRefuses();
    void openingTakesTheFolderUntilClosed();
    void quickCheckWhenDue_data();
    void quickCheckWhenDue();
    void restoredOrCopiedFileIsChecked_data();
    void restoredOrCopiedFileIsChecked();
    void restoredBackupWithADamagedPageIsRefused();
};

void TestFolderLock::oneHolderAtATime() {
    zav::test::TestEnv env;
    FolderLock first;
    FolderLock second;
    QCOMPARE(first.acquire(env.folder(), 0), FolderLock::Status::Held);
    QElapsedTimer waited;
    waited.start();
    DbError error;
    // Refused although both locks are in the same process.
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
    // The lock is free only when the process is really gone.
    QVERIFY(other.process.waitForFinished(3000));
    QCOMPARE(mine.acquire(env.folder(), 2000), FolderLock::Status::Held);
}

void TestFolderLock::lockFileInAFolderThatCannotHoldIt() {
    zav::test::TestEnv env;
    DbError error;
    FolderLock lock;
    // Failed and not Busy: waiting would not make the folder appear.
    QCOMPARE(lock.acquire(env.path(QStringLiteral("nao-existe")), 0, &error),
             FolderLock::Status::Failed);
    QVERIFY(error.isError());
    QVERIFY(!lock.isHeld());
}

// The lock file deleted while its holder runs: the folder stays taken, for another process and
// for another lock in this one, until the holder lets go.
void TestFolderLock::deletedLockFileKeepsWritersApart() {
    zav::test::TestEnv env;
    env.withDeliveredDatabase();
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    // Deleting the name leaves the holder's open file locked, but a newcomer creates a new file
    // under that name and could lock it without meeting the holder. The folder must therefore be
    // guarded by more than that one file.
    QVERIFY(QFile::remove(lockFile(env)));
    QCOMPARE(takenByAnotherProcess(env.folder(), 200), FolderLock::Status::Busy);
    FolderLock second;
    QCOMPARE(second.acquire(env.folder(), 0), FolderLock::Status::Busy);
    // The holder can still write its database.
    QVERIFY(env.db().exec(QStringLiteral("CREATE TABLE Prova (x INTEGER)")));
    closeRegister(env.db());
    QCOMPARE(takenByAnotherProcess(env.folder(), 0), FolderLock::Status::Held);
    // The record went with the deleted file: the next holder takes the end as not clean.
    QCOMPARE(second.acquire(env.folder(), 0), FolderLock::Status::Held);
    QVERIFY(!second.previousEndedCleanly());
}

void TestFolderLock::openingWaitsThenRefuses() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    const QByteArray before = zav::test::fileBytes(file);
    FolderLock other;
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Held);
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::InUse);
    QVERIFY(!env.db().isOpen());
    // Nothing was written: no parameter row, no folders.
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Remessas"))));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    other.release();
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
}

void TestFolderLock::openingTakesTheFolderUntilClosed() {
    zav::test::TestEnv env;
    env.withDeliveredDatabase();
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    FolderLock other;
    // The folder is held as long as the register is open, not just during the opening.
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Busy);
    closeRegister(env.db());
    QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Held);
    QVERIFY(other.previousEndedCleanly());
}

// A record is given as two words: how the last holder left, and the age of the check in days,
// today or other. A single word stands for a record without a check.
void TestFolderLock::quickCheckWhenDue_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("due");
    QTest::newRow("left cleanly, checked today") << "clean today" << false;
    QTest::newRow("left cleanly, checked six days ago") << "clean 6" << false;
    // The limit lies between six days and seven: the seventh day is due.
    QTest::newRow("left cleanly, checked a week ago") << "clean 7" << true;
    QTest::newRow("last holder did not let go") << "open today" << true;
    QTest::newRow("another file checked") << "clean other" << true;
    QTest::newRow("never checked") << "none" << true;
    // An age of -3 gives a day three days ahead. Such a date is not believed, or the check could
    // be put off for as long as the clock was wrong.
    QTest::newRow("check dated in the future") << "clean -3" << true;
}

void TestFolderLock::quickCheckWhenDue() {
    QFETCH(QString, record);
    QFETCH(bool, due);
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    const QStringList parts = record.split(QLatin1Char(' '));
    if (parts.size() > 1) {
        // other gets age 0 like today, so in that row only the mark can make the check due.
        const int age = parts.at(1) == "today" || parts.at(1) == "other" ? 0 : parts.at(1).toInt();
        leaveCheckRecord(env, file, QDate::currentDate().addDays(-age));
        if (parts.at(1) == "other") {
            // The record names another mark: a file this folder did not check.
            Database db = openInstallationDatabase(file, nullptr);
            // Gives the database a second mark, while the record still holds the first.
            QVERIFY(writeCheckMark(db));
        }
    }
    if (parts.at(0) == "open") {
        QFile f(lockFile(env));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the state changes and the day of the check stays, so the unclean end alone makes
        // the check due.
        const QByteArray text = f.readAll().replace("estado=fechado", "estado=aberto");
        f.close();
        writeRecord(env, text);
    } else if (parts.size() == 1) {
        writeRecord(env, "estado=fechado\n");
    }
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QCOMPARE(out.quickChecked, due);
    // A sound check is recorded: the next clean start checks nothing.
    closeRegister(env.db());
    if (due) {
        const OpenOutcome again = Abrir_Banco(env.db());
        QCOMPARE(again.status, OpenOutcome::Status::Opened);
        QVERIFY(!again.quickChecked);
    }
}

void TestFolderLock::restoredOrCopiedFileIsChecked_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("due");
    QTest::newRow("the file as this folder left it") << "untouched" << false;
    QTest::newRow("an older backup copied over it") << "copied over" << true;
    QTest::newRow("a backup copied over it keeping its times") << "kept times" << true;
    QTest::newRow("a copy renamed into its place") << "renamed" << true;
    QTest::newRow("the whole data folder copied elsewhere") << "folder copied" << true;
}

void TestFolderLock::restoredOrCopiedFileIsChecked() {
    QFETCH(QString, how);
    QFETCH(bool, due);
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    QCOMPARE(Abrir_Banco(env.db()).quickChecked, true);  // a new file: checked, and recorded
    // The file right after its first opening, without the ten clients: the older backup that one
    // row puts back.
    const QByteArray backup = zav::test::fileBytes(file);
    addClients(env.db(), 10);
    const QDateTime modified = QFileInfo(file).lastModified();
    closeRegister(env.db());
    QThread::msleep(30);  // past the file system's clock tick: a change gets a time of its own
    if (how == "copied over") {
        writeOver(file, backup);
    } else if (how == "kept times") {
        // The same bytes in the same file, with its earlier time put back: neither content nor
        // modification time may be enough to pass it as untouched.
        writeOver(file, zav::test::fileBytes(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    } else if (how == "renamed") {
        QVERIFY(QFile::copy(file, file + ".copia"));
        // The system's rename replaces an existing file, which QFile::rename refuses to do. The
        // bytes are the same but the file is a new one.
        QVERIFY(::rename(QFile::encodeName(file + ".copia").constData(),
                         QFile::encodeName(file).constData()) == 0);
    } else if (how == "folder copied") {
        const QString copy = env.path(QStringLiteral("copia"));
        QVERIFY(QDir().mkpath(copy));
        // Hidden files are taken too, so the lock file and its record go along; the record must
        // not vouch for the copy.
        for (const QString& name : QDir(env.folder()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(env.path(name), copy + QLatin1Char('/') + name));
        setProgramFolder(copy);
    }
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QCOMPARE(out.quickChecked, due);
}

void TestFolderLock::restoredBackupWithADamagedPageIsRefused() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    QVERIFY(Abrir_Banco(env.db()).status == OpenOutcome::Status::Opened);
    addClients(env.db(), 3000);
    closeRegister(env.db());
    // A backup taken now, whose middle page the backup medium later damaged.
    QByteArray backup = zav::test::fileBytes(file);
    const qsizetype page = 4096;
    // Start of the middle page: a file of 409600 bytes has 100 pages, and 50 pages in is byte
    // 204800.
    const qsizetype middle = (backup.size() / page / 2) * page;
    // Changes 100 bytes inside that page and leaves the size as it was.
    for (qsizetype i = middle + 100; i < middle + 200; ++i) backup[i] = char(backup[i] ^ 0x5a);
    QCOMPARE(Abrir_Banco(env.db()).quickChecked, false);  // the file as it was left: nothing due
    closeRegister(env.db());
    QThread::msleep(30);
    writeOver(file, backup);  // restored
    const OpenOutcome out = Abrir_Banco(env.db());
    // The start of the file is intact, so it is the quick check that has to find the damage.
    QVERIFY(out.quickChecked);
    QCOMPARE(out.status, OpenOutcome::Status::Damaged);
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folderlock.moc"
