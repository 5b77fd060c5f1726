/*
 * Builds real encrypted installations in temporary folders, backs them up, changes or damages one
 * side, restores, and checks the status, the text for the user and the files left on disk. A
 * TestEnv has to exist first, because the program's paths lead into its folder. The number of
 * clients serves as a fingerprint: each test gives the current database and the backup counts that
 * tell which one is in place. Snapshots of file digests show that a refused restore changed
 * nothing. The folder lock and the register connection are process-wide or shared state, so tests
 * also check who holds them afterwards.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <thread>

#include "store/Backup.h"
#include "store/EngineSettings.h"
#include "store/FileTransfer.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/ServerRegister.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "support/TestEnv.h"

using namespace zav::store;

namespace {

// An installation as --create-database leaves it (its own random key in ZAV.ini, ZAV.mdb and
// Import.Mdb under it), upgraded, with `clients` clients; no connection left open.
void makeInstallation(int clients) {
    // The key comes first, since both databases are created under it. A failed QVERIFY leaves only
    // this helper, with the failure recorded for the running test.
    DbError error;
    const std::optional<DatabaseKey> key = ensureInstallationKey(&error);
    QVERIFY(key);
    const QString main = programPath(QString::fromLatin1(kDatabaseFile));
    QVERIFY(createDeliveredDatabase(main, *key, &error));
    QVERIFY(createImportDatabase(programPath(QString::fromLatin1(kImportDatabaseFile)), *key, &error));
    Database db = Database::open(main, *key, &error);
    QVERIFY(db.isOpen());
    QVERIFY(upgradeDatabase(db));
    // One transaction for the whole batch: otherwise SQLite would commit each insert by itself,
    // which is slow with the 3000 clients of one test.
    Transaction tx(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp) VALUES (?1, ?2, ?3)"));
    // Account numbers run upwards from 1000000, so 50 clients end at 1000049. Tests that add
    // clients later start at 2000000 and cannot collide with these.
    for (int i = 0; i < clients; ++i) {
        // The prepared statement is used again for each client and must be reset before new values
        // can be bound.
        insert.reset();
        insert.bindAll(QStringLiteral("%1").arg(1000000 + i), QStringLiteral("CLIENTE %1").arg(i),
                       QStringLiteral("ID %1 PARA ENCHER PAGINAS").arg(i));
        QVERIFY(insert.exec());
    }
    QVERIFY(tx.commit());
}

// Opens any copy with the keys it is given, so a backup can be read apart from the installation. A
// file that does not open gives -1, which no real count can equal.
int clientsIn(const QString& file, const InstallationKeys& keys) {
    DbError error;
    Database db = openWithKeys(file, keys, &error);
    if (!db.isOpen()) return -1;
    return queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt();
}

// Unlike clientsIn(), it leaves finding the key to the program, so a right count also shows that
// the installed ZAV.ini fits the installed ZAV.mdb.
int clientsInstalled() {
    DbError error;
    Database db = openInstallationDatabase(programPath(QString::fromLatin1(kDatabaseFile)), &error);
    return db.isOpen() ? queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt() : -1;
}

// Looks at the read and write bits of group and others; execute bits do not count.
bool ownerOnly(const QString& file) {
    return (QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                        QFile::WriteOther)) == QFile::Permissions();
}

// A folder, or a file that cannot be opened, gives an empty digest.
QByteArray digest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What the program folder holds, byte for byte, and its folders.
QStringList folderState(const QString& folder) {
    // Entries come sorted by name, so two snapshots can be compared as lists. A subfolder appears
    // by name only, with an empty digest; what it contains is not looked into.
    QStringList state;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                              QDir::Name)) {
        // The lock file belongs to the taking and freeing of the folder, not to the installation,
        // so it is left out of the comparison.
        if (info.fileName() == QLatin1String(kFolderLockFile)) continue;
        state << info.fileName() + QLatin1Char(' ') + QString::fromLatin1(digest(info.filePath()).toHex());
    }
    return state;
}

void writeAt(const QString& file, qint64 offset, const QByteArray& bytes) {
    // ReadWrite keeps the rest of the file; WriteOnly alone would cut it to nothing before the
    // damage is written.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupOpensWithItsOwnKey();
    void sqlcipherToolOpensTheBackup();
    void backupOfAnOlderInstallationKeepsItsPassword();
    void folderHoldingABackupIsReplacedOnlyWhenAsked();
    void backupWhileAnotherRunWaitsOnTheLock();
    void restoreBringsBackWhatTheBackupHeld();
    void restoreIntoAnEmptyFolder();
    void restoreKeepsTheFolderOwnRegister();
    void restoreCutShortStillOpensAndIsFinishedLater_data();
    void restoreCutShortStillOpensAndIsFinishedLater();
    void runWithItsRegisterOpen();
    void badBackupIsRefusedAndNothingChanges_data();
    void badBackupIsRefusedAndNothingChanges();
    void programsWorkFoldersTakeNoBackup_data();
    void programsWorkFoldersTakeNoBackup();
};

void TestBackup::backupOpensWithItsOwnKey() {
    zav::test::TestEnv env;
    makeInstallation(50);
    QTemporaryDir target;
    const QString folder = target.path() + QStringLiteral("/copia");  // created by the backup
    // The second argument allows a backup already there to be replaced. The third is the register
    // this run has open, or null when it has none.
    const BackupOutcome made = makeBackup(folder, false, nullptr);
    QCOMPARE(int(made.status), int(BackupOutcome::Status::Done));
    // This is the order in which the backup reports its files; the listing below is sorted by
    // name, hence the different order.
    QCOMPARE(made.files, (QStringList{"ZAV.mdb", "Import.Mdb", "ZAV.ini"}));
    for (const QString& name : made.files) QVERIFY2(ownerOnly(folder + '/' + name), qPrintable(name));
    // Nothing but the three files: no temporary file, no journal.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Import.Mdb", "ZAV.ini", "ZAV.mdb"}));
    // The keys are taken from the backup's own ZAV.ini, which shows that the copy can be read
    // without the installation it came from.
    const InstallationKeys keys = keysInSettings(folder + QStringLiteral("/ZAV.ini"));
    QCOMPARE(clientsIn(folder + QStringLiteral("/ZAV.mdb"), keys), 50);
    DbError error;
    QVERIFY(openWithKeys(folder + QStringLiteral("/Import.Mdb"), keys, &error).isOpen());
    // The program's folder and its lock are as they were: free again.
    QVERIFY(!programFolderLock().isHeld());
    QVERIFY(backupText(made).contains(QStringLiteral("Cópia de segurança gravada em")));

    // A relative folder is one of the program's folder, wherever the run was started.
    const BackupOutcome relative = makeBackup(QStringLiteral("copias/hoje"), false, nullptr);
    QCOMPARE(int(relative.status), int(BackupOutcome::Status::Done));
    QCOMPARE(relative.folder, env.path(QStringLiteral("copias/hoje")));
    // The keys of the first backup open this one too, since the installation key did not change in
    // between.
    QCOMPARE(clientsIn(env.path(QStringLiteral("copias/hoje/ZAV.mdb")), keys), 50);
}

void TestBackup::sqlcipherToolOpensTheBackup() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty()) QSKIP("the sqlcipher command-line tool is not installed");
    zav::test::TestEnv env;
    makeInstallation(7);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    const QString hex =
        QSettings(target.path() + QStringLiteral("/ZAV.ini"), QSettings::IniFormat).value("Banco/Chave").toString();
    // 64 hexadecimal digits are the 32 bytes of a raw SQLCipher key.
    QCOMPARE(hex.size(), 64);
    QProcess run;
    run.start(tool, {QStringLiteral("-batch"), target.path() + QStringLiteral("/ZAV.mdb")});
    QVERIFY(run.waitForStarted());
    // The x'...' form hands over the raw key, with no password derivation. The key and then the
    // page size must be given before the first read, or SQLCipher could not decode the first page.
    run.write(QStringLiteral("PRAGMA key = \"x'%1'\";\nPRAGMA cipher_page_size = %2;\n"
                             "PRAGMA quick_check;\nSELECT count(*) FROM ZAV_Clientes;\n")
                  .arg(hex)
                  .arg(kPageSize)
                  .toUtf8());
    // The tool ends when its input ends; with the channel open it would wait for more commands and
    // waitForFinished() would time out.
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.readAllStandardError(), QByteArray());
    // The exact output is one "ok" line and the count of 7 clients, so any extra error line fails
    // the test.
    QCOMPARE(run.readAllStandardOutput(), QByteArray("ok\n7\n"));
}

// A database from before the installation key (the old password, 1 KB pages) is copied as it is.
void TestBackup::backupOfAnOlderInstallationKeepsItsPassword() {
    zav::test::TestEnv env;
    {
        // As older installations made it: rewritten with the old small pages.
        env.withDatabase();
        // The environment's own connection must go before the file under it is replaced.
        closeRegister(env.db());
        DbError error;
        Database db = Database::open(env.path(QStringLiteral("ZAV.mdb")), databasePassword(), &error,
                                     Database::Mode::Create);
        Statement attach = db.prepare(QStringLiteral("ATTACH DATABASE ?1 AS antigo KEY ?2"));
        // Attaching a file that does not exist creates it, encrypted with the same old password.
        QVERIFY(attach.bindAll(env.path(QStringLiteral("antigo.mdb")), databasePassword()).exec());
        // The page size has to be set after attaching and before the export writes the first page,
        // because it is fixed from then on.
        QVERIFY(db.exec(QStringLiteral("PRAGMA antigo.cipher_page_size = %1").arg(kLegacyPageSize)));
        QVERIFY(db.exec(QStringLiteral("SELECT sqlcipher_export('antigo')")));
        QVERIFY(db.exec(QStringLiteral("DETACH DATABASE antigo")));
        // Closed before the swap, so that no connection is left on the file that is removed.
        db.close();
        QVERIFY(QFile::remove(env.path(QStringLiteral("ZAV.mdb"))));
        QVERIFY(QFile::rename(env.path(QStringLiteral("antigo.mdb")), env.path(QStringLiteral("ZAV.mdb"))));
    }
    const int pageSize = kLegacyPageSize;
    QTemporaryDir target;
    const BackupOutcome made = makeBackup(target.path(), false, nullptr);
    QVERIFY2(made.status == BackupOutcome::Status::Done, qPrintable(backupText(made)));
    DbError error;
    // Opened with the old password as text and not with keys from a ZAV.ini, which shows that the
    // backup did not give the copy a new key.
    Database copy = Database::open(target.path() + QStringLiteral("/ZAV.mdb"), DatabaseKey(QStringLiteral("QTZN83")),
                                   &error);
    QVERIFY(copy.isOpen());
    // The small pages survive as well: the backup keeps the format and does not convert it.
    QCOMPARE(pageSizeOf(copy.handle()), pageSize);
    // The copy is let go before the restore reads the same file.
    copy.close();
    QCOMPARE(int(restoreBackup(target.path(), QDateTime::currentDateTime(), nullptr).status),
             int(RestoreOutcome::Status::Restored));
}

// The digests show whether the backup's file was touched: the same after the refusal, different
// after the replacement.
void TestBackup::folderHoldingABackupIsReplacedOnlyWhenAsked() {
    zav::test::TestEnv env;
    makeInstallation(3);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    const QByteArray first = digest(target.path() + QStringLiteral("/ZAV.mdb"));
    const BackupOutcome again = makeBackup(target.path(), false, nullptr);
    QCOMPARE(int(again.status), int(BackupOutcome::Status::TargetHoldsDatabase));
    QCOMPARE(digest(target.path() + QStringLiteral("/ZAV.mdb")), first);
    QCOMPARE(int(makeBackup(target.path(), true, nullptr).status), int(BackupOutcome::Status::Done));
    // The clients have not changed, so a different digest means that the file was written anew
    // with fresh encryption.
    QVERIFY(digest(target.path() + QStringLiteral("/ZAV.mdb")) != first);
    // Never into the program's own folder, replacing or not.
    QCOMPARE(int(makeBackup(env.folder(), true, nullptr).status), int(BackupOutcome::Status::SameFolder));
    // The same folder under another spelling: the comparison must not rest on the text of the
    // path.
    QCOMPARE(int(makeBackup(env.folder() + QStringLiteral("/."), true, nullptr).status),
             int(BackupOutcome::Status::SameFolder));
}

// Another run that wants the folder while the backup reads gets it only once the backup is done.
void TestBackup::backupWhileAnotherRunWaitsOnTheLock() {
    zav::test::TestEnv env;
    makeInstallation(20);
    QTemporaryDir target;
    // These flags are shared between the two threads, hence atomic.
    std::atomic<bool> otherHasIt{false};
    std::atomic<bool> backupDone{false};
    std::atomic<bool> gotItAfterBackup{false};
    // Declared outside the hook because the thread goes on waiting after the hook has returned.
    std::thread other;
    // The hook runs inside makeBackup() while it reads, at the point where the folder's lock must
    // be held.
    setBackupReadHook([&] {
        QVERIFY(programFolderLock().isHeld());
        other = std::thread([&] {
            FolderLock lock;
            // Waits up to 10 seconds, far longer than the backup of 20 clients should take.
            if (lock.acquire(env.folder(), 10000) == FolderLock::Status::Held) {
                gotItAfterBackup = backupDone.load();
                otherHasIt = true;
            }
        });
        // Gives the other thread time to reach the lock, so that the check below finds it really
        // waiting.
        QThread::msleep(300);
        QVERIFY(!otherHasIt);  // still waiting
    });
    const BackupOutcome made = makeBackup(target.path(), false, nullptr);
    backupDone = true;
    // The hook refers to locals of this test and would otherwise stay set after they are gone.
    setBackupReadHook({});
    // Joined before the flags are read, so the thread has finished setting them. A std::thread
    // destroyed while still joinable would end the process.
    other.join();
    QCOMPARE(int(made.status), int(BackupOutcome::Status::Done));
    QVERIFY(otherHasIt);
    QVERIFY(gotItAfterBackup);

    // And a backup that finds the folder taken waits, then says so.
    FolderLock held;
    QCOMPARE(held.acquire(env.folder(), 0), FolderLock::Status::Held);
    // Replacing is allowed here, so the backup already in the target cannot be the reason for the
    // refusal.
    const BackupOutcome refused = makeBackup(target.path(), true, nullptr);
    QCOMPARE(int(refused.status), int(BackupOutcome::Status::InUse));
    QCOMPARE(backupText(refused), folderInUseText());
}

void TestBackup::restoreBringsBackWhatTheBackupHeld() {
    zav::test::TestEnv env;
    makeInstallation(10);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    // After the backup: more clients and a new key.
    {
        DbError error;
        Database db = openInstallationDatabase(programPath(QStringLiteral("ZAV.mdb")), &error);
        // Four of the ten clients go, so 6 stands for the current database and 10 for the backup.
        QVERIFY(db.prepare(QStringLiteral("DELETE FROM ZAV_Clientes WHERE rowid <= 4")).exec());
    }
    // With the new key the backup's database and the current ZAV.ini no longer fit together, so
    // the restore has to bring the key file over as well.
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    // Taken after the deletion and the key change but before the journal is made, so it shows
    // exactly the three files the restore must keep aside.
    const QStringList before = folderState(env.folder());
    QCOMPARE(clientsInstalled(), 6);
    // What a run that did not end left beside the current file is the current file's.
    {
        // A journal left beside the restored database could be taken by SQLite as that database's
        // own, so it has to move away with the file it belongs to.
        QFile journal(env.path(QStringLiteral("ZAV.mdb-journal")));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\x01'));
    }

    // The time is passed in, which makes the name of the folder for the replaced files
    // predictable.
    const QDateTime when(QDate(2026, 12, 31), QTime(15, 50, 7));
    const RestoreOutcome back = restoreBackup(target.path(), when, nullptr);
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
    QCOMPARE(clientsInstalled(), 10);
    QVERIFY(ownerOnly(programPath(QStringLiteral("ZAV.ini"))));
    // A finished restore leaves a single current key and none waiting as pending.
    QVERIFY(installationKeys().pending.isEmpty());
    DbError error;
    QVERIFY(openInstallationDatabase(programPath(QStringLiteral("Import.Mdb")), &error).isOpen());

    // The replaced files, aside and whole: they open with the key file kept beside them.
    QCOMPARE(back.keptAside, env.path(QStringLiteral("Anterior-2026-12-31-155007")));
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("ZAV.mdb-journal"))));
    // Looked for before the kept database is opened below, since SQLite may remove a journal it
    // finds when it reads the file.
    QVERIFY(QFileInfo::exists(back.keptAside + QStringLiteral("/ZAV.mdb-journal")));
    // The pattern ends in a blank, the separator between name and digest, so "ZAV.mdb-journal"
    // does not match and only the three installation files are compared.
    QCOMPARE(folderState(back.keptAside).filter(QRegularExpression(QStringLiteral("^(ZAV.mdb|ZAV.ini|Import.Mdb) "))),
             before.filter(QRegularExpression(QStringLiteral("^(ZAV.mdb|ZAV.ini|Import.Mdb) "))));
    QCOMPARE(clientsIn(back.keptAside + QStringLiteral("/ZAV.mdb"),
                       keysInSettings(back.keptAside + QStringLiteral("/ZAV.ini"))),
             6);
    QVERIFY(restoreText(back).contains(QStringLiteral("Anterior-2026-12-31-155007")));
    // A second restore in the same second keeps its files in a folder of its own.
    const RestoreOutcome second = restoreBackup(target.path(), when, nullptr);
    QCOMPARE(int(second.status), int(RestoreOutcome::Status::Restored));
    QCOMPARE(second.keptAside, env.path(QStringLiteral("Anterior-2026-12-31-155007-2")));
    // The second restore replaced what the first had brought back, so its folder holds 10 clients,
    // while the first folder still holds 6.
    QCOMPARE(clientsIn(second.keptAside + QStringLiteral("/ZAV.mdb"),
                       keysInSettings(second.keptAside + QStringLiteral("/ZAV.ini"))),
             10);
    // The files kept aside are a backup of their own.
    QCOMPARE(int(restoreBackup(back.keptAside, when.addSecs(60), nullptr).status),
             int(RestoreOutcome::Status::Restored));
    QCOMPARE(clientsInstalled(), 6);
}

// A backup's ZAV.ini that names a database server brings its keys only: the folder's register
// stays its own ZAV.mdb.
void TestBackup::restoreKeepsTheFolderOwnRegister() {
    zav::test::TestEnv env;
    makeInstallation(3);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    {
        QFile ini(target.path() + QStringLiteral("/ZAV.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        // Appended, so the backup's keys stay in the file and only the server section is new.
        ini.write("[Servidor]\nConexao=postgresql://intruso.example/zav\n");
    }
    const RestoreOutcome back = restoreBackup(target.path(), QDateTime::currentDateTime(), nullptr);
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
    // The server setting must not travel with the keys; otherwise the restored program would look
    // for its register elsewhere.
    QCOMPARE(serverConnection(), QString());
    QCOMPARE(clientsInstalled(), 3);
    QVERIFY(ownerOnly(programPath(QStringLiteral("ZAV.ini"))));
}

// A new machine: the program folder is empty but for the backup to come.
void TestBackup::restoreIntoAnEmptyFolder() {
    // Declared outside the block because the backup must outlive the installation it was made
    // from.
    QTemporaryDir target;
    {
        // The first environment ends with this block, so the restore below has only the backup to
        // work from.
        zav::test::TestEnv env;
        makeInstallation(4);
        QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    }
    zav::test::TestEnv fresh;
    const RestoreOutcome back = restoreBackup(target.path(), QDateTime::currentDateTime(), nullptr);
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
    // Nothing was replaced, so no folder for replaced files is made or named.
    QVERIFY(back.keptAside.isEmpty());
    QCOMPARE(clientsInstalled(), 4);
}

// A restore whose file routine refuses one of the three files mid-way: the installation opens
// at once with one key of its ZAV.ini (the backup's waits there as pending), the replaced files
// are aside, and the next restore of the same backup finishes the work.
void TestBackup::restoreCutShortStillOpensAndIsFinishedLater_data() {
    // The counts follow from the order of replacement: ZAV.mdb, then Import.Mdb, then ZAV.ini. If
    // ZAV.mdb is refused, the current 7 clients stay; if a later file is refused, the database
    // with the backup's 3 is already in place.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("clientsAfterFailure");
    QTest::newRow("the database's copy") << "ZAV.mdb" << 7;
    QTest::newRow("the client import's copy") << "Import.Mdb" << 3;
    // Here both databases are already the backup's while the old ZAV.ini is still there. They open
    // only because the backup's key was put into it as pending before the files were replaced.
    QTest::newRow("the key file's copy") << "ZAV.ini" << 3;
}

void TestBackup::restoreCutShortStillOpensAndIsFinishedLater() {
    QFETCH(QString, refused);
    QFETCH(int, clientsAfterFailure);
    zav::test::TestEnv env;
    makeInstallation(3);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    // After the backup: more clients under a new key.
    {
        DbError error;
        Database db = openInstallationDatabase(programPath(QStringLiteral("ZAV.mdb")), &error);
        // Four clients on top of three give 7 under the new key, against 3 under the backup's key.
        for (int i = 0; i < 4; ++i)
            QVERIFY(db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) "
                                              "VALUES ('%1', 'NOVO')").arg(2000000 + i)).exec());
    }
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));

    const QDateTime when(QDate(2026, 12, 31), QTime(15, 50, 7));
    // Makes the replacement of this one file in the program folder fail, while the other two go
    // through the normal routine.
    filetesting::failCommitOf(programPath(refused));
    const RestoreOutcome cut = restoreBackup(target.path(), when, nullptr);
    // The setting lasts beyond the call, so it is cleared before the second restore, which must be
    // able to replace the same file.
    filetesting::failCommitOf(QString());
    QCOMPARE(int(cut.status), int(RestoreOutcome::Status::Failed));
    QCOMPARE(cut.keptAside, env.path(QStringLiteral("Anterior-2026-12-31-155007")));
    QVERIFY(restoreText(cut).contains(QStringLiteral("não foi restaurada por inteiro")));
    QVERIFY(restoreText(cut).contains(cut.keptAside));
    QCOMPARE(clientsInstalled(), clientsAfterFailure);
    // The kept folder has the 7 clients and a key that opens them whichever file was refused, so
    // the old state can be recovered at any point of failure.
    QCOMPARE(clientsIn(cut.keptAside + QStringLiteral("/ZAV.mdb"),
                       keysInSettings(cut.keptAside + QStringLiteral("/ZAV.ini"))),
             7);

    // A minute later, so the files replaced this time go into a folder with another name.
    const RestoreOutcome back = restoreBackup(target.path(), when.addSecs(60), nullptr);
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
    QCOMPARE(clientsInstalled(), 3);
    // Once ZAV.ini is the backup's own, the key that waited as pending is the current one and no
    // other is left.
    QVERIFY(installationKeys().pending.isEmpty());
    DbError error;
    QVERIFY(openInstallationDatabase(programPath(QStringLiteral("Import.Mdb")), &error).isOpen());
}

// The windows' run holds its register open: the backup leaves it and the folder's lock as they
// were; a refused restore too; a restore closes the register and keeps the lock for the run.
void TestBackup::runWithItsRegisterOpen() {
    zav::test::TestEnv env;
    makeInstallation(5);
    // Opens the register the way a run does, which also takes the folder's lock for as long as the
    // run lasts.
    QCOMPARE(int(Abrir_Banco(env.db()).status), int(OpenOutcome::Status::Opened));
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, &env.db()).status), int(BackupOutcome::Status::Done));
    QVERIFY(env.db().isOpen());
    QVERIFY(programFolderLock().isHeld());

    // An empty folder is recognised as no backup before the register is closed, so the run can go
    // on working with it.
    QTemporaryDir empty;
    const RestoreOutcome refused = restoreBackup(empty.path(), QDateTime::currentDateTime(), &env.db());
    QCOMPARE(int(refused.status), int(RestoreOutcome::Status::NoBackup));
    QVERIFY(!refused.databaseClosed);
    QVERIFY(env.db().isOpen());

    const RestoreOutcome back = restoreBackup(target.path(), QDateTime::currentDateTime(), &env.db());
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
    // Tells the caller that its connection is gone: the file under it was replaced, so the run
    // must open the register again before using it.
    QVERIFY(back.databaseClosed);
    QVERIFY(!env.db().isOpen());
    // The lock stays with the run, so no other program can get in between the restore and the next
    // opening.
    QVERIFY(programFolderLock().isHeld());
    QCOMPARE(clientsInstalled(), 5);
}

// The statuses part by how far the check gets: a database that cannot be opened with its key is
// Unreadable, one that opens but fails the check is Damaged, and one in order without this
// program's tables is Foreign. The text is a piece that the message must contain.
void TestBackup::badBackupIsRefusedAndNothingChanges_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("page damaged") << "page" << int(RestoreOutcome::Status::Damaged) << "está avariada";
    QTest::newRow("file cut short") << "cut" << int(RestoreOutcome::Status::Damaged) << "está avariada";
    QTest::newRow("import damaged") << "import" << int(RestoreOutcome::Status::Damaged) << "Import.Mdb";
    QTest::newRow("first page damaged") << "head" << int(RestoreOutcome::Status::Unreadable) << "não abre";
    QTest::newRow("empty file") << "empty" << int(RestoreOutcome::Status::Unreadable) << "não abre";
    QTest::newRow("another key file") << "key" << int(RestoreOutcome::Status::Unreadable) << "não é o dela";
    QTest::newRow("a journal beside the database") << "journal" << int(RestoreOutcome::Status::Damaged)
                                                   << "ZAV.mdb-journal está avariada";
    QTest::newRow("no key file") << "noini" << int(RestoreOutcome::Status::NoKeyFile) << "ZAV.ini";
    QTest::newRow("no database") << "nodb" << int(RestoreOutcome::Status::NoBackup) << "não tem uma cópia";
    QTest::newRow("another program's") << "foreign" << int(RestoreOutcome::Status::Foreign)
                                        << "não é um banco de dados deste programa";
}

void TestBackup::badBackupIsRefusedAndNothingChanges() {
    QFETCH(QString, damage);
    QFETCH(int, status);
    QFETCH(QString, text);
    zav::test::TestEnv env;
    // Enough clients to fill many pages, so that pages near the end can be damaged or cut while
    // the first one stays whole.
    makeInstallation(3000);
    QTemporaryDir target;
    QCOMPARE(int(makeBackup(target.path(), false, nullptr).status), int(BackupOutcome::Status::Done));
    const QString main = target.path() + QStringLiteral("/ZAV.mdb");
    const qint64 size = QFileInfo(main).size();
    if (damage == QLatin1String("page")) {
        // This falls 100 bytes into the third page from the end. The database still opens, and
        // only a check of its pages can find the damage.
        writeAt(main, size - kPageSize * 3 + 100, QByteArray(64, '\x5a'));
    } else if (damage == QLatin1String("cut")) {
        // Whole pages are removed, so what remains still ends on a page boundary and has an intact
        // first page.
        QVERIFY(QFile::resize(main, size - kPageSize * 5));
    } else if (damage == QLatin1String("import")) {
        const QString import = target.path() + QStringLiteral("/Import.Mdb");
        // Only Import.Mdb is damaged: a good main database is not enough for the backup to be
        // accepted.
        writeAt(import, QFileInfo(import).size() - 200, QByteArray(64, '\x5a'));
    } else if (damage == QLatin1String("head")) {
        // Within the first page, which SQLCipher must decode to accept the key, so the damage
        // looks like a file that does not open.
        writeAt(main, 100, QByteArray(64, '\x5a'));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(QFile::resize(main, 0));
    } else if (damage == QLatin1String("key")) {
        // A well-formed key that is not this database's. The temporary QSettings writes the file
        // when it is destroyed at the end of the statement.
        QSettings(target.path() + QStringLiteral("/ZAV.ini"), QSettings::IniFormat)
            .setValue("Banco/Chave", DatabaseKey::random().hex());
    } else if (damage == QLatin1String("journal")) {
        // The database itself is intact; the journal beside it alone must be enough for the
        // refusal.
        QFile journal(main + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\x01'));
    } else if (damage == QLatin1String("noini")) {
        QVERIFY(QFile::remove(target.path() + QStringLiteral("/ZAV.ini")));
    } else if (damage == QLatin1String("nodb")) {
        QVERIFY(QFile::remove(main));
    } else if (damage == QLatin1String("foreign")) {
        // A database under the backup's own key, but of another program.
        QVERIFY(QFile::remove(main));
        DbError error;
        const InstallationKeys keys = keysInSettings(target.path() + QStringLiteral("/ZAV.ini"));
        // Created under the backup's current key, so the file opens and passes as a database; only
        // its contents can show that it is another program's.
        Database other = Database::open(main, *keys.current, &error, Database::Mode::Create);
        QVERIFY(other.isOpen());
        QVERIFY(other.exec(QStringLiteral("CREATE TABLE Pedidos (Numero INTEGER)")));
    }
    // Both snapshots are taken after the damage, so they differ later only if the restore itself
    // changes something.
    const QStringList before = folderState(env.folder());
    const QStringList backupBefore = folderState(target.path());
    const RestoreOutcome refused = restoreBackup(target.path(), QDateTime::currentDateTime(), nullptr);
    QCOMPARE(int(refused.status), status);
    // Opening the database in the ordinary way could make SQLite play back or delete the journal,
    // so the check has to leave the backup's own files untouched.
    if (damage == QLatin1String("journal")) QCOMPARE(folderState(target.path()), backupBefore);
    QVERIFY2(restoreText(refused).contains(text), qPrintable(restoreText(refused)));
    QVERIFY(restoreText(refused).endsWith(QStringLiteral("Nada foi alterado.")));
    QCOMPARE(folderState(env.folder()), before);
    // The installation must also still open with its own key, not merely have the same bytes.
    QCOMPARE(clientsInstalled(), 3000);
}

// Destinations are relative to the program's folder; the prefix "link:" asks for a symbolic link
// to the folder named after it. The last row is the counterpart: a folder that merely lies in the
// program's folder is accepted.
void TestBackup::programsWorkFoldersTakeNoBackup_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the remittances") << "Remessas" << true;
    QTest::newRow("a company's remittances") << "Remessas/CV004321" << true;
    QTest::newRow("the returns") << "Retornos" << true;
    QTest::newRow("the processed returns, not made yet") << "Ret_Proc/2027" << true;
    QTest::newRow("the reprints") << "Reimpressao" << true;
    QTest::newRow("files a restore kept aside") << "Anterior-2026-12-31-155007" << true;
    QTest::newRow("under them, not made yet") << "Anterior-2027-01-01-000000/copia" << true;
    QTest::newRow("the transfer program's sending folder") << "EDI/Envio" << true;
    QTest::newRow("under its reception folder") << "EDI/Recepcao/copia" << true;
    QTest::newRow("the transfer program's own folder") << "EDI/Enviados" << true;
    QTest::newRow("another name of the returns") << "link:Retornos" << true;
    QTest::newRow("a folder of its own in the program's folder") << "copias/hoje" << false;
}

// The folders the program works in never take the database and its key, whatever their name.
void TestBackup::programsWorkFoldersTakeNoBackup() {
    QFETCH(QString, destination);
    QFETCH(bool, refused);
    zav::test::TestEnv env;
    env.withDatabase();
    for (const char* folder : {"EDI/Envio", "EDI/Recepcao", "Anterior-2026-12-31-155007"}) QVERIFY(QDir().mkpath(env.path(QString::fromLatin1(folder))));
    // Sending and reception are moved under EDI, beside the transfer program. Remessas and
    // Retornos are no longer the configured folders then, yet the table still expects them to be
    // refused.
    zav::Parameters params = env.defaultParameters();
    params.remessa = env.path(QStringLiteral("EDI/Envio"));
    params.retorno = env.path(QStringLiteral("EDI/Recepcao"));
    params.arquivo = env.path(QStringLiteral("EDI/edi.sh"));
    env.setParameters(params);
    QTemporaryDir elsewhere;
    QString folder = env.path(destination);
    // For "link:Retornos", mid(5) leaves "Retornos". The link lies in another temporary folder, so
    // its path has nothing in common with the program's folder and the refusal must follow the
    // link to its target.
    if (destination.startsWith(QLatin1String("link:"))) {
        folder = elsewhere.path() + QStringLiteral("/atalho");
        QVERIFY(QFile::link(env.path(destination.mid(5)), folder));
    }
    // The open register is passed along, as the configured folders are among its parameters.
    const BackupOutcome made = makeBackup(folder, false, &env.db());
    if (!refused) {
        QCOMPARE(int(made.status), int(BackupOutcome::Status::Done));
        return;
    }
    QCOMPARE(int(made.status), int(BackupOutcome::Status::WorkFolder));
    QVERIFY2(backupText(made).contains(QStringLiteral("é uma pasta de trabalho do programa")), qPrintable(backupText(made)));
    // The refusal must come before any copying: neither the database nor the file with its key may
    // be left there. For the link row these paths look into the real folder.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/ZAV.mdb")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/ZAV.ini")));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
