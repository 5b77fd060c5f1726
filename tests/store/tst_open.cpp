/*
 * Checks what Abrir_Banco reports for a database that is absent, damaged, locked, under another
 * key or sound, and what a successful opening leaves on disk. Each test builds its own TestEnv,
 * puts the folder or the database into one state and compares the result with the one expected.
 * Tests that change stored parameters close the register afterwards, so that the next Abrir_Banco
 * reads them back from the file. Repara_Banco and parametersInvalid are also called directly, to
 * pin their results apart from the opening.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include "store/FileTransfer.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav::store;
using zav::Parameters;

namespace {

// Makes the parent folders first, so a test can name a file in a folder that is not there yet. A
// failed QVERIFY returns only from this helper: the failure is recorded, but the calling test runs
// on.
void writeFile(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Overwrites bytes in the middle of a file.
void spoil(const QString& file, qint64 at, int length) {
    QFile f(file);
    // ReadWrite keeps the present contents; WriteOnly alone would truncate the file and leave
    // nothing to spoil.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The spoiled range must end before the end of the file, so the write replaces bytes and never
    // makes the file longer.
    QVERIFY(f.size() > at + length);
    f.seek(at);
    f.write(QByteArray(length, '\x5a'));
}

}  // namespace

class TestOpen : public QObject {
    Q_OBJECT
private slots:
    void missingDatabase();
    void damagedDatabase_data();
    void damagedDatabase();
    void wrongKeyIsNoDamage_data();
    void wrongKeyIsNoDamage();
    void soundDatabasePassesRepair();
    void busyDatabaseIsNotDamaged();
    void openWaitsForAShortCommit();
    void firstStartCreatesParameterRow();
    void storedParametersAreLoadedAndJudged();
    void parametersInvalid_data();
    void parametersInvalid();
    void leftoversOfAKilledRunAreRemoved();
};

void TestOpen::missingDatabase() {
    zav::test::TestEnv env;
    // Opening must leave the process's current folder alone, on the failing way as on the
    // successful one in firstStartCreatesParameterRow.
    const QString before = QDir::currentPath();
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Missing);
    QVERIFY(!env.db().isOpen());
    QCOMPARE(QDir::currentPath(), before);
}

void TestOpen::damagedDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a database") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("spoiled page") << "page";
}

// Each kind must be found by Repara_Banco on the path and again by Abrir_Banco on the way in. The
// full check runs first, while env.db() is still closed.
void TestOpen::damagedDatabase() {
    QFETCH(QString, kind);
    zav::test::TestEnv env;
    // (A file under another key is no damage: wrongKeyIsNoDamage.)
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    if (kind == "text") {
        // 14 bytes times 400 make 5600 bytes of plain text. This must count as damage, while
        // random bytes count as a wrong key in wrongKeyIsNoDamage.
        writeFile(file, QByteArray("REMESSA 0001\r\n").repeated(400));
    } else if (kind == "empty") {
        writeFile(file, QByteArray());
    } else {
        env.withDeliveredDatabase();
        {
            // The inner block destroys the statement and then the connection before the file is
            // spoiled, so no open handle writes over the spoiled bytes or hides them in its cache.
            DbError error;
            Database db = Database::open(file, databasePassword(), &error);
            Statement st = db.prepare(QStringLiteral(
                "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
            // The accounts run from 1000000 to 1000299, all different. The rows make the file
            // grow, and spoil() checks that it reaches beyond the range to be overwritten.
            for (int i = 0; i < 300; ++i) {
                // A statement that has run takes new values only after a reset.
                st.reset();
                QVERIFY(st.bindAll(QString::number(1000000 + i), QStringLiteral("CLIENTE")).exec());
            }
        }
        // Bytes 3172 to 3235 are overwritten. The first page stays whole, so the key still fits
        // and the damage shows only when later pages are checked.
        spoil(file, 3 * 1024 + 100, 64);  // inside the fourth page
    }

    const QList<DbError> errors = Repara_Banco(file);
    QVERIFY(!errors.isEmpty());
    for (const DbError& e : errors) {
        QVERIFY(e.code != 0);
        QVERIFY(!e.message.isEmpty());
    }
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Damaged);
    // The way in runs the quick check, which may name fewer problems than the full one.
    QVERIFY(!out.repairErrors.isEmpty());
    for (const DbError& e : out.repairErrors) QVERIFY(e.code != 0 && !e.message.isEmpty());
    QVERIFY(!env.db().isOpen());
    // A refused opening must not go on to make the program's folders.
    QVERIFY(!QFileInfo(env.path(QStringLiteral("Remessas"))).exists());
}

// The counterpart of damagedDatabase: an empty list is the only sign of a sound file, so a check
// that always reported something would fail here.
void TestOpen::soundDatabasePassesRepair() {
    zav::test::TestEnv env;
    QVERIFY(Repara_Banco(env.withDeliveredDatabase()).isEmpty());
}

void TestOpen::busyDatabaseIsNotDamaged() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    DbError error;
    Database other = Database::open(file, databasePassword(), &error);
    // The exclusive transaction on a second connection keeps even readers out, so the opening
    // cannot get as far as judging the contents.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(other.exec(QStringLiteral("DELETE FROM ZAV_Cod_Retorno")));
    // The timeout is static and so shared by every connection. It is put back right after the
    // call, before any check, because a failing QCOMPARE returns at once and would leave 200 ms to
    // the tests that follow.
    const int saved = Database::busyTimeout();
    Database::setBusyTimeout(200);
    const OpenOutcome out = Abrir_Banco(env.db());
    Database::setBusyTimeout(saved);
    QCOMPARE(out.status, OpenOutcome::Status::Busy);
    QVERIFY(isBusyError(out.error));
    // A lock must not be passed on as damage, or the user would be told to repair a sound file.
    QVERIFY(out.repairErrors.isEmpty());
    QVERIFY(!env.db().isOpen());
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    // Free again: it opens, and it was never touched.
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    // The rollback undid the uncommitted DELETE, so rows here show that the refused opening
    // changed nothing.
    QVERIFY(queryValue(env.db(), QStringLiteral("SELECT count(*) FROM ZAV_Cod_Retorno")).toInt() > 0);
}

void TestOpen::openWaitsForAShortCommit() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    DbError error;
    Database other = Database::open(file, databasePassword(), &error);
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // Setting the column to itself gives the transaction something to commit without changing any
    // value.
    QVERIFY(other.exec(QStringLiteral("UPDATE ZAV_Cod_Retorno SET CR_Descricao = CR_Descricao")));
    // Another process's commit, as the opening meets it: it ends while the opening waits.
    QThread* commit = QThread::create([&other] {
        QThread::msleep(300);
        other.exec(QStringLiteral("COMMIT"));
    });
    commit->start();
    const OpenOutcome out = Abrir_Banco(env.db());
    // Waiting comes before the check: a failing QCOMPARE returns at once and would destroy the
    // connection under the running thread.
    commit->wait();
    delete commit;
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
}

// An opening with no stored parameters must fill in defaults under the program's folder, make the
// three folders and store exactly one row. The returned values and the stored row are compared, so
// neither can drift from the other.
void TestOpen::firstStartCreatesParameterRow() {
    zav::test::TestEnv env;
    env.withDeliveredDatabase();
    const QString before = QDir::currentPath();
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QVERIFY(env.db().isOpen());
    QVERIFY(out.paramsLoaded);
    // The run's folder is the program's by its paths, not by the process's current folder.
    QCOMPARE(QDir::currentPath(), before);

    QCOMPARE(out.params.remessa, env.path(QStringLiteral("Remessas")));
    QCOMPARE(out.params.retorno, env.path(QStringLiteral("Retornos")));
    QCOMPARE(out.params.arquivo, QStringLiteral("/"));
    QCOMPARE(out.params.reimpressao, env.path(QStringLiteral("Reimpressao")));
    for (const char* folder : {"Remessas", "Retornos", "Reimpressao"})
        QVERIFY(QFileInfo(env.path(QString::fromLatin1(folder))).isDir());
    // The root passes as "a file" only when it holds one.
    const bool rootHoldsFile = !QDir(QStringLiteral("/")).entryList(QDir::Files).isEmpty();
    QCOMPARE(out.paramsInvalid, rootHoldsFile ? 0 : 1);

    Database& db = env.db();
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Parametro")).toInt(), 1);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT PR_Retorno FROM ZAV_Parametro")).toString(),
             out.params.retorno);

    // The next start finds the row and adds none.
    closeRegister(db);
    QCOMPARE(Abrir_Banco(db).status, OpenOutcome::Status::Opened);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Parametro")).toInt(), 1);
}

void TestOpen::storedParametersAreLoadedAndJudged() {
    zav::test::TestEnv env;
    env.withDatabase();
    Parameters stored = env.defaultParameters();
    // This folder is never made, so it is the one fault that the count of 1 below stands for.
    stored.reimpressao = env.path(QStringLiteral("Sumiu"));
    env.setParameters(stored);
    closeRegister(env.db());

    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QCOMPARE(out.params.remessa, stored.remessa);
    QCOMPARE(out.params.arquivo, stored.arquivo);
    QCOMPARE(out.params.reimpressao, stored.reimpressao);
    QCOMPARE(out.paramsInvalid, 1);
    QVERIFY(!QFileInfo(stored.reimpressao).exists());  // a stored row creates no folders
}

// Each row changes one field of parameters that are otherwise valid, so the count is 0 or 1. The
// first row names no field and judges the defaults as they are.
void TestOpen::parametersInvalid_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");  // in the program's folder; "=" before it: as written
    QTest::addColumn<int>("invalid");
    QTest::newRow("all exist") << "" << "" << 0;
    QTest::newRow("remessa missing") << "remessa" << "Nada" << 1;
    QTest::newRow("retorno is a file") << "retorno" << "EDI/EDI.EXE" << 1;
    QTest::newRow("reimpressao empty") << "reimpressao" << "<empty>" << 1;
    // The three folder rows belong together: "EDI" fails for want of a separator, "EDI/" passes
    // because it holds a file, and "Vazia/" fails because it holds none.
    QTest::newRow("edi is a folder without separator") << "arquivo" << "EDI" << 1;
    QTest::newRow("edi is a folder holding a file") << "arquivo" << "EDI/" << 0;
    QTest::newRow("edi is an empty folder with separator") << "arquivo" << "Vazia/" << 1;
    QTest::newRow("edi missing file") << "arquivo" << "EDI/OUTRO.EXE" << 1;
    // Wherever the run was started, a relative value names a place in the program's folder.
    QTest::newRow("relative folder of the program's") << "retorno" << "=Retornos" << 0;
    QTest::newRow("relative folder not there") << "retorno" << "=Nada" << 1;
    QTest::newRow("relative edi file") << "arquivo" << "=EDI/EDI.EXE" << 0;
    QTest::newRow("relative edi folder holding a file") << "arquivo" << "=EDI/" << 0;
}

void TestOpen::parametersInvalid() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, invalid);
    zav::test::TestEnv env;
    env.withDatabase();
    QDir().mkpath(env.path(QStringLiteral("Vazia")));
    Parameters p = env.defaultParameters();
    // "<empty>" becomes an empty string, "=Retornos" becomes the relative "Retornos", and "Nada"
    // becomes a full path in the program's folder.
    const QString path = value == "<empty>"    ? QString()
                         : value.startsWith('=') ? value.mid(1)
                                                 : env.path(value);
    if (field == "remessa") p.remessa = path;
    if (field == "retorno") p.retorno = path;
    if (field == "arquivo") p.arquivo = path;
    if (field == "reimpressao") p.reimpressao = path;
    // The qualification is needed: inside the class the plain name means this test slot, which
    // hides the function.
    QCOMPARE(zav::store::parametersInvalid(p), invalid);
}

void TestOpen::wrongKeyIsNoDamage_data() {
    QTest::addColumn<QString>("kind");
    // The status travels as an int, a type QtTest can already store and print.
    QTest::addColumn<int>("status");
    QTest::newRow("another passphrase") << "passphrase" << int(OpenOutcome::Status::WrongKey);
    QTest::newRow("another raw key") << "raw" << int(OpenOutcome::Status::WrongKey);
    QTest::newRow("the right key, first page spoiled") << "spoiled" << int(OpenOutcome::Status::Damaged);
    QTest::newRow("random bytes") << "random" << int(OpenOutcome::Status::WrongKey);
}

void TestOpen::wrongKeyIsNoDamage() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    zav::test::TestEnv env;
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    DbError error;
    if (kind == "passphrase") {
        QVERIFY(createDeliveredDatabase(file, QStringLiteral("OUTRA"), &error));
    } else if (kind == "raw") {
        QVERIFY(createDeliveredDatabase(file, DatabaseKey::random(), &error));
    } else if (kind == "spoiled") {
        env.withDeliveredDatabase();
        // Bytes 300 to 363 lie in the first page, yet the result must still be Damaged: a right
        // key has to be told from a wrong one even when that page is spoiled.
        spoil(file, 300, 64);
    } else {
        // Nothing tells them from a file under another key: both are encrypted to the eye.
        QByteArray bytes(8192, Qt::Uninitialized);
        for (char& b : bytes) b = char(QRandomGenerator::global()->bounded(256));
        writeFile(file, bytes);
    }
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(int(out.status), status);
    QVERIFY(!env.db().isOpen());
}

void TestOpen::leftoversOfAKilledRunAreRemoved() {
    zav::test::TestEnv env;
    env.withDatabase();
    Parameters params = env.defaultParameters();
    // One leftover lies in this folder, so the sweep must follow the stored parameter and not just
    // the default folders.
    params.remessa = env.path(QStringLiteral("EDI/Envio"));  // the transfer program's folder
    env.setParameters(params);
    closeRegister(env.db());
    // What a run killed before its renames leaves: the remittance and its copy, a return's copy,
    // a restored database; and what is not the program's or is still being written.
    const QStringList leftovers{"Remessas/CV004321/.DAAB0037.txt.AbCdEf",
                                "EDI/Envio/.DAAB0037.Txt.QwErTy", "Ret_Proc/.RET0001.Dbt.ZxCvBn",
                                ".ZAV.mdb.PoIuYt"};
    // These are near misses: hidden names in swept folders, one of them with the same six-letter
    // ending as a leftover, and a finished remittance. Neither the dot nor the ending is reason
    // enough to delete.
    const QStringList kept{"EDI/Envio/.edi.config", "EDI/Envio/.fila.dat.AbCdEf",
                           "Remessas/CV004321/DAAB0037.txt", "Retornos/.anotacoes"};
    for (const QString& name : leftovers + kept) writeFile(env.path(name), "x");
    // This file stays open during the sweep. Its temporary must survive, and the commit afterwards
    // must still give it its final name.
    PendingFile writing(env.path(QStringLiteral("Retornos/RET0002.Dbt")));
    QVERIFY(writing.open());
    QVERIFY(writing.write("being written"));

    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    for (const QString& name : leftovers) QVERIFY2(!QFile::exists(env.path(name)), qPrintable(name));
    for (const QString& name : kept) QVERIFY2(QFile::exists(env.path(name)), qPrintable(name));
    QVERIFY(QFile::exists(writing.temporaryPath()));
    QVERIFY(writing.commit());
    QVERIFY(QFile::exists(env.path(QStringLiteral("Retornos/RET0002.Dbt"))));
}

QTEST_GUILESS_MAIN(TestOpen)
#include "tst_open.moc"
