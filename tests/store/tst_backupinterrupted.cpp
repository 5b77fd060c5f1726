#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/DiskSteps.h"
#include "store/FileTransfer.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "support/TestEnv.h"

using namespace zav::store;

// Backups, restores and key changes stopped at each of their steps on the disk (in a child
// process that ends there, as a kill does) and what they leave: files that open, under a key the
// folder's ZAV.ini holds, and a destination holding the older backup or the new one.
namespace {

const QString kMain = QStringLiteral("ZAV.mdb");
const QString kImport = QStringLiteral("Import.Mdb");
const QString kIni = QStringLiteral("ZAV.ini");

void makeInstallation(int clients) {
    DbError error;
    const std::optional<DatabaseKey> key = ensureInstallationKey(&error);
    QVERIFY(key);
    QVERIFY(createDeliveredDatabase(programPath(kMain), *key, &error));
    QVERIFY(createImportDatabase(programPath(kImport), *key, &error));
    Database db = Database::open(programPath(kMain), *key, &error);
    QVERIFY(db.isOpen());
    QVERIFY(upgradeDatabase(db));
    Transaction tx(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp) VALUES (?1, ?2, ?3)"));
    for (int i = 0; i < clients; ++i) {
        insert.reset();
        insert.bindAll(QString::number(1000000 + i), QStringLiteral("CLIENTE %1 COM UM NOME BEM COMPRIDO").arg(i),
                       QStringLiteral("ID %1 PARA ENCHER PAGINAS").arg(i));
        QVERIFY(insert.exec());
    }
    QVERIFY(tx.commit());
}

void addClients(int count) {
    DbError error;
    Database db = openInstallationDatabase(programPath(kMain), &error);
    QVERIFY(db.isOpen());
    const int first = 2000000 + queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt();
    for (int i = 0; i < count; ++i)
        QVERIFY(db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, 'NOVO')"))
                    .bindAll(QString::number(first + i))
                    .exec());
}

// The clients in a folder's ZAV.mdb opened with its own ZAV.ini (-1: it does not open), after
// its Import.Mdb, when there is one, opened with the same keys (-2 when it does not).
int clientsOfFolder(const QString& folder) {
    const InstallationKeys keys = keysInSettings(folder + QLatin1Char('/') + kIni);
    DbError error;
    if (QFileInfo::exists(folder + QLatin1Char('/') + kImport) &&
        !openWithKeys(folder + QLatin1Char('/') + kImport, keys, &error).isOpen())
        return -2;
    Database db = openWithKeys(folder + QLatin1Char('/') + kMain, keys, &error);
    if (!db.isOpen()) return -1;
    const QVariant count = queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes"));
    const QVariant check = queryValue(db, QStringLiteral("PRAGMA quick_check"));
    return check.toString() == QLatin1String("ok") ? count.toInt() : -3;
}

std::optional<DatabaseKey> currentKeyOf(const QString& folder) {
    return keysInSettings(folder + QLatin1Char('/') + kIni).current;
}

// Runs work in a child process that ends at its nth step on the disk; true when it ran to its
// end first.
bool runStoppedAt(int n, const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        steptesting::exitAtStep(n);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QVERIFY(QDir().mkpath(to));
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        QVERIFY(QFile::copy(file.filePath(), to + QLatin1Char('/') + file.fileName()));
}

// The data folder's files put back as they were saved.
void resetDataFolder(const QString& saved) {
    for (const QFileInfo& entry : QDir(programFolder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String(kFolderLockFile)) continue;
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    for (const QFileInfo& file : QDir(saved).entryInfoList(QDir::Files))
        if (file.fileName() != QLatin1String(kFolderLockFile))
            QVERIFY(QFile::copy(file.filePath(), programPath(file.fileName())));
}

// A writer of the folder's ZAV.mdb killed half way through a large change: its database file
// partly written and its journal, which the engine rolls back into the file at its next opening.
void leaveKilledWriter(const QString& folder) {
    QVERIFY(runStoppedAt(0, [&] {
        DbError error;
        Database db = openWithKeys(folder + QLatin1Char('/') + kMain, keysInSettings(folder + QLatin1Char('/') + kIni), &error);
        db.exec(QStringLiteral("PRAGMA cache_size = 10"));
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome = CL_Nome || ' ALTERADO', CL_Id_Emp = CL_Id_Emp || 'X'"));
        ::_exit(0);
    }));
    QVERIFY(QFileInfo(folder + QStringLiteral("/ZAV.mdb-journal")).size() > 4096);
}

QStringList hiddenEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression(QStringLiteral("^\\.")));
}

}  // namespace

