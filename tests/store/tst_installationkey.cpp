/*
 * Takes an installation's database key through its life on real files: made and stored in ZAV.ini,
 * used to open, kept by a compaction, replaced, and replaced after a change that was cut short.
 * Cases that touch files each build their own TestEnv, create databases there and call the store
 * functions. They then look from two sides: opensWith tries one given key, while clients and
 * Abrir_Banco must find the key themselves. ZAV.ini is the state that links the steps, so a case
 * that wants a file under the installation's key calls ensureInstallationKey before it creates the
 * file.
 */
#include <QFile>
#include <QSettings>
#include <QtTest>

#include "store/Compact.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav::store;

namespace {

// Text password of a database not yet under a raw key. A file that still opens with it has not
// been re-keyed.
const QString kLegacy = QStringLiteral("QTZN83");

// An absent entry comes back as an empty string, which is how the cases see that no pending key
// remains.
QString iniValue(const zav::test::TestEnv& env, const QString& key) {
    QSettings settings(env.path(QStringLiteral("ZAV.ini")), QSettings::IniFormat);
    return settings.value(key).toString();
}

// The error is dropped, so false covers any failure to open. The cases therefore pair a false
// result with an opening of the same file that must succeed.
bool opensWith(const QString& file, const DatabaseKey& key) {
    DbError error;
    return Database::open(file, key, &error).isOpen();
}

// A client row, so that a re-keyed file can be seen to keep its data.
void addClient(const QString& file, const DatabaseKey& key) {
    DbError error;
    Database db = Database::open(file, key, &error);
    // A failed QVERIFY leaves this helper alone: the failure is recorded, but the calling test
    // goes on.
    QVERIFY(db.isOpen());
    QVERIFY(db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) "
                                      "VALUES ('1.234.566', 'ANA')"))
                .exec());
}

// Takes no key: the installation has to find one that fits. A count of 1 thus shows that the file
// opens and that the row of addClient is still there, while -1 tells a file that does not open
// from an empty table, which gives 0.
int clients(const QString& file) {
    DbError error;
    Database db = openInstallationDatabase(file, &error);
    return db.isOpen() ? queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt()
                       : -1;
}

// Looks at the read and write bits of group and others; what the owner may do is not checked.
bool ownerOnly(const QString& file) {
    const QFile::Permissions p = QFile::permissions(file);
    return (p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)) ==
           QFile::Permissions();
}

}  // namespace

// Qt Test runs the slots in the order declared and takes the one ending in _data as the table for
// its namesake. No member carries state from one case to the next.
class TestInstallationKey : public QObject {
    Q_OBJECT
private slots:
    void rawKeyText();
    void newInstallationKeyIsOwnerOnly();
    void keyedDatabaseNeedsItsIni();
    void oldPasswordStillOpens();
    void compactionKeepsTheKey();
    void changeKeyOfAnOldInstallation();
    void interruptedChangeLeavesAKeyThatOpens_data();
    void interruptedChangeLeavesAKeyThatOpens();
};

