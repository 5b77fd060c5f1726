/*
 * Tests the lot commands below the windows, straight against a database and real files: listing
 * and deleting register lines, locking by the transfer file, changing a lot's contents, loading
 * and saving one debit record, and the row counts kept for each lot. Each test opens its own
 * environment and adds the rows it needs, then calls the command and checks the result with plain
 * SQL or a second read. The last two tests compare the kept counts with the rows themselves,
 * through the program's commands and through direct SQL.
 */
#include <QtTest>

#include "LotFixture.h"
#include "lots/DebitRecord.h"
#include "lots/LotContents.h"
#include "lots/LotCount.h"
#include "lots/LotCreation.h"
#include "lots/LotFiles.h"
#include "lots/LotRegister.h"
#include "store/CompanyFolder.h"
#include "store/Installation.h"
#include "store/RowCount.h"
#include "support/TestEnv.h"

using namespace zav::lots;
using namespace zav::test;
using zav::store::Database;

// No slot relies on rows or files left by another, so they can be run singly or in a different
// order.
class TestLotRegister : public QObject {
    Q_OBJECT
private slots:
    void linesPerCreationDate();
    void deletingOneLineKeepsTheOthers();
    void deletingRemovesTheCompanyFiles();
    void lock_data();
    void lock();
    void contentsCommands();
    void recordEditorStoresTheClientsCnpj();
    void firstStartIndexesLotsByAccount();
    void lotCountFollowsEveryChange();
    void lotCountBuiltFromExistingRows();
};

// The register shows one line for each lot and creation date, for one company only. Lot 5 has rows
// from two dates and so gives two lines; with lot 6 that makes three, and the other company's lot
// 7 must not appear.
void TestLotRegister::linesPerCreationDate() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 other = addCompany(db, "ZZ", "9999", "OUTRA");
    const qint16 company = addCompany(db, "AB", "4321");
    const QDate d10(2024, 3, 10), d12(2024, 3, 12);
    addRow(db, {5, company, validAccount(1), 1000, d10});
    addRow(db, {5, company, validAccount(2), 250, d10});
    // A row without an amount adds nothing to its line but does not empty the total: 1000 + 250
    // gives 1250 centavos. Only a line with no amount at all, such as lot 6, has an empty total.
    addRow(db, {5, company, validAccount(3), QVariant(), d10});
    addRow(db, {5, company, validAccount(4), 99, d12});
    addRow(db, {6, company, validAccount(1), QVariant(), d12, 1});
    addRow(db, {7, other, validAccount(1), 5, d12});  // another company's lot

    const QList<RegisterLine> lines = registerLines(db, company);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].lot, 6);  // highest lot first
    QCOMPARE(lines[0].movement, qint16(1));
    QVERIFY(!lines[0].total);   // no amount: empty total
    // Within one lot the older creation date comes first.
    QCOMPARE(lines[1].lot, 5);
    QCOMPARE(lines[1].created, d10);
    QCOMPARE(lines[1].total, std::optional<Money>(Money::fromCentavos(1250)));
    QCOMPARE(lines[2].created, d12);
    QCOMPARE(lines[2].total, std::optional<Money>(Money::fromCentavos(99)));
}

void TestLotRegister::deletingOneLineKeepsTheOthers() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    const QDate d10(2024, 3, 10), d12(2024, 3, 12);
    for (int i = 1; i <= 3; ++i) addRow(db, {5, company, validAccount(i), 100, d10});
    addRow(db, {5, company, validAccount(4), 100, d12});
    // Index 1 is the line of the 12th, because the dates of a lot are listed in ascending order.
    // The next check confirms it before anything is deleted.
    const RegisterLine added = registerLines(db, company).at(1);
    QCOMPARE(added.created, d12);
    zav::store::DbError error;
    QVERIFY(deleteRegisterLine(db, added, zav::store::companyFolder("4321"), "AB", &error));
    const QList<RegisterLine> lines = registerLines(db, company);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].created, d10);
    // The three rows of the 10th are intact, 3 x 100 centavos; deleting by lot number alone would
    // have removed them too.
    QCOMPARE(lines[0].total, std::optional<Money>(Money::fromCentavos(300)));
}