class TestBackupInterrupted : public QObject {
    Q_OBJECT
private slots:
    void replacedBackupIsAlwaysOneWholeSet_data();
    void replacedBackupIsAlwaysOneWholeSet();
    void backupRemovesOnlyItsOwnLeftovers();
    void stoppedRotationLeavesWholeBackupsOnly();
    void twoInterruptedRestoresLeaveFilesThatOpen();
    void keyChangeMakesAKeyOfItsOwn_data();
    void keyChangeMakesAKeyOfItsOwn();
};

void TestBackupInterrupted::replacedBackupIsAlwaysOneWholeSet_data() {
    QTest::addColumn<QString>("destination");
    QTest::newRow("a backup under another key") << "backup";
    QTest::newRow("a backup whose writer was killed") << "journal";
    QTest::newRow("a folder not made yet") << "none";
    QTest::newRow("a backup beside the user's own files") << "shared";
    QTest::newRow("a backup beside the user's own files, its writer killed") << "shared journal";
}

// The destination is stopped at every step of its replacement: it holds the older backup (its
// clients, its key) or the new one, each opening with the key file beside it, never a mixture;
// the next backup to it leaves the new one and nothing of the stopped runs.
void TestBackupInterrupted::replacedBackupIsAlwaysOneWholeSet() {
    QFETCH(QString, destination);
    zav::test::TestEnv env;
    makeInstallation(1500);
    QTemporaryDir work;
    const QString older = work.path() + QStringLiteral("/antiga");
    if (destination != QLatin1String("none")) {
        QCOMPARE(int(makeBackup(older, false, nullptr).status), int(BackupOutcome::Status::Done));
        if (destination.endsWith(QLatin1String("journal"))) leaveKilledWriter(older);
        if (destination.startsWith(QLatin1String("shared"))) {
            QFile notes(older + QStringLiteral("/anotacoes.txt"));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("do usuário\n");
        }
    }
    const std::optional<DatabaseKey> olderKey = currentKeyOf(older);
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    addClients(3);
    const std::optional<DatabaseKey> newKey = installationKeys().current;

    const QString target = work.path() + QStringLiteral("/copia");
    bool finished = false;
    for (int step = 1; !finished && step < 200; ++step) {
        if (destination == QLatin1String("none"))
            QDir(target).removeRecursively();
        else
            copyFolder(older, target);
        finished = runStoppedAt(step, [&] { makeBackup(target, true, nullptr); });
        const QString at = QStringLiteral("stopped at step %1").arg(step);
        if (destination == QLatin1String("none") && !QFileInfo::exists(target)) continue;
        const int clients = clientsOfFolder(target);
        const bool isOlder = clients == 1500 && currentKeyOf(target) == olderKey;
        const bool isNew = clients == 1503 && currentKeyOf(target) == newKey;
        if (destination.startsWith(QLatin1String("shared")))  // replaced file by file: each file opens
            QVERIFY2(clients == 1500 || clients == 1503, qPrintable(at + QStringLiteral(": %1").arg(clients)));
        else
            QVERIFY2(isOlder || isNew, qPrintable(at + QStringLiteral(": %1 clients").arg(clients)));
        QVERIFY2(!finished || isNew, qPrintable(at));

        const BackupOutcome again = makeBackup(target, true, nullptr);
        QVERIFY2(again.status == BackupOutcome::Status::Done, qPrintable(at + backupText(again)));
        QCOMPARE(clientsOfFolder(target), 1503);
        QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        left.removeOne(QStringLiteral("anotacoes.txt"));
        QCOMPARE(left, (QStringList{kImport, kIni, kMain}));
        QVERIFY2(hiddenEntries(work.path()).isEmpty(), qPrintable(at + hiddenEntries(work.path()).join(' ')));
    }
    QVERIFY(finished);
    if (destination.startsWith(QLatin1String("shared")))
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/anotacoes.txt")));
    const RestoreOutcome back = restoreBackup(target, QDateTime::currentDateTime(), nullptr);
    QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
}

