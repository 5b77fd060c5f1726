/*
 * Runs the backup and restore commands as a user would type them, each against a temporary data
 * folder, and checks the exit status, the text on both outputs and the folders left on disk. A
 * test first prepares a data folder, then hands the words of a command line to runInFolder and
 * reads back a CommandRun. Status 0 stands for done, 1 for a command that was refused and 2 for a
 * line that could not be accepted. The messages are compared with their Portuguese text, so a
 * change of wording in the commands has to be made here too.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

#include "support/CommandLineRun.h"
#include "app/Tools.h"
#include "store/Backup.h"
#include "store/Store.h"
#include "store/Installation.h"
#include "support/TestEnv.h"

using namespace zav;

// The backup commands as rows of the command table: their options, answers and exit statuses.
class TestBackupRuns : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestoreFromTheCommandLine();
    // Qt Test pairs the two slots by the _data suffix: this one fills the rows, and wrongLines
    // then runs once for each.
    void wrongLines_data();
    void wrongLines();
    void scheduledBackupsKeepTheNewest();
    void restoreTellsParametersOfAnotherFolder_data();
    void restoreTellsParametersOfAnotherFolder();
};

void TestBackupRuns::backupAndRestoreFromTheCommandLine() {
    test::TestEnv env;
    {
        // Both streams write into this one string, which only keeps the installation's messages
        // off the test's output.
        QString path;
        QTextStream quiet(&path), err(&path);
        QCOMPARE(createInstallation(false, quiet, err), 0);
    }
    QTemporaryDir target;
    const QString copy = target.path() + QStringLiteral("/copia");
    test::CommandRun made = test::runInFolder(env.folder(), {QStringLiteral("copia-seguranca"), QStringLiteral("--destino"), copy});
    QCOMPARE(made.code, 0);
    QVERIFY2(made.out.startsWith(QStringLiteral("Cópia de segurança gravada em ") + copy), qPrintable(made.out));
    QVERIFY(made.err.isEmpty());

    // The folder now exists from the first run, so the same words are refused with status 1, and
    // the message names the option that allows replacing.
    test::CommandRun again = test::runInFolder(env.folder(), {QStringLiteral("copia-seguranca"), QStringLiteral("--destino"), copy});
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains(QStringLiteral("--substituir sim")));
    again = test::runInFolder(env.folder(), {QStringLiteral("copia-seguranca"), QStringLiteral("--destino"), copy,
                      QStringLiteral("--substituir"), QStringLiteral("sim")});
    QCOMPARE(again.code, 0);

    // A relative folder is the caller's.
    const QString here = QDir::currentPath();
    // The data folder is passed separately, so "copia" can only be found through the process's
    // current folder.
    QVERIFY(QDir::setCurrent(target.path()));
    test::CommandRun back = test::runInFolder(env.folder(), {QStringLiteral("restaurar"), QStringLiteral("--origem"), QStringLiteral("copia")});
    // Put back before the checks: a failing QCOMPARE returns at once and would leave the later
    // tests in a temporary folder.
    QDir::setCurrent(here);
    QCOMPARE(back.code, 0);
    QVERIFY2(back.out.contains(QStringLiteral("restaurada")), qPrintable(back.out + back.err));
    QVERIFY(back.out.contains(QStringLiteral("\nOs arquivos substituídos estão em ") + env.folder() +
                              QStringLiteral("/Anterior-")));

    // The copy's file is forced to 12288 bytes, so it no longer is what the backup wrote and the
    // restore has to refuse it.
    QFile::resize(copy + QStringLiteral("/ZAV.mdb"), 4096 * 3);
    test::CommandRun refused = test::runInFolder(env.folder(), {QStringLiteral("restaurar"), QStringLiteral("--origem"), copy});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(refused.err.endsWith(QStringLiteral("Nada foi alterado.\n")));
}

void TestBackupRuns::wrongLines_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("backup without a folder") << QStringList{"copia-seguranca"};
    QTest::newRow("restore without a folder") << QStringList{"restaurar"};
    QTest::newRow("replace neither yes nor no") << QStringList{"copia-seguranca", "--destino", "x", "--substituir", "talvez"};
    QTest::newRow("an option of the other command") << QStringList{"restaurar", "--destino", "x"};
    // Zero is a number, but it is refused like a word: at least one backup has to be kept.
    QTest::newRow("keep none") << QStringList{"copia-seguranca", "--destino", "x", "--manter", "0"};
    QTest::newRow("keep a word") << QStringList{"copia-seguranca", "--destino", "x", "--manter", "sete"};
    QTest::newRow("keep with no number") << QStringList{"copia-seguranca", "--destino", "x", "--manter"};
}

void TestBackupRuns::wrongLines() {
    QFETCH(QStringList, words);
    test::TestEnv env;
    const test::CommandRun run = test::runInFolder(env.folder(), words);
    QCOMPARE(run.code, 2);
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("x"))));
}

// The nightly run: a folder not made yet (made with its parents), one dated folder per run, the
// newest kept; each run says where its backup is, as a backup always does.
void TestBackupRuns::scheduledBackupsKeepTheNewest() {
    test::TestEnv env;
    {
        QString path;
        QTextStream quiet(&path), err(&path);
        QCOMPARE(createInstallation(false, quiet, err), 0);
    }
    QTemporaryDir home;
    // Neither .local nor share exists in the new temporary folder, so the first run has to make
    // the whole path.
    const QString copies = home.path() + QStringLiteral("/.local/share/zav-copias");
    QStringList made;
    for (int run = 0; run < 3; ++run) {
        const test::CommandRun night = test::runInFolder(
            env.folder(), {QStringLiteral("copia-seguranca"), QStringLiteral("--destino"), copies, QStringLiteral("--manter"), QStringLiteral("2")});
        QCOMPARE(night.code, 0);
        QVERIFY(night.err.isEmpty());
        QVERIFY2(night.out.startsWith(QStringLiteral("Cópia de segurança gravada em ") + copies + QStringLiteral("/ZAV-")),
                 qPrintable(night.out));
        QVERIFY(night.out.contains(QStringLiteral("passou na verificação")));
        // With two kept, runs 0 and 1 leave one and two folders and remove nothing; run 2 makes a
        // third, so only then is a removal reported.
        QCOMPARE(night.out.contains(QStringLiteral("Cópias mais antigas removidas")), run == 2);
        // The last by name is taken as the one just made, which relies on the dated names sorting
        // in the order of the runs.
        made << QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).last();
    }
    // Hidden folders are counted as well, so a leftover under a dotted name would also break the
    // count of two.
    const QStringList kept = QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(kept.size(), 2);
    QVERIFY(!kept.contains(made.first()));
    const test::CommandRun back = test::runInFolder(env.folder(), {QStringLiteral("restaurar"), QStringLiteral("--origem"), copies + QLatin1Char('/') + kept.last()});
    QCOMPARE(back.code, 0);
}

void TestBackupRuns::restoreTellsParametersOfAnotherFolder_data() {
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("a backup of another folder") << true;
    QTest::newRow("a backup of this folder") << false;
}

// A backup made in another data folder brings that folder's places for the bank files: the
// restore names each one that points outside this folder, before any run uses it.
void TestBackupRuns::restoreTellsParametersOfAnotherFolder() {
    QFETCH(bool, elsewhere);
    QTemporaryDir target;
    QString other;
    // Declared outside the block because it may take over origin, which otherwise ends with the
    // block and leaves only its path in other.
    std::unique_ptr<test::TestEnv> here;
    {
        auto origin = std::make_unique<test::TestEnv>();
        origin->withDatabase();
        other = origin->folder();
        Parameters params = origin->defaultParameters();
        params.reimpressao = QStringLiteral("Reimpressao");  // relative: this folder's, wherever it is
        origin->setParameters(params);
        QCOMPARE(int(store::makeBackup(target.path(), false, &origin->db()).status), int(store::BackupOutcome::Status::Done));
        // Moving the environment keeps the same folder, so the backup is restored where it was
        // made.
        if (!elsewhere) here = std::move(origin);
    }
    if (elsewhere) {
        here = std::make_unique<test::TestEnv>();
        here->withDatabase();
    }
    // The test's own connection is closed first, since the command replaces the database file
    // under it.
    store::closeRegister(here->db());
    const test::CommandRun back = test::runInFolder(here->folder(), {QStringLiteral("restaurar"), QStringLiteral("--origem"), target.path()});
    QCOMPARE(back.code, 0);
    if (!elsewhere) {
        QVERIFY2(!back.out.contains(QStringLiteral("Atenção")), qPrintable(back.out));
        return;
    }
    // Reimpressao is not in the expected list: its relative path stays inside whichever folder the
    // backup is restored to, while the other three still name the first folder.
    const QString told = QStringLiteral("Atenção: os parâmetros da cópia apontam para fora da pasta do programa ( ") +
                         here->folder() + QStringLiteral(" ):\nRemessa: ") + other + QStringLiteral("/Remessas\nRetorno: ") +
                         other + QStringLiteral("/Retornos\nEDI: ") + other +
                         QStringLiteral("/EDI/EDI.EXE\nConfira-os em <Parâmetros> antes de gerar remessas ou processar retornos.\n");
    QVERIFY2(back.out.endsWith(told), qPrintable(back.out));
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(TestBackupRuns)
#include "tst_backupruns.moc"
