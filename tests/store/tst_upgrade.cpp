/*
 * Runs Atualiza_Banco on database files in a temporary program folder and checks what it leaves
 * behind: tables, columns, indexes, the version number, company acronyms and the company folders
 * of remittance files. The tests start from a TestEnv, and most of them build an older state
 * through a Database in an inner block, so that this handle is gone before the upgrade starts.
 * They then open the file again and read the result from it. Tests of the one-time migration also
 * put new files in Remessas before a further upgrade, because a copy in a company folder would
 * show that the migration ran again.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav::store;
using zav::test::fileBytes;

namespace {

Database openFile(const QString& file) {
    DbError error;
    return Database::open(file, databasePassword(), &error);
}

// Names only columns the delivered table already has, so it works before the upgrade as well as
// after it. The acronym is left for the upgrade or the test to fill.
void addCompany(Database& db, const QString& name, const QString& convenio) {
    Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2)"));
    QVERIFY(st.bindAll(name, convenio).exec());
}

// Companies come in the order they were inserted, so entry i belongs to the i-th addCompany()
// call. A null acronym is listed as "<null>" to keep it apart from an empty one, since the tests
// expect both.
QStringList acronyms(Database& db) {
    QStringList list;
    Statement st = db.prepare(QStringLiteral("SELECT EM_Sigla FROM ZAV_Empresa ORDER BY rowid"));
    while (st.next()) list << (st.isNull(0) ? QStringLiteral("<null>") : st.text(0));
    return list;
}

// Makes the parent folders first, because opening a QFile does not create them. An existing file
// is emptied and written anew.
void writeFile(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Everything the upgrade could change: schema text, version, every company row.
QString snapshot(Database& db) {
    QString out;
    // Sorting by type and name makes two snapshots comparable whatever order the tables and
    // indexes were created in.
    Statement schema = db.prepare(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (schema.next())
        out += schema.text(0) + '|' + schema.text(1) + '|' + schema.text(2) + '\n';
    out += QString::number(db.userVersion()) + '\n';
    // SELECT * with columnCount() takes in columns added by the upgrade without a list to maintain
    // here. A null that became an empty text still shows as a difference.
    Statement rows = db.prepare(QStringLiteral("SELECT * FROM ZAV_Empresa ORDER BY rowid"));
    while (rows.next()) {
        for (int i = 0; i < rows.columnCount(); ++i)
            out += (rows.isNull(i) ? QStringLiteral("<null>") : rows.text(i)) + '|';
        out += '\n';
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests; acronyms_data() is not a test of its own but supplies
// the rows that acronyms() runs on.
class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseGainsEverything();
    void secondRunChangesNothing();
    void acronyms_data();
    void acronyms();
    void migrationSkippedWhenFirstCompanyHasAcronym();
    void companyFoldersReceiveRemittanceFiles();
    void testEnvGivesFirstStartDatabase();
    void versionTwoGainsAppliedReturnsOnly();
    void appliedReturnsKeepTheirRowsUnderTheIdentity();
};

void TestUpgrade::deliveredDatabaseGainsEverything() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        Database db = openFile(file);
        // These three checks fix the starting point; without them the checks after the upgrade
        // could pass on a file that had everything from the start.
        QCOMPARE(db.userVersion(), kDeliveredSchemaVersion);
        QVERIFY(!db.columnExists(QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Sigla")));
        QVERIFY(!db.tableExists(QStringLiteral("ZAV_Parametro")));
        // The name is 30 characters long and is compared whole after the upgrade, so a lost row or
        // a shortened text would fail.
        Statement st = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_NSA_Rem, RM_Nm_Arq_Ret) VALUES (1, ?1)"));
        QVERIFY(st.bindAll(QStringLiteral("DBT_RETORNO_DE_TRINTA_CARACTER")).exec());
    }
    Atualiza_Banco(env.db());  // the register is not open: it opens the file itself

    Database db = openFile(file);
    // The clients table is asked for in two spellings, so the lookup must ignore case, as SQLite
    // does for names.
    QVERIFY(db.columnExists(QStringLiteral("zav_clientes"), QStringLiteral("cl_dta_opcao")));
    QVERIFY(db.columnExists(QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Tp_Opcao")));
    QVERIFY(db.columnExists(QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Sigla")));
    QVERIFY(db.columnExists(QStringLiteral("ZAV_Linha"), QStringLiteral("Linha")));
    for (const char* column : {"PR_Remessa", "PR_Retorno", "PR_Arquivo", "PR_Reimpressao"})
        QVERIFY(db.columnExists(QStringLiteral("ZAV_Parametro"), QString::fromLatin1(column)));
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT RM_Nm_Arq_Ret FROM ZAV_Remessas")).toString(),
             QStringLiteral("DBT_RETORNO_DE_TRINTA_CARACTER"));
    // The lot index is gone; the indexes that begin with the lot answer lookups by lot.
    const QString indexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
    QCOMPARE(queryValue(db, indexes, {QStringLiteral("IX_REMESSAS_LOTE")}).toInt(), 0);
    QCOMPARE(queryValue(db, indexes, {QStringLiteral("IX_REMESSAS_LOTE_CONTA")}).toInt(), 1);
    // SQLite puts the readable description of a plan step in the fourth column, which is why
    // text(3) is examined.
    Statement plan = db.prepare(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT RM_Id FROM ZAV_Remessas WHERE RM_NSA_Rem = 1"));
    QVERIFY(plan.next());
    // The underscore at the end matters: the dropped IX_REMESSAS_LOTE would not match, while
    // IX_REMESSAS_LOTE_CONTA does. The text is also found when the plan says COVERING INDEX.
    QVERIFY2(plan.text(3).contains(QLatin1String("INDEX IX_REMESSAS_LOTE_")), qPrintable(plan.text(3)));

    // ID_SIGLA keeps acronyms unique.
    addCompany(db, QStringLiteral("ACME"), QStringLiteral("1"));
    addCompany(db, QStringLiteral("ACRE"), QStringLiteral("2"));
    // The same value is accepted for the first company and refused for the second, so the refusal
    // comes from the repetition and not from the column or the value.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Empresa SET EM_Sigla = 'AC' WHERE EM_Nome = 'ACME'")));
    QVERIFY(!db.exec(QStringLiteral("UPDATE ZAV_Empresa SET EM_Sigla = 'AC' WHERE EM_Nome = 'ACRE'")));
}

void TestUpgrade::secondRunChangesNothing() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        Database db = openFile(file);
        addCompany(db, QStringLiteral("ACME"), QStringLiteral("4321"));
    }
    writeFile(env.path(QStringLiteral("Remessas/DA0001.txt")), "one");
    Atualiza_Banco(env.db());
    // Convenio 4321 is padded to six digits, giving CV004321. This check shows that the first run
    // did migrate; otherwise finding no change after the second run would prove little.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Remessas/CV004321/DA0001.txt"))), QByteArray("one"));

    Database db = openFile(file);
    const QString before = snapshot(db);
    // A later remittance and a company renamed: the one-time migration must not run again.
    writeFile(env.path(QStringLiteral("Remessas/DA0002.txt")), "two");
    writeFile(env.path(QStringLiteral("Remessas/DA0001.txt")), "changed");
    db.close();
    // This time through the open register, as the program upgrades it.
    env.db() = openFile(file);
    Atualiza_Banco(env.db());
    // The register is closed and the file opened afresh, so the snapshot shows what was stored in
    // the file.
    env.db().close();
    db = openFile(file);
    QCOMPARE(snapshot(db), before);
    // A second migration would have copied DA0002.txt and replaced "one" with "changed".
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV004321/DA0002.txt"))));
    QCOMPARE(fileBytes(env.path(QStringLiteral("Remessas/CV004321/DA0001.txt"))), QByteArray("one"));
}

void TestUpgrade::acronyms_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // An acronym is the first character of the name and a later one. ACME takes AC, so ACRE passes
    // over its C and gets AR.
    QTest::newRow("second character taken: next one")
        << QStringList{"ACME", "ACRE"} << QStringList{"AC", "AR"};
    // "A X" takes its second character, the blank, and gets "A ". For "A BC" that is taken, so the
    // next character gives AB.
    QTest::newRow("a blank is tried first, then skipped")
        << QStringList{"A X", "A BC"} << QStringList{"A ", "AB"};
    // For "B  OLA" the blank is taken by "B X" and BO by BOLA. The second blank is passed over and
    // L gives BL.
    QTest::newRow("several blanks skipped")
        << QStringList{"B X", "BOLA", "B  OLA"} << QStringList{"B ", "BO", "BL"};
    // The second ZZ has no other character to try and stays null. KL still gets its acronym, so
    // one company without a free acronym does not stop those after it.
    QTest::newRow("no free acronym: left for the company form")
        << QStringList{"ZZ", "ZZ", "KL"} << QStringList{"ZZ", "<null>", "KL"};
}

void TestUpgrade::acronyms() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        Database db = openFile(file);
        // The convenio is the position counted from 1, so companies with equal names still get
        // different codes.
        for (int i = 0; i < names.size(); ++i) addCompany(db, names.at(i), QString::number(i + 1));
    }
    Atualiza_Banco(env.db());
    Database db = openFile(file);
    // The leading :: is needed because inside the class the plain name means the test slot, not
    // the helper that reads the table.
    QCOMPARE(::acronyms(db), expected);
}

// An acronym on the first company marks the migration as done. The upgrade must then leave the
// other companies and the folders alone, yet still bring the schema up to date.
void TestUpgrade::migrationSkippedWhenFirstCompanyHasAcronym() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        // An older program already added the column (the version stayed 1).
        Database db = openFile(file);
        // The version still says 1 although the column exists, so the upgrade has to cope with a
        // column that is already there.
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE ZAV_Empresa ADD COLUMN EM_Sigla TEXT(2)")));
        addCompany(db, QStringLiteral("ACME"), QStringLiteral("1"));
        addCompany(db, QStringLiteral("BETA"), QStringLiteral("2"));
        // XY is not what the migration would make of ACME (that would be AC), so finding XY
        // afterwards shows it was not worked out anew.
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Empresa SET EM_Sigla = 'XY' WHERE EM_Nome = 'ACME'")));
    }
    writeFile(env.path(QStringLiteral("Remessas/DA0001.txt")), "one");
    Atualiza_Banco(env.db());
    Database db = openFile(file);
    // BETA is expected to be empty, not BE. The parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    QCOMPARE(::acronyms(db), (QStringList{"XY", ""}));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV000001"))));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV000002"))));
    QCOMPARE(db.userVersion(), kSchemaVersion);
}

void TestUpgrade::companyFoldersReceiveRemittanceFiles() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        Database db = openFile(file);
        addCompany(db, QStringLiteral("ACME"), QStringLiteral("4321"));
        addCompany(db, QStringLiteral("ACRE"), QStringLiteral("000077"));
        // Separators are dropped: the folder is the one the remittance writes into.
        addCompany(db, QStringLiteral("AMAPA"), QStringLiteral("12.345"));
    }
    // Three cases at once: DA0001.txt must reach each company folder, RL0001.txt must not, and the
    // older DA0001.txt already in CV000077 must give way to the new one.
    writeFile(env.path(QStringLiteral("Remessas/DA0001.txt")), "remessa");
    writeFile(env.path(QStringLiteral("Remessas/RL0001.txt")), "outro");
    writeFile(env.path(QStringLiteral("Remessas/CV000077/DA0001.txt")), "antigo");
    Atualiza_Banco(env.db());
    // Convenio 12.345 gives the digits 12345 and so CV012345. Stopping at the separator would have
    // given CV000012.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV000012"))));
    for (const char* folder : {"Remessas/CV004321", "Remessas/CV000077", "Remessas/CV012345"}) {
        const QDir dir(env.path(QString::fromLatin1(folder)));
        // Comparing the whole list, not just looking for DA0001.txt, is what catches a copied
        // RL0001.txt.
        QCOMPARE(dir.entryList(QDir::Files), QStringList{"DA0001.txt"});
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("DA0001.txt"))), QByteArray("remessa"));
    }
}

// Checks the test environment itself, since other tests rely on withDatabase() giving a usable
// first-start state.
void TestUpgrade::testEnvGivesFirstStartDatabase() {
    zav::test::TestEnv env;
    Database& db = env.withDatabase();
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Parametro")).toInt(), 1);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT PR_Arquivo FROM ZAV_Parametro")).toString(),
             env.path(QStringLiteral("EDI/EDI.EXE")));
    QVERIFY(QFileInfo(env.path(QStringLiteral("EDI/EDI.EXE"))).isFile());
    QVERIFY(QFileInfo(env.path(QStringLiteral("Ret_Proc"))).isDir());
    QCOMPARE(parametersInvalid(env.defaultParameters()), 0);

    // Setting the parameters a second time must replace the row: the count stays 1 while
    // PR_Retorno changes.
    zav::Parameters other = env.defaultParameters();
    other.retorno = env.path(QStringLiteral("Outro"));
    env.setParameters(other);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Parametro")).toInt(), 1);
    QCOMPARE(queryValue(db, QStringLiteral("SELECT PR_Retorno FROM ZAV_Parametro")).toString(),
             other.retorno);
}

// Upgrades once, then turns the file back into a version 2 database by hand, so that the second
// upgrade has only the later steps to do.
void TestUpgrade::versionTwoGainsAppliedReturnsOnly() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        Database db = openFile(file);
        addCompany(db, QStringLiteral("ACME"), QStringLiteral("4321"));
    }
    Atualiza_Banco(env.db());
    {
        // As a database upgraded by the previous version: no table of applied returns, and a
        // company whose acronym is empty, which the one-time migration must not touch again.
        Database db = openFile(file);
        QVERIFY(db.exec(QStringLiteral("DROP TABLE ZAV_Ret_Aplicado")));
        // The first upgrade gave ACME an acronym. Emptying it makes a repeated migration visible,
        // as it would fill the field again.
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Empresa SET EM_Sigla = ''")));
        QVERIFY(db.setUserVersion(2));
    }
    writeFile(env.path(QStringLiteral("Remessas/DA0009.txt")), "later");
    Atualiza_Banco(env.db());
    Database db = openFile(file);
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QCOMPARE(::acronyms(db), QStringList{""});
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV004321/DA0009.txt"))));
    // One row per content: the same hash twice is refused, another hash is not.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Ret_Aplicado (RA_Nm_Arquivo, RA_Tamanho, RA_Hash) VALUES (?1, ?2, ?3)"));
    // The three inserts tell the key apart from the other columns. Another name and size with the
    // hash ab12 is refused, while the same name and size with ab13 is accepted, so only the hash
    // decides.
    QVERIFY(insert.bindAll(QStringLiteral("A.Dbt"), 302, QStringLiteral("ab12")).exec());
    // A statement that has run must be reset before it can take new values and run again.
    insert.reset();
    QVERIFY(!insert.bindAll(QStringLiteral("B.Dbt"), 300, QStringLiteral("ab12")).exec());
    insert.reset();
    QVERIFY(insert.bindAll(QStringLiteral("A.Dbt"), 302, QStringLiteral("ab13")).exec());
}

void TestUpgrade::appliedReturnsKeepTheirRowsUnderTheIdentity() {
    zav::test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    Atualiza_Banco(env.db());
    {
        // The table as version 3 made it, with a row of a file applied then.
        Database db = openFile(file);
        QVERIFY(db.exec(QStringLiteral("DROP TABLE ZAV_Ret_Aplicado")));
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TABLE ZAV_Ret_Aplicado (RA_Nm_Arquivo TEXT(255) NOT NULL, RA_Tamanho "
            "INTEGER NOT NULL, RA_Hash TEXT(64) NOT NULL, RA_Dta_Processamento DATE, "
            "RA_Hra_Processamento TIME)")));
        // The older table requires a hash in each row and allows it once; the upgrade must loosen
        // the first rule and keep the second.
        QVERIFY(db.exec(QStringLiteral(
            "CREATE UNIQUE INDEX ID_RET_APLICADO ON ZAV_Ret_Aplicado (RA_Hash)")));
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO ZAV_Ret_Aplicado VALUES ('R1.Dbt', 760, 'ab12', '2024-03-20', "
            "'10:00:00')")));
        QVERIFY(db.setUserVersion(7));
    }
    Atualiza_Banco(env.db());
    Database db = openFile(file);
    QCOMPARE(db.userVersion(), kSchemaVersion);
    // RA_Identidade IS NULL reads as 1 in SQLite, so the fourth value of the expected text says
    // that the older row was carried over without an identity.
    Statement rows = db.prepare(QStringLiteral(
        "SELECT RA_Nm_Arquivo, RA_Tamanho, RA_Hash, RA_Identidade IS NULL, RA_Dta_Processamento, "
        "RA_Hra_Processamento FROM ZAV_Ret_Aplicado"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(0) + '|' + rows.text(1) + '|' + rows.text(2) + '|' + rows.text(3) + '|' +
                 rows.text(4) + '|' + rows.text(5),
             QStringLiteral("R1.Dbt|760|ab12|1|2024-03-20|10:00:00"));
    QVERIFY(!rows.next());
    // New rows carry the identity and no hash; the older hash stays one row's.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Ret_Aplicado (RA_Nm_Arquivo, RA_Tamanho, RA_Hash, RA_Identidade) "
        "VALUES (?1, 300, ?2, ?3)"));
    // QVariant() binds a null hash. R2 and R3 both go in without one, because a unique index in
    // SQLite does not treat nulls as equal.
    QVERIFY(insert.bindAll(QStringLiteral("R2.Dbt"), QVariant(), QStringLiteral("cd34")).exec());
    insert.reset();
    QVERIFY(insert.bindAll(QStringLiteral("R3.Dbt"), QVariant(), QStringLiteral("ef56")).exec());
    insert.reset();
    // The hash ab12 belongs to R1.Dbt, the row carried over, so the unique rule still covers rows
    // from before the upgrade.
    QVERIFY(!insert.bindAll(QStringLiteral("R4.Dbt"), QStringLiteral("ab12"), QString()).exec());
}

// Starts without a GUI application, which is enough as long as no test here calls windowParent(),
// which creates a widget.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