// Dated backups kept to the newest one, the run stopped at each of its steps: every dated folder
// left is a whole backup opening with its own key file (never one half removed), and the next
// run leaves the newest one only, with nothing hidden.
void TestBackupInterrupted::stoppedRotationLeavesWholeBackupsOnly() {
    zav::test::TestEnv env;
    makeInstallation(200);
    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/noturnas");
    const QDateTime night(QDate(2027, 1, 1), QTime(3, 0, 0));
    const QString older = folder + QStringLiteral("/ZAV-2027-01-01-030000");
    QCOMPARE(int(makeDatedBackup(folder, 1, night).backup.status), int(BackupOutcome::Status::Done));
    const QString saved = work.path() + QStringLiteral("/salva");
    copyFolder(older, saved);
    bool finished = false;
    for (int step = 1; !finished && step < 200; ++step) {
        QDir(folder).removeRecursively();
        copyFolder(saved, older);
        finished = runStoppedAt(step, [&] { makeDatedBackup(folder, 1, night.addDays(1)); });
        const QString at = QStringLiteral("stopped at step %1: ").arg(step);
        for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(clientsOfFolder(folder + QLatin1Char('/') + name) == 200, qPrintable(at + name));
        QCOMPARE(int(makeDatedBackup(folder, 1, night.addDays(2)).backup.status), int(BackupOutcome::Status::Done));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("ZAV-2027-01-03-030000")});
    }
    QVERIFY(finished);
}

// What killed backups leave (their staging folders beside the destination or in it, the
// temporary files of older versions) goes with the next backup; what is not the backup's stays,
// and so does a staging folder another run is writing.
void TestBackupInterrupted::backupRemovesOnlyItsOwnLeftovers() {
    zav::test::TestEnv env;
    makeInstallation(10);
    QTemporaryDir work;
    const QString target = work.path() + QStringLiteral("/copia");
    QCOMPARE(int(makeBackup(target, false, nullptr).status), int(BackupOutcome::Status::Done));
    auto plant = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    };
    const QStringList killed{target + QStringLiteral("/.ZAV.mdb.Ab12Cd"), target + QStringLiteral("/.ZAV.ini.Xy34Zw"),
                             target + QStringLiteral("/.zav-Qq11Ww/ZAV.mdb"),
                             work.path() + QStringLiteral("/.copia.zav-Rt56Yu/ZAV.mdb"),
                             work.path() + QStringLiteral("/.copia.zav-Rt56Yu/.ZAV.ini.Ee77Rr"),
                             work.path() + QStringLiteral("/.ZAV-2027-01-04-0300.zav-Op90Iu/Import.Mdb")};
    const QStringList kept{target + QStringLiteral("/.anotacoes"), work.path() + QStringLiteral("/.outra.zav-As12Df/carta.txt"),
                           work.path() + QStringLiteral("/.ativa.zav-Gh34Jk/ZAV.mdb")};
    for (const QString& path : killed + kept) plant(path);
    // A run at work holds its staging folder.
    const int held = ::open(QFile::encodeName(work.path() + QStringLiteral("/.ativa.zav-Gh34Jk")).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    QCOMPARE(int(makeBackup(target, true, nullptr).status), int(BackupOutcome::Status::Done));
    ::close(held);
    for (const QString& path : killed) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString& path : kept) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!QFileInfo::exists(work.path() + QStringLiteral("/.copia.zav-Rt56Yu")));
    QCOMPARE(clientsOfFolder(target), 10);
}