// Deleting a line also removes the lot's files from the company folder, under both names it may
// have there, DA with the acronym and four digits or DA with six digits. Files of other lots and
// the copy in the transfer folder must stay.
void TestLotRegister::deletingRemovesTheCompanyFiles() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addRow(db, {37, company, validAccount(1)});
    const QString folder = zav::store::companyFolder("4321");
    // The company's number is padded to six digits in the folder name, 4321 giving CV004321.
    QCOMPARE(folder, env.path("Remessas/CV004321"));
    const QString transfer = env.path("edi/envio");
    touch(folder + "/DAAB0037.Txt");  // another letter case
    touch(folder + "/DA000037.txt");
    touch(folder + "/DAAB0038.txt");
    touch(transfer + "/DAAB0037.txt");

    QVERIFY(deleteRegisterLine(db, registerLines(db, company).at(0), folder, "AB", nullptr));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"DAAB0038.txt"});
    QVERIFY(QFile::exists(transfer + "/DAAB0037.txt"));  // the transfer copy is left alone
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 0);
    // A file that is not there is no error.
    addRow(db, {37, company, validAccount(1)});
    // The same line is deleted again, now with no files for lot 37 in the folder. It must still
    // succeed, and it must accept a null error pointer.
    QVERIFY(deleteRegisterLine(db, registerLines(db, company).at(0), folder, "AB", nullptr));
}

void TestLotRegister::lock_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("locked");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("exact name") << "DAAB0037.txt" << true;
    QTest::newRow("other letter case") << "daab0037.TXT" << true;
    QTest::newRow("another lot") << "DAAB0036.txt" << false;
    // This form of the name is deleted with the lot in the company folder, but in the transfer
    // folder it does not count as a lock.
    QTest::newRow("name without acronym") << "DA000037.txt" << false;
}

void TestLotRegister::lock() {
    QFETCH(QString, file);
    QFETCH(bool, locked);
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addRow(db, {37, company, validAccount(1)});
    const QString transfer = env.path("edi/envio");
    // The folder is created even when no file goes into it, so the first case tests an empty
    // folder and not an absent one.
    QDir().mkpath(transfer);
    if (!file.isEmpty()) touch(transfer + "/" + file);
    // One object is asked before and after the file is removed, so isLocked must look at the
    // folder on each call and not keep an earlier answer.
    const LotContents contents(db, 37, company);
    QCOMPARE(contents.isLocked(transfer), locked);
    if (locked) {  // removing the file unlocks the lot
        QVERIFY(QFile::remove(transfer + "/" + file));
        QVERIFY(!contents.isLocked(transfer));
    }
}

// Runs the commands on a lot of two rows, one of them without a client, beside lot 5, which holds
// the same first account and must not change.
void TestLotRegister::contentsCommands() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA", "22", "NAO", "");
    addRow(db, {4, company, validAccount(1)});
    addRow(db, {4, company, validAccount(3)});  // its client left the register
    addRow(db, {5, company, validAccount(1), 1});

    LotContents lot(db, 4, company);
    zav::store::DbError error;
    QVERIFY(lot.setDueDate(QDate(2024, 4, 1), &error));
    QVERIFY(lot.setAmount(Money::fromCentavos(15050), &error));
    // Both rows of lot 4 are expected, so the due date and the amount also reach the row whose
    // client is gone.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 4 AND"
                       " RM_Dta_Vencimento = '2024-04-01' AND RM_Vlr_Debito = 15050"), 2);
    QCOMPARE(count(db, "SELECT RM_Vlr_Debito FROM ZAV_Remessas WHERE RM_NSA_Rem = 5"), 1);

    const QDateTime now(QDate(2024, 3, 15), QTime(8, 0, 0));
    // An account that is not in the register is refused and adds no row; the count of 3 further
    // down is the two first rows plus BIA.
    QVERIFY(lot.includeClient(chosenAccount(" 1234566 "), 1, now) == false);  // no such client
    // Only the blanks around the account are cut off; the dots stay, since accounts are stored
    // with them.
    QCOMPARE(chosenAccount(" 0.000.026 "), QStringLiteral("0.000.026"));
    QVERIFY(lot.includeClient(validAccount(2), 1, now));
    QCOMPARE(lot.rowCount(), 3);
    // The text begins with "|" because BIA was added with an empty id, which is copied as empty
    // text. A NULL there would make the whole result NULL. The creation date and time are those
    // passed in as now.
    QCOMPARE(zav::store::queryValue(db, "SELECT RM_Id_Emp || '|' || coalesce(RM_CNPJ_CPF, 'null') || '|' ||"
                                   " RM_Dta_Criacao || '|' || RM_Hra_Criacao || '|' || RM_Cod_Movimento"
                                   " FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1",
                                   {validAccount(2)}).toString(),
             QStringLiteral("|null|2024-03-15|08:00:00|1"));

    QVERIFY(lot.excludeAccount(validAccount(1), &error));
    QCOMPARE(lot.rowCount(), 2);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 5"), 1);  // other lot kept
    QCOMPARE(LotContents::caption(37, "10/03/2024", "14:05:00"),
             QStringLiteral("LOTE = 000037 CRIADO EM: 10/03/2024 ÀS 14:05:00"));
}

