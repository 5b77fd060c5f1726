/*
 * Makes dated backups of a small installation in a temporary folder and compares the folders found
 * afterwards with the expected names. Each test sets up a TestEnv, then makeInstallation, then a
 * backup folder of its own. The backup times are passed in and count in whole days from kFirst, so
 * the names are known in advance. The last test uses the read hook to slip a rival backup in while
 * a run is reading, which makes that race repeatable.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav::store;

// Dated backups kept to the newest N: which folders a run makes, which it removes, and what it
// never touches.
namespace {

const QDateTime kFirst(QDate(2027, 1, 1), QTime(3, 0, 0));

// The key comes first because both databases are created with it. A failed QVERIFY returns from
// this helper only, so the calling test is marked as failed but goes on.
void makeInstallation() {
    DbError error;
    const std::optional<DatabaseKey> key = ensureInstallationKey(&error);
    QVERIFY(key);
    QVERIFY(createDeliveredDatabase(programPath(QStringLiteral("ZAV.mdb")), *key, &error));
    QVERIFY(createImportDatabase(programPath(QStringLiteral("Import.Mdb")), *key, &error));
}

void plantFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("do usuário\n");
}

// Hidden entries count and the order is by name, so comparing with an exact list also shows up a
// leftover temporary folder.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestBackupRotation : public QObject {
    Q_OBJECT
private slots:
    void keepsTheNewestAndNothingElseIsTouched_data();
    void keepsTheNewestAndNothingElseIsTouched();
    void aRefusedBackupRemovesNothing();
    void aBackupMadeMeanwhileIsNeverReplaced_data();
    void aBackupMadeMeanwhileIsNeverReplaced();
};

// Four dated backups exist before the run under test, which adds a fifth. The removed names are
// listed oldest first, the order in which the run must report them.
void TestBackupRotation::keepsTheNewestAndNothingElseIsTouched_data() {
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("removed");
    QTest::newRow("keep one") << 1 << QStringList{"ZAV-2027-01-01-030000", "ZAV-2027-01-02-030000", "ZAV-2027-01-02-030000-2",
                                                  "ZAV-2027-01-03-030000"};
    // Five less three leaves two to remove; the -2 folder counts as newer than its twin of the
    // same second and stays.
    QTest::newRow("keep three") << 3 << QStringList{"ZAV-2027-01-01-030000", "ZAV-2027-01-02-030000"};
    // The new backup counts towards the number kept: four earlier ones and this one make five, so
    // none goes.
    QTest::newRow("keep as many as there are") << 5 << QStringList{};
    QTest::newRow("keep more") << 30 << QStringList{};
}

void TestBackupRotation::keepsTheNewestAndNothingElseIsTouched() {
    QFETCH(int, keep);
    QFETCH(QStringList, removed);
    zav::test::TestEnv env;
    makeInstallation();
    QTemporaryDir base;
    const QString folder = base.path() + QStringLiteral("/copias/noturnas");  // made by the first run
    // Earlier nights, two in the same second.
    for (const QDateTime& when : {kFirst, kFirst.addDays(1), kFirst.addDays(1), kFirst.addDays(2)}) {
        // Keeping 100 makes sure these runs remove nothing. The second run of 2 January gets the
        // suffix -2 because its name is taken.
        const DatedBackupOutcome made = makeDatedBackup(folder, 100, when);
        QVERIFY2(made.backup.status == BackupOutcome::Status::Done, qPrintable(backupText(made.backup)));
        QVERIFY(made.removed.isEmpty());
    }
    // What else is there is never a run's.
    const QStringList others{"fotos/ferias.jpg", "notas.txt", "ZAV-2027-01-01-0300/ZAV.mdb", "ZAV-2026-12-31-030000/carta.txt",
                             "ZAV-2026-12-30-030000.txt", "ZAV-2026-12-29-030000-velha/ZAV.mdb"};
    // The look-alikes each miss one thing: a time of four digits, a well-formed name with only a
    // letter inside, a file instead of a folder, an extra word after the time.
    for (const QString& other : others) plantFile(folder + QLatin1Char('/') + other);
    // A link with the name of an old backup. When its target is among the removed ones it dangles,
    // so the check further down asks isSymLink; exists would follow the link and say no.
    QVERIFY(QFile::link(folder + QStringLiteral("/ZAV-2027-01-01-030000"), folder + QStringLiteral("/ZAV-2026-12-28-030000")));

    const DatedBackupOutcome made = makeDatedBackup(folder, keep, kFirst.addDays(3));
    QCOMPARE(int(made.backup.status), int(BackupOutcome::Status::Done));
    QCOMPARE(made.backup.folder, folder + QStringLiteral("/ZAV-2027-01-04-030000"));
    QCOMPARE(made.removed, removed);
    for (const QString& name : removed) QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + name));
    for (const QString& other : others) QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + other), qPrintable(other));
    QVERIFY(QFileInfo(folder + QStringLiteral("/ZAV-2026-12-28-030000")).isSymLink());
    QStringList dated = entries(folder).filter(QRegularExpression(QStringLiteral("^ZAV-2027-01-0\\d-\\d{6}(-\\d)?$")));
    // keep 3 gives 3 folders, keep 30 gives the 5 there are.
    QCOMPARE(dated.size(), qMin(keep, 5));
    QVERIFY(dated.contains(QStringLiteral("ZAV-2027-01-04-030000")));
    QCOMPARE(entries(folder + QStringLiteral("/ZAV-2027-01-04-030000")), (QStringList{"Import.Mdb", "ZAV.ini", "ZAV.mdb"}));
    const QString text = datedBackupText(made);
    QVERIFY(text.startsWith(QStringLiteral("Cópia de segurança gravada em ") + made.backup.folder));
    QCOMPARE(text.contains(QStringLiteral("Cópias mais antigas removidas ( ficam as %1 mais novas ): ").arg(keep)),
             !removed.isEmpty());
}

// A run whose backup is refused or fails leaves the older backups as they were.
void TestBackupRotation::aRefusedBackupRemovesNothing() {
    zav::test::TestEnv env;
    makeInstallation();
    QTemporaryDir base;
    // With one backup kept, a second run that succeeded would remove this one; that is what makes
    // its survival telling.
    QVERIFY(makeDatedBackup(base.path(), 1, kFirst).backup.status == BackupOutcome::Status::Done);
    QVERIFY(QFile::remove(programPath(QStringLiteral("ZAV.mdb"))));
    const DatedBackupOutcome refused = makeDatedBackup(base.path(), 1, kFirst.addDays(1));
    QCOMPARE(int(refused.backup.status), int(BackupOutcome::Status::Missing));
    QVERIFY(refused.removed.isEmpty());
    QCOMPARE(entries(base.path()), (QStringList{"ZAV-2027-01-01-030000"}));
}

void TestBackupRotation::aBackupMadeMeanwhileIsNeverReplaced_data() {
    QTest::addColumn<bool>("dated");
    QTest::newRow("a dated backup of the same second") << true;
    QTest::newRow("a backup into the same new folder, not to replace") << false;
}

// Another run (of this data folder or another one) puts its backup where this one goes while
// this one reads: it stays as it is; a dated backup takes the next name, any other is refused.
void TestBackupRotation::aBackupMadeMeanwhileIsNeverReplaced() {
    QFETCH(bool, dated);
    zav::test::TestEnv env;
    makeInstallation();
    QTemporaryDir base;
    const QString other = base.path() + QStringLiteral("/outra");
    QCOMPARE(int(makeBackup(other, false, nullptr).status), int(BackupOutcome::Status::Done));
    // Comes after the backup above, which took all three files; three files against two tell the
    // rival backup from this run's.
    QFile::remove(programPath(QStringLiteral("Import.Mdb")));  // this run's backup: two files
    const QString folder = base.path() + QStringLiteral("/copias");
    const QString taken = dated ? folder + QStringLiteral("/ZAV-2027-01-01-030000") : folder;
    // Set only after the backup into outra, so it runs for the backup under test. QFile::copy
    // refuses an existing target, so a second call would fail the test.
    setBackupReadHook([&] {
        QVERIFY(QDir().mkpath(taken));
        for (const QString& name : entries(other))
            QVERIFY(QFile::copy(other + QLatin1Char('/') + name, taken + QLatin1Char('/') + name));
    });
    const BackupOutcome made = dated ? makeDatedBackup(folder, 7, kFirst).backup : makeBackup(folder, false, nullptr);
    // The hook refers to local variables and must be gone before they are.
    setBackupReadHook({});
    QCOMPARE(entries(taken), (QStringList{"Import.Mdb", "ZAV.ini", "ZAV.mdb"}));
    if (dated) {
        QCOMPARE(int(made.status), int(BackupOutcome::Status::Done));
        QCOMPARE(made.folder, taken + QStringLiteral("-2"));
        QCOMPARE(entries(made.folder), (QStringList{"ZAV.ini", "ZAV.mdb"}));
        QCOMPARE(entries(folder), (QStringList{"ZAV-2027-01-01-030000", "ZAV-2027-01-01-030000-2"}));
    } else {
        QCOMPARE(int(made.status), int(BackupOutcome::Status::TargetHoldsDatabase));
        QVERIFY(made.files.isEmpty());
    }
    QCOMPARE(entries(base.path()), (QStringList{"copias", "outra"}));
}

QTEST_GUILESS_MAIN(TestBackupRotation)
#include "tst_backuprotation.moc"
