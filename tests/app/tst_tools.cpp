/*
 * Checks the commands that create an installation, change its database key and examine the
 * database, by their exit status, their output and the files they leave. Creation is called
 * directly on two text streams, while the other commands run on the folder of a TestEnv and return
 * their status and both outputs. The key in ZAV.ini links the steps: tests read it back from
 * there, open the database with it and make sure that it was never printed. A FolderLock held by a
 * test stands for another run.
 */
#include <QFile>
#include <QSettings>
#include <QtTest>

#include "support/CommandLineRun.h"
#include "app/Tools.h"
#include "bankfiles/Batch.h"
#include "store/FolderLock.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "support/TestEnv.h"

using namespace zav;

namespace {

// Opens the file anew on each call, so the result is what a command has just stored. Without a key
// it is empty, which the length check in changeKeyShowsNoKey would catch.
QString currentKeyHex(const test::TestEnv& env) {
    QSettings settings(env.path(QStringLiteral("ZAV.ini")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Banco/Chave")).toString();
}

// Damages a working database in two stages: rows are added through the database, then bytes are
// overwritten behind its back.
void spoil(const QString& file) {
    {
        // The inner block closes the statement and the database before the file is opened raw, so
        // no later write can cover the damage.
        store::DbError error;
        store::Database db = store::openInstallationDatabase(file, &error);
        store::Statement st = db.prepare(
            QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
        // 300 rows, with accounts 1000000 to 1000299, give the file content well beyond the place
        // that is overwritten.
        for (int i = 0; i < 300; ++i) {
            // A statement that has run must be reset before new values can be bound to it.
            st.reset();
            QVERIFY(st.bindAll(QString::number(1000000 + i), QStringLiteral("CLIENTE")).exec());
        }
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The 64 bytes cover offsets 3172 to 3235. The beginning of the file stays as it was, so it
    // still looks like a database.
    f.seek(3 * 1024 + 100);
    f.write(QByteArray(64, '\x5a'));
}

}  // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void onlyItsCommands();
    void createInstallationKeysTheDatabase_data();
    void createInstallationKeysTheDatabase();
    void changeKeyShowsNoKey();
    void check_data();
    void check();
};

void TestTools::onlyItsCommands() {
    test::TestEnv env;
    QString text;
    QTextStream out(&text);
    // An option the command does not know gives status 2. The -1 stands for "no result", so a
    // command line that was not handled at all cannot pass for it.
    QCOMPARE(test::runCommandLine({"zav", "verificar", "--todos"}, out, out).value_or(-1), 2);
}

void TestTools::createInstallationKeysTheDatabase_data() {
    QTest::addColumn<bool>("demo");
    QTest::newRow("--create-database") << false;
    QTest::newRow("--create-demo") << true;
}

void TestTools::createInstallationKeysTheDatabase() {
    QFETCH(bool, demo);
    test::TestEnv env;
    const QString folder = env.path(QStringLiteral("nova"));
    // Creation takes its target from this setting and not from an argument. The test does not make
    // the folder itself.
    store::setProgramFolder(folder);
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(createInstallation(demo, o, e), 0);
    const QString file = folder + QStringLiteral("/ZAV.mdb");
    QVERIFY(out.contains(file));
    const QString ini = folder + QStringLiteral("/ZAV.ini");
    // Masks out all but the read rights of the group and of others, and both must be absent
    // because the file holds the key.
    QCOMPARE(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QSettings settings(ini, QSettings::IniFormat);
    const store::DatabaseKey key =
        store::DatabaseKey::fromHex(settings.value(QStringLiteral("Banco/Chave")).toString());
    QVERIFY(key.isValid());
    QVERIFY(!out.contains(key.hex()) && !err.contains(key.hex()));
    store::DbError error;
    // The generated key opens the new file, and the fixed password in the next check must not.
    QVERIFY(store::Database::open(file, key, &error).isOpen());
    QVERIFY(!store::Database::open(file, QStringLiteral("QTZN83"), &error).isOpen());
    // Run again, the installation keeps its database and key.
    QCOMPARE(createInstallation(demo, o, e), 0);
    // A second creation must neither replace the key nor the file it belongs to: a new key with
    // the old file would lock the user out.
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Banco/Chave")).toString(),
             key.hex());
    QVERIFY(store::Database::open(file, key, &error).isOpen());
    QVERIFY(!store::programFolderLock().isHeld());
}

void TestTools::changeKeyShowsNoKey() {
    test::TestEnv env;
    env.withDeliveredDatabase();
    test::CommandRun run = test::runInFolder(env.folder(), {QStringLiteral("trocar-senha")});
    QCOMPARE(run.code, 0);
    const QString key = currentKeyHex(env);
    // 64 hex digits are a key of 32 bytes.
    QCOMPARE(key.size(), 64);
    QVERIFY(run.out.contains(QStringLiteral("Senha do Banco de Dados trocada ( ZAV.mdb )")));
    // Hex digits may be written in either case, so the search ignores it.
    QVERIFY(!run.out.contains(key, Qt::CaseInsensitive) && !run.err.contains(key, Qt::CaseInsensitive));
    QVERIFY(!run.out.contains(QStringLiteral("QTZN83")) && !run.err.contains(QStringLiteral("QTZN83")));

    // Another run has the folder: nothing changes, and the status says "in use".
    store::FolderLock other;
    QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    run = test::runInFolder(env.folder(), {QStringLiteral("trocar-senha")});
    QCOMPARE(run.code, 4);  // in use
    // Compared with the key read before the refused run, so even a change of ZAV.ini alone would
    // be noticed.
    QCOMPARE(currentKeyHex(env), key);
}

void TestTools::check_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sound") << "sound" << 0 << "nenhum problema encontrado";
    // The break is a line feed here, while the same text in a message box has a carriage return.
    QTest::newRow("damaged") << "spoiled" << 1 << "Banco de Dados avariado...\nNúmero do erro: ";
    QTest::newRow("missing") << "missing" << 1 << "banco de dados não encontrado";
    QTest::newRow("folder in use") << "in use" << 4 << "em uso por outra execução";
}

void TestTools::check() {
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, shown);
    test::TestEnv env;
    if (kind != "missing") env.withDeliveredDatabase();
    if (kind == "spoiled") spoil(env.path(QStringLiteral("ZAV.mdb")));
    // Declared outside the condition so that the lock is still held while the command runs.
    store::FolderLock other;
    if (kind == "in use") QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    const test::CommandRun run = test::runInFolder(env.folder(), {QStringLiteral("verificar")});
    // Accepts the text on either output and prints both on failure. It comes before the status
    // check so that a wrong status is not reported without its explanation.
    QVERIFY2(run.out.contains(shown) || run.err.contains(shown), qPrintable(run.out + run.err));
    QCOMPARE(run.code, code);
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