// A record carries two CNPJ values: the one in the row, empty here, and the one in the client
// register. Saving stores the value the caller passes, and the second load shows it in the row.
void TestLotRegister::recordEditorStoresTheClientsCnpj() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addClient(db, validAccount(1), "ANA", "98765432100");
    addRow(db, {4, company, validAccount(1), QVariant(), QDate(2024, 3, 10), 0, QVariant()});
    db.exec("UPDATE ZAV_Remessas SET RM_Cod_Retorno = 'ZZ', RM_NSA_Ret = 12");

    std::optional<DebitRecord> r = loadDebitRecord(db, 4, validAccount(1));
    QVERIFY(r);
    QVERIFY(r->clientFound);
    QCOMPARE(r->clientName, QStringLiteral("ANA"));
    QCOMPARE(r->clientCnpj, QStringLiteral("98765432100"));
    QVERIFY(r->cnpj.isEmpty());
    QCOMPARE(r->returnNsa, std::optional<qint32>(12));
    QVERIFY(r->returnDescription.isEmpty());  // a code the table does not know

    QVERIFY(saveDebitRecord(db, r->id, QDate(2024, 4, 1), Money::fromCentavos(15000),
                            r->clientCnpj, nullptr));
    r = loadDebitRecord(db, 4, validAccount(1));
    QCOMPARE(r->cnpj, QStringLiteral("98765432100"));
    QCOMPARE(r->dueDate, QStringLiteral("01/04/2024"));
    QCOMPARE(r->amount, std::optional<Money>(Money::fromCentavos(15000)));

    // The description is looked up from the code when the record is loaded, so changing the code
    // in the row is enough to make it appear.
    db.exec("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '01'");
    QCOMPARE(loadDebitRecord(db, 4, validAccount(1))->returnDescription,
             QStringLiteral("Débito não efetuado - Insuficiência de fundos"));
}

// The lot editor pages through a lot in account order; the index comes with the database, the
// editor does not make it.
void TestLotRegister::firstStartIndexesLotsByAccount() {
    TestEnv env;
    Database& db = env.withDatabase();
    // SQLite gives one result row for each column of the index, in key order, with the name in the
    // third field. An index that does not exist gives no rows, and the comparison then fails.
    zav::store::Statement st = db.prepare("PRAGMA index_info(IX_REMESSAS_LOTE_CONTA)");
    QStringList columns;
    while (st.next()) columns << st.text(2);
    // The order matters: with the lot first, one lot's rows lie together in the index, already
    // sorted by account.
    QCOMPARE(columns, (QStringList{"RM_NSA_Rem", "RM_Cta_Corrente"}));
    QCOMPARE(zav::store::queryValue(db, "SELECT tbl_name FROM sqlite_master WHERE name = "
                                        "'IX_REMESSAS_LOTE_CONTA'").toString(),
             QStringLiteral("ZAV_Remessas"));
}

// No window is opened here, so the guiless main, which needs no display, is enough. The functions
// defined below it are still run, because the slots are declared in the class above.
QTEST_GUILESS_MAIN(TestLotRegister)
#include "tst_lotregister.moc"

