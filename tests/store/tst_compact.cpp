/*
 * Compacts databases that fillAndThin has filled and mostly emptied, and checks that the file
 * shrinks while its rows, numbering and indexes survive. The failure hook is asked at each step
 * and can make one fail; the test then looks at three files: the database, the temporary one and
 * the copy of the original. A compaction that fails at the swap or earlier must leave the database
 * byte for byte as it was. The register has to be closed before compacting, since an open one
 * counts as use.
 */
#include <QFile>
#include <QLockFile>
#include <QtTest>

#include "store/Compact.h"
#include "store/Database.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav::store;
using zav::test::fileBytes;

// QVariant must know these types for addColumn and QFETCH; the macro has to stand outside the
// namespaces.
Q_DECLARE_METATYPE(zav::store::CompactStep)
Q_DECLARE_METATYPE(zav::store::CompactOutcome::Status)

namespace {

// A connection of its own, without the folder lock. The error is dropped, so a failure shows only
// as a database that is not open.
Database openFile(const QString& file) {
    DbError error;
    return Database::open(file, databasePassword(), &error);
}

// A database with room to win: many clients written and most of them deleted, and debit rows
// whose last numbers were deleted.
QString fillAndThin(zav::test::TestEnv& env) {
    Database& db = env.withDatabase();
    {
        Transaction tx(db);
        Statement client = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
        for (int i = 0; i < 3000; ++i) {
            client.reset();
            client.bindAll(QString::number(1000000 + i), QStringLiteral("CLIENTE %1 ").arg(i).repeated(3));
            if (!client.exec()) return {};
        }
        Statement debit = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_NSA_Rem, RM_Cta_Corrente) VALUES (1, ?1)"));
        for (int i = 0; i < 10; ++i) {
            debit.reset();
            debit.bindAll(QString::number(1000000 + i));
            if (!debit.exec()) return {};
        }
        tx.commit();
    }
    // The accounts all have seven digits, so comparing as text gives the same order as comparing
    // as numbers: 1000000 to 1000009 stay, ten clients.
    db.exec(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente > '1000009'"));
    // The rows were numbered 1 to 10; 7 to 10 go, which leaves a gap at the end for the numbering
    // check.
    db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_Id > 6"));
    closeRegister(db);
    return env.path(QStringLiteral("ZAV.mdb"));
}

}  // namespace

class TestCompact : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each row, failed ones too: the hook refers to local variables of
    // the test and must not outlive them.
    void cleanup() { setCompactFailureHook({}); }
    void compactsAndKeepsEverything();
    void withoutDatabaseDoesNothing();
    void fileInUse_data();
    void fileInUse();
    void failureAtEachStepLosesNothing_data();
    void failureAtEachStepLosesNothing();
    void damagedDatabaseIsNotCompacted();
};

void TestCompact::compactsAndKeepsEverything() {
    zav::test::TestEnv env;
    const QString file = fillAndThin(env);
    QVERIFY(!file.isEmpty());
    QFile stale(compactCopyPath());  // left by an earlier run
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("velho");
    stale.close();
    const qint64 before = QFileInfo(file).size();

    const CompactOutcome out = compactDatabase(&env.db());
    QVERIFY2(out.status == CompactOutcome::Status::Compacted,
             qPrintable(QString::number(out.error.code) + QStringLiteral(" - ") + out.error.message));
    QVERIFY(QFileInfo(file).size() < before / 2);
    QVERIFY(!QFile::exists(compactCopyPath()));
    QVERIFY(!QFile::exists(compactTemporaryPath()));

    Database db = openFile(file);
    QVERIFY(db.isOpen());
    // The user version is kept in the header and not in a table, so copying the tables alone would
    // lose it.
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt(), 10);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Cod_Retorno")).toInt(), 19);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Parametro")).toInt(), 1);
    QVERIFY(Repara_Banco(file).isEmpty());
    // Debit numbers are never given twice: the numbering goes on after the deleted ones.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_NSA_Rem) VALUES (2)")));
    // Counting on from the highest row left, 6, would give 7; 11 shows that the counter itself
    // came along.
    QCOMPARE(db.lastInsertId(), 11);
    // The indexes came along.
    QVERIFY(!db.exec(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente) VALUES ('1000000')")));
}

void TestCompact::withoutDatabaseDoesNothing() {
    zav::test::TestEnv env;
    QCOMPARE(compactDatabase(nullptr).status, CompactOutcome::Status::NoDatabase);
    QVERIFY(QDir(env.folder()).entryList(QDir::Files).isEmpty());
}

void TestCompact::fileInUse_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("the register of this run") << "register";
    QTest::newRow("another run of the program") << "lock";
    QTest::newRow("a writer in a transaction") << "writer";
}