void TestInstallationKey::rawKeyText() {
    const DatabaseKey key = DatabaseKey::random();
    QVERIFY(key.isRaw() && key.isValid());
    QCOMPARE(key.hex().size(), 64);
    // SQLCipher takes the x'...' form as key bytes instead of a passphrase. With 64 digits the
    // whole text is 67 characters long.
    QCOMPARE(key.engineText(), "x'" + key.hex().toLatin1() + "'");
    QVERIFY(DatabaseKey::fromHex(key.hex()) == key);
    QVERIFY(!(DatabaseKey::random() == key));
    // Empty, too short, not hexadecimal, and last a text of the right 64 characters whose final g
    // is no hex digit: length alone must not be enough.
    for (const char* bad : {"", "abc", "zz", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"})
        QVERIFY(!DatabaseKey::fromHex(QString::fromLatin1(bad)).isValid());
    // A text password reaches the engine as it stands, without the x'...' wrapping.
    QCOMPARE(DatabaseKey(QStringLiteral("senha")).engineText(), QByteArray("senha"));
}

void TestInstallationKey::newInstallationKeyIsOwnerOnly() {
    zav::test::TestEnv env;
    // An older installation's ZAV.ini, readable by all, with its password.
    {
        // The file exists beforehand with wide permissions, so the check below shows that they are
        // narrowed on an existing file, not merely set on a new one.
        QFile old(env.path(QStringLiteral("ZAV.ini")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[Banco]\nSenha=ANTIGA\n");
        old.close();
        QVERIFY(old.setPermissions(old.permissions() | QFile::ReadOther | QFile::ReadGroup));
    }
    DbError error;
    const std::optional<DatabaseKey> key = ensureInstallationKey(&error);
    QVERIFY2(key, qPrintable(error.message));
    const QString ini = env.path(QStringLiteral("ZAV.ini"));
    QVERIFY(ownerOnly(ini));
    QCOMPARE(iniValue(env, QStringLiteral("Banco/Chave")), key->hex());
    QCOMPARE(iniValue(env, QStringLiteral("Banco/Senha")), QStringLiteral("ANTIGA"));
    // Asked again, the installation keeps its key.
    QVERIFY(*ensureInstallationKey(&error) == *key);
    // Other settings of the file survive a key write.
    {
        // The inner scope matters: QSettings writes its changes out when destroyed, so the value
        // is on disk before the keys are written.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Outro/Valor"), 7);
    }
    QVERIFY(writeInstallationKeys(key, {DatabaseKey::random()}, &error));
    QCOMPARE(iniValue(env, QStringLiteral("Outro/Valor")), QStringLiteral("7"));
    QVERIFY(ownerOnly(ini));
}

void TestInstallationKey::keyedDatabaseNeedsItsIni() {
    zav::test::TestEnv env;
    DbError error;
    const DatabaseKey key = *ensureInstallationKey(&error);
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    QVERIFY(createDeliveredDatabase(file, key, &error));
    QVERIFY(!opensWith(file, DatabaseKey(kLegacy)));
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    // Opened with the raw key, of which the connection keeps no copy.
    QVERIFY(env.db().key().isRaw() && env.db().key().secret().isEmpty());
    // Closed first, so that the next Abrir_Banco has to look for a key again with ZAV.ini gone.
    closeRegister(env.db());
    // A copy of ZAV.mdb without ZAV.ini opens for no one; it is not damaged for that.
    QVERIFY(QFile::remove(env.path(QStringLiteral("ZAV.ini"))));
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::WrongKey);
}

void TestInstallationKey::oldPasswordStillOpens() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();  // under QTZN83
    DbError error;
    // ZAV.ini now holds a raw key that does not fit this file. Abrir_Banco must still get in by
    // the text password, which isRaw() being false confirms.
    QVERIFY(ensureInstallationKey(&error));
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    QVERIFY(!env.db().key().isRaw());
    closeRegister(env.db());
    Database other = openInstallationDatabase(file, &error);
    QVERIFY(other.isOpen());
}

void TestInstallationKey::compactionKeepsTheKey() {
    zav::test::TestEnv env;
    DbError error;
    const DatabaseKey key = *ensureInstallationKey(&error);
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    QVERIFY(createDeliveredDatabase(file, key, &error));
    addClient(file, key);
    // Taken before the compaction, as the stamp is compared with that of the file that has
    // replaced this one.
    const FileStamp before = FileStamp::of(file);
    QCOMPARE(compactDatabase(&env.db()).status, CompactOutcome::Status::Compacted);
    QVERIFY(!FileStamp::of(file).sameFile(before));  // a new file
    QVERIFY(opensWith(file, key));
    QVERIFY(!opensWith(file, DatabaseKey(kLegacy)));
    QCOMPARE(clients(file), 1);
    // It was checked whole on the way: the next opening has nothing due.
    closeRegister(env.db());
    const OpenOutcome out = Abrir_Banco(env.db());
    QCOMPARE(out.status, OpenOutcome::Status::Opened);
    QVERIFY(!out.quickChecked);
}

void TestInstallationKey::changeKeyOfAnOldInstallation() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    const QString import = env.path(QStringLiteral("Import.Mdb"));
    DbError error;
    QVERIFY(createDeliveredDatabase(import, DatabaseKey(kLegacy), &error));
    addClient(file, DatabaseKey(kLegacy));

    const KeyChangeOutcome out = changeInstallationKey();
    QCOMPARE(out.status, KeyChangeOutcome::Status::Changed);
    // The order of the list is checked too. The interrupted cases rest on it: the second Rekey
    // call is the one for Import.Mdb.
    QCOMPARE(out.rekeyed, (QStringList{QStringLiteral("ZAV.mdb"), QStringLiteral("Import.Mdb")}));
    const DatabaseKey key = DatabaseKey::fromHex(iniValue(env, QStringLiteral("Banco/Chave")));
    QVERIFY(key.isValid());
    QVERIFY(iniValue(env, QStringLiteral("Banco/ChaveNova")).isEmpty());
    QVERIFY(ownerOnly(env.path(QStringLiteral("ZAV.ini"))));
    for (const QString& f : {file, import}) {
        QVERIFY(opensWith(f, key));
        QVERIFY(!opensWith(f, DatabaseKey(kLegacy)));
    }
    QCOMPARE(clients(file), 1);

    // And again: a new key each time, the data kept.
    QCOMPARE(changeInstallationKey().status, KeyChangeOutcome::Status::Changed);
    const DatabaseKey next = DatabaseKey::fromHex(iniValue(env, QStringLiteral("Banco/Chave")));
    QVERIFY(!(next == key));
    QVERIFY(!opensWith(file, key));
    QCOMPARE(clients(file), 1);
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
}

void TestInstallationKey::interruptedChangeLeavesAKeyThatOpens_data() {
    QTest::addColumn<KeyChangeStep>("step");
    QTest::addColumn<int>("occurrence");  // which call of the step fails (Rekey: per file)
    QTest::newRow("writing the pending key") << KeyChangeStep::Pending << 1;
    QTest::newRow("re-keying ZAV.mdb") << KeyChangeStep::Rekey << 1;
    // Here ZAV.mdb is already under the new key and Import.Mdb still under the old one, so a
    // single key could not open both.
    QTest::newRow("re-keying Import.Mdb") << KeyChangeStep::Rekey << 2;
    QTest::newRow("committing the new key") << KeyChangeStep::Commit << 1;
}

void TestInstallationKey::interruptedChangeLeavesAKeyThatOpens() {
    QFETCH(KeyChangeStep, step);
    QFETCH(int, occurrence);
    zav::test::TestEnv env;
    DbError error;
    const DatabaseKey old = *ensureInstallationKey(&error);
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    const QString import = env.path(QStringLiteral("Import.Mdb"));
    QVERIFY(createDeliveredDatabase(file, old, &error));
    QVERIFY(createDeliveredDatabase(import, old, &error));
    addClient(file, old);

    int calls = 0;
    // The && stops at another step, so calls counts the chosen step alone. For Rekey with
    // occurrence 2 the first call gives 1 and passes, the second gives 2 and fails. The lambda
    // holds references to locals of this function, so the hook must be cleared before they go;
    // clearing it also lets the later change succeed.
    setKeyChangeFailureHook([&](KeyChangeStep s) { return s == step && ++calls == occurrence; });
    const KeyChangeOutcome failed = changeInstallationKey();
    setKeyChangeFailureHook({});
    QCOMPARE(failed.status, KeyChangeOutcome::Status::Failed);
    // Whatever the moment, the installation opens both files with what ZAV.ini holds.
    QCOMPARE(clients(file), 1);
    // Zero, not -1: the import file opens and is simply empty.
    QVERIFY(clients(import) == 0);
    QCOMPARE(Abrir_Banco(env.db()).status, OpenOutcome::Status::Opened);
    closeRegister(env.db());

    // The next change finishes: one current key, no pending one, both files under it.
    QCOMPARE(changeInstallationKey().status, KeyChangeOutcome::Status::Changed);
    QVERIFY(iniValue(env, QStringLiteral("Banco/ChaveNova")).isEmpty());
    const DatabaseKey now = DatabaseKey::fromHex(iniValue(env, QStringLiteral("Banco/Chave")));
    // The retry must end on a key other than the one in force before the interruption, not fall
    // back to it.
    QVERIFY(!(now == old));
    QVERIFY(opensWith(file, now));
    QVERIFY(opensWith(import, now));
    QCOMPARE(clients(file), 1);
}

QTEST_GUILESS_MAIN(TestInstallationKey)
#include "tst_installationkey.moc"