// A restore of one backup stopped at any step, then a restore of another stopped at any step:
// the data folder's files open with the keys of its ZAV.ini, and the next restore completes.
void TestBackupInterrupted::twoInterruptedRestoresLeaveFilesThatOpen() {
    zav::test::TestEnv env;
    makeInstallation(3);
    QTemporaryDir work;
    const QString first = work.path() + QStringLiteral("/x");
    const QString second = work.path() + QStringLiteral("/y");
    const QString saved = work.path() + QStringLiteral("/dados");
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    QCOMPARE(int(makeBackup(first, false, nullptr).status), int(BackupOutcome::Status::Done));
    addClients(2);
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    QCOMPARE(int(makeBackup(second, false, nullptr).status), int(BackupOutcome::Status::Done));
    addClients(1);
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    copyFolder(programFolder(), saved);

    const auto restore = [](const QString& from) { restoreBackup(from, QDateTime::currentDateTime(), nullptr); };
    bool firstDone = false;
    for (int stopFirst = 1; !firstDone && stopFirst < 40; ++stopFirst) {
        bool secondDone = false;
        for (int stopSecond = 1; !secondDone && stopSecond < 40; ++stopSecond) {
            resetDataFolder(saved);
            firstDone = runStoppedAt(stopFirst, [&] { restore(first); });
            secondDone = runStoppedAt(stopSecond, [&] { restore(second); });
            const QString at = QStringLiteral("stopped at steps %1 and %2").arg(stopFirst).arg(stopSecond);
            const int clients = clientsOfFolder(programFolder());
            QVERIFY2(clients == 6 || clients == 3 || clients == 5, qPrintable(at + QStringLiteral(": %1").arg(clients)));
            QVERIFY2(!secondDone || clients == 5, qPrintable(at));
        }
        QVERIFY(secondDone);
        const RestoreOutcome back = restoreBackup(second, QDateTime::currentDateTime(), nullptr);
        QCOMPARE(int(back.status), int(RestoreOutcome::Status::Restored));
        QCOMPARE(clientsOfFolder(programFolder()), 5);
        QVERIFY(installationKeys().pending.isEmpty());
    }
    QVERIFY(firstDone);
}

void TestBackupInterrupted::keyChangeMakesAKeyOfItsOwn_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("a restore stopped with the backup's key pending") << "stopped";
    QTest::newRow("a restore that failed copying the database") << "failed";
    QTest::newRow("a restore of links to the installation's own files") << "links";
}

// Whatever a restore left, the next key change gives the files a new key of its own: never the
// backup's, never the one they had.
void TestBackupInterrupted::keyChangeMakesAKeyOfItsOwn() {
    QFETCH(QString, before);
    zav::test::TestEnv env;
    makeInstallation(4);
    QTemporaryDir work;
    const QString backup = work.path() + QStringLiteral("/copia");
    if (before == QLatin1String("links")) {
        QVERIFY(QDir().mkpath(backup));
        for (const QString& name : {kMain, kImport, kIni})
            QVERIFY(QFile::link(programPath(name), backup + QLatin1Char('/') + name));
    } else {
        QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
        QCOMPARE(int(makeBackup(backup, false, nullptr).status), int(BackupOutcome::Status::Done));
        QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    }
    const std::optional<DatabaseKey> installed = installationKeys().current;
    const std::optional<DatabaseKey> backupKey = currentKeyOf(backup);
    if (before == QLatin1String("stopped")) {
        // Stopped once the backup's key is in ZAV.ini, before any file is replaced.
        int step = 1;
        while (!runStoppedAt(step, [&] { restoreBackup(backup, QDateTime::currentDateTime(), nullptr); }) &&
               installationKeys().pending.isEmpty())
            ++step;
        QVERIFY(installationKeys().pending.contains(*backupKey));
        QCOMPARE(clientsOfFolder(programFolder()), 4);
    } else if (before == QLatin1String("failed")) {
        filetesting::failCommitOf(programPath(kMain));
        const RestoreOutcome failed = restoreBackup(backup, QDateTime::currentDateTime(), nullptr);
        filetesting::failCommitOf(QString());
        QCOMPARE(int(failed.status), int(RestoreOutcome::Status::Failed));
        QVERIFY(installationKeys().pending.isEmpty());  // what it left pending went with it
    } else {
        const RestoreOutcome refused = restoreBackup(backup, QDateTime::currentDateTime(), nullptr);
        QCOMPARE(int(refused.status), int(RestoreOutcome::Status::SameFolder));
        QVERIFY(installationKeys().pending.isEmpty());
    }
    QCOMPARE(int(changeInstallationKey().status), int(KeyChangeOutcome::Status::Changed));
    const InstallationKeys now = installationKeys();
    QVERIFY(now.current && !(*now.current == *installed) && !(*now.current == *backupKey));
    QVERIFY(now.pending.isEmpty());
    DbError error;
    for (const QString& name : {kMain, kImport}) {
        QVERIFY(Database::open(programPath(name), *now.current, &error).isOpen());
        QVERIFY(!Database::open(programPath(name), *installed, &error).isOpen());
    }
    QCOMPARE(clientsOfFolder(programFolder()), 4);
}

QTEST_GUILESS_MAIN(TestBackupInterrupted)
#include "tst_backupinterrupted.moc"