void TestCompact::fileInUse() {
    QFETCH(QString, user);
    zav::test::TestEnv env;
    const QString file = fillAndThin(env);
    const QByteArray bytes = fileBytes(file);

    // Declared here so that the lock and the open transaction last until after compactDatabase has
    // been tried.
    FolderLock other;
    Database writer;
    if (user == "register") {
        env.db() = openFile(file);
    } else if (user == "lock") {
        QCOMPARE(other.acquire(env.folder(), 0), FolderLock::Status::Held);
    } else {
        writer = openFile(file);
        // Takes the write lock at once, before any change. The delete that follows stays
        // uncommitted and is undone below, so the bytes can be compared.
        QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(writer.exec(QStringLiteral("DELETE FROM ZAV_Clientes")));
    }
    const CompactOutcome out = compactDatabase(&env.db());
    QCOMPARE(out.status, CompactOutcome::Status::AccessDenied);
    QVERIFY(!QFile::exists(compactTemporaryPath()));
    QVERIFY(!QFile::exists(compactCopyPath()));
    if (user == "writer") QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
    writer.close();
    closeRegister(env.db());
    QCOMPARE(fileBytes(file), bytes);
}

// copyKept tells whether the copy of the original is still at compactCopyPath, compacted whether
// the database file is already the new one.
void TestCompact::failureAtEachStepLosesNothing_data() {
    QTest::addColumn<CompactStep>("step");
    QTest::addColumn<CompactOutcome::Status>("status");
    QTest::addColumn<bool>("copyKept");
    QTest::addColumn<bool>("compacted");
    using S = CompactOutcome::Status;
    QTest::newRow("lock") << CompactStep::Lock << S::AccessDenied << false << false;
    QTest::newRow("repair") << CompactStep::Repair << S::Failed << false << false;
    QTest::newRow("export") << CompactStep::Export << S::Failed << false << false;
    QTest::newRow("verify") << CompactStep::Verify << S::Failed << false << false;
    QTest::newRow("backup") << CompactStep::Backup << S::Failed << false << false;
    // The copy exists by now and stays, while the database is still the original.
    QTest::newRow("swap") << CompactStep::Swap << S::Failed << true << false;
    // The swap is done, so the data is in the compacted file; the outcome is Failed all the same
    // because the old copy was not cleared.
    QTest::newRow("cleanup") << CompactStep::Cleanup << S::Failed << true << true;
}

void TestCompact::failureAtEachStepLosesNothing() {
    QFETCH(CompactStep, step);
    QFETCH(CompactOutcome::Status, status);
    QFETCH(bool, copyKept);
    QFETCH(bool, compacted);
    zav::test::TestEnv env;
    const QString file = fillAndThin(env);
    const QByteArray bytes = fileBytes(file);
    QList<CompactStep> reached;
    // Answering true makes that step fail. The steps are recorded so that the last one reached can
    // be checked: after the failure no further step is tried.
    setCompactFailureHook([&](CompactStep s) {
        reached << s;
        return s == step;
    });

    const CompactOutcome out = compactDatabase(&env.db());
    QCOMPARE(out.status, status);
    QVERIFY(out.error.isError());
    QCOMPARE(reached.last(), step);
    QVERIFY(!QFile::exists(compactTemporaryPath()));
    QCOMPARE(QFile::exists(compactCopyPath()), copyKept);
    if (copyKept) QCOMPARE(fileBytes(compactCopyPath()), bytes);
    if (compacted) {
        QVERIFY(QFileInfo(file).size() < bytes.size());
    } else {
        QCOMPARE(fileBytes(file), bytes);
    }
    Database db = openFile(file);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt(), 10);
    // Closed so that the next attempt has the file to itself.
    db.close();

    // The next attempt, without the failure, completes and clears what this one left.
    setCompactFailureHook({});
    QCOMPARE(compactDatabase(&env.db()).status, CompactOutcome::Status::Compacted);
    QVERIFY(!QFile::exists(compactCopyPath()));
}

void TestCompact::damagedDatabaseIsNotCompacted() {
    zav::test::TestEnv env;
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    const CompactOutcome out = compactDatabase(&env.db());
    QCOMPARE(out.status, CompactOutcome::Status::Failed);
    // The same code that Database::open gives for a wrong password in tst_database.cpp.
    QCOMPARE(out.error.code, 26);
    QCOMPARE(fileBytes(file), QByteArray(8192, 'x'));
    QVERIFY(!QFile::exists(compactCopyPath()));
}

QTEST_GUILESS_MAIN(TestCompact)
#include "tst_compact.moc"