// The lot editor's count is kept by the database: after each kind of change, by the program's
// commands or by any other writer of ZAV_Remessas, it must equal a real count of every lot.
void TestLotRegister::lotCountFollowsEveryChange() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    for (int i = 1; i <= 4; ++i) addClient(db, validAccount(i), "CLIENTE", QString::number(i), "NAO", "");
    auto real = [&](qint32 lot) {
        return count(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1"), {lot});
    };
    // Lots that have become empty are compared as well, since a count left above zero would
    // otherwise go unnoticed.
    auto allAgree = [&]() {
        for (qint32 lot : {9, 10, 11, 12})
            if (lotRows(db, lot) != real(lot)) return false;
        return true;
    };

    QCOMPARE(lotRows(db, 9), 0);  // counted before the lot exists
    LotWriter writer(db);
    QCOMPARE(writer.write({9, company, 0}, LotSource::allClients()).written, 4);
    QCOMPARE(lotRows(db, 9), 4);
    QCOMPARE(writer.write({10, company, 0}, LotSource::repeatLot(9, false)).written, 4);
    QCOMPARE(lotRows(db, 10), 4);

    LotContents lot(db, 9, company);
    zav::store::DbError error;
    QVERIFY(lot.excludeAccount(validAccount(1), &error));
    QCOMPARE(lotRows(db, 9), 3);
    // The client comes back with a creation date of its own, in 2030, so this one row forms a
    // separate register line that can be deleted below without the other three.
    QVERIFY(lot.includeClient(validAccount(1), 0, QDateTime(QDate(2030, 1, 2), QTime(9, 0))));
    QCOMPARE(lotRows(db, 9), 4);

    // Deleting one creation date's line removes just those rows from the count.
    for (const RegisterLine& line : registerLines(db, company)) {
        if (line.lot == 9 && line.created == QDate(2030, 1, 2))
            QVERIFY(deleteRegisterLine(db, line, zav::store::companyFolder("4321"), "AB", &error));
    }
    // The rows are counted first, to show that the deletion itself took just one of four, and then
    // the kept count is compared with the same 3.
    QCOMPARE(real(9), 3);
    QCOMPARE(lotRows(db, 9), 3);

    // Writers that know nothing of the counter: a bulk insert (as an import writes), rows moved
    // to another lot or out of any lot, a rolled-back change, a whole lot deleted.
    QVERIFY(db.exec(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente) "
        "SELECT %1, 11, CL_Cta_Corrente FROM ZAV_Clientes").arg(company)));
    QCOMPARE(lotRows(db, 11), 4);
    // Moves every row but one from lot 11 to lot 12, so a single statement must lower one count
    // and raise another: 4 becomes 1 and 3.
    zav::store::Statement move = db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_NSA_Rem = 12 WHERE RM_NSA_Rem = 11 AND RM_Cta_Corrente <> ?1"));
    QVERIFY(move.bindAll(validAccount(2)).exec());
    QCOMPARE(lotRows(db, 11), 1);
    QCOMPARE(lotRows(db, 12), 3);
    // A row that leaves for no lot lowers only its old count, and the next update, from NULL to
    // 12, raises only the new one, from 3 to 4.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_NSA_Rem = NULL WHERE RM_NSA_Rem = 11")));
    QCOMPARE(lotRows(db, 11), 0);
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_NSA_Rem = 12 WHERE RM_NSA_Rem IS NULL")));
    QCOMPARE(lotRows(db, 12), 4);
    // A change to another column must leave the count alone.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Vlr_Debito = 100 WHERE RM_NSA_Rem = 12")));
    QCOMPARE(lotRows(db, 12), 4);
    {
        // Without a commit the transaction is rolled back at the end of the block. The count reads
        // 0 inside and 4 afterwards, so it must be kept in the same transaction as the rows.
        zav::store::Transaction tx(db);
        QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_NSA_Rem = 10")));
        QCOMPARE(lotRows(db, 10), 0);
    }  // not committed
    QCOMPARE(lotRows(db, 10), 4);
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_NSA_Rem = 10")));
    QVERIFY(allAgree());
}

// A database from before the counters gets them from one count of the rows it already holds.
void TestLotRegister::lotCountBuiltFromExistingRows() {
    TestEnv env;
    const QString file = env.withDeliveredDatabase();
    {
        zav::store::DbError error;
        // The file is opened directly, so these rows are written before withDatabase has prepared
        // it. The block closes this connection before the file is opened again.
        Database db = Database::open(file, zav::store::databasePassword(), &error);
        QVERIFY(db.isOpen());
        // Rows 1 to 3 go to lot 7 and rows 4 and 5 to lot 8, which gives the counts 3 and 2
        // expected below.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, "
                                           "RM_Cta_Corrente) VALUES (1, %1, 'C%2')")
                                .arg(i <= 3 ? 7 : 8).arg(i)));
        // A row whose lot number is not a number belongs to no lot.
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_NSA_Rem, RM_Cta_Corrente) VALUES ('X', 'C9')")));
    }
    Database& db = env.withDatabase();
    QCOMPARE(lotRows(db, 7), 3);
    QCOMPARE(lotRows(db, 8), 2);
    // Deleting the row with lot 'X' must succeed although no count belongs to it. Deleting C1 then
    // takes lot 7 from 3 to 2, so counts built from old rows go on following changes.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_NSA_Rem = 'X'")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_Cta_Corrente = 'C1'")));
    QCOMPARE(lotRows(db, 7), 2);
}
