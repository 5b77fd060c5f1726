/*
 * Checks how debits refused by a bank return are written again in a new lot, both by calling
 * lots::presentAgain and by running the zav command. fill() seeds lot 5 with seven answered debits
 * of two companies and keeps the ids the tests look up. The tests compare the status and count of
 * the outcome with the rows then found in ZAV_Remessas. Inside presentedOnce and batchRun the
 * later calls depend on what the first one wrote.
 */
#include <QtTest>

#include "LotFixture.h"
#include "lots/DebitRules.h"
#include "lots/Representation.h"
#include "store/BankChoice.h"
#include "support/CommandLineRun.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::test;

namespace {

store::FolderBank bankOf(const QString& code) {
    store::FolderBank bank;
    bank.code = code;
    return bank;
}

// Lot 5 of company AB answered by return 12, one debit per code: 01 (no funds in the interbank
// list), 02, 00, 05 (no funds in Caixa's), 13 (invalid posting date), and a cancellation answered
// 01; another company's debit answered 01 by its own return 12.
struct Fixture {
    qint16 company = 0, other = 0;
    QHash<QString, qint64> idOf;  // by return code
};

Fixture fill(store::Database& db) {
    Fixture f;
    // AB has to be added before ZZ: batchRun deletes the other company's debits by the number 2,
    // which the second company of a new database gets.
    f.company = addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    f.other = addCompany(db, QStringLiteral("ZZ"), QStringLiteral("9999"));
    struct Debit {
        const char* code;
        qint16 movement;
        bool other;
    };
    const Debit debits[] = {{"01", 0, false}, {"02", 0, false}, {"00", 0, false}, {"05", 0, false},
                            {"13", 0, false}, {"01", 1, false}, {"01", 0, true}};
    int n = 0;
    for (const Debit& d : debits) {
        const QString account = validAccount(++n);
        addClient(db, account, QStringLiteral("CLIENTE %1").arg(n));
        addRow(db, {5, d.other ? f.other : f.company, account, 1000 * n, QDate(2024, 3, 1), d.movement,
                    QStringLiteral("111"), QDate(2024, 3, 20)});
        const qint64 id = db.lastInsertId();
        // The agency is filled in because the copy is later compared column by column, and in SQL
        // a null equals nothing, not even another null.
        db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_NSA_Ret = 12, RM_Agencia = '0454' "
                                  "WHERE RM_Id = ?2"))
            .bindAll(QString::fromLatin1(d.code), id)
            .exec();
        // Code 01 occurs three times; without this condition the cancellation's id, then the other
        // company's, would replace the id of the normal debit under that key.
        if (!d.other && d.movement == 0) f.idOf.insert(QString::fromLatin1(d.code), id);
    }
    return f;
}

}  // namespace

class TestPresentAgain : public QObject {
    Q_OBJECT
private slots:
    void refusedDebitsOfTheBanksTable_data();
    void refusedDebitsOfTheBanksTable();
    void presentedOnce();
    void whichReturn();
    void batchRun();
};

void TestPresentAgain::refusedDebitsOfTheBanksTable_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("codes");  // of the debits presented again, in account order
    // Of AB's codes this bank's table takes 01 and 13 and leaves 02, 00 and 05; 01 comes back
    // once, as the cancellation answered 01 is passed over.
    QTest::newRow("interbank: no funds and a date") << "001" << QStringList{"01", "13"};
    QTest::newRow("caixa: its own no funds") << "104" << QStringList{"05"};
}

// The new lot holds the debits the bank's table lets be presented again, each as it was (client,
// agency, company id, CPF/CNPJ, company, amount), due on the date given, a normal debit naming
// the debit it repeats, with no answer yet.
void TestPresentAgain::refusedDebitsOfTheBanksTable() {
    QFETCH(QString, bank);
    QFETCH(QStringList, codes);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const Fixture f = fill(db);
    // The due date and the moment of the call are both fixed, so the result does not depend on the
    // day the test runs.
    const QDate due(2031, 5, 14);
    const lots::PresentAgainOutcome outcome =
        lots::presentAgain(db, bankOf(bank), 12, {20, f.company, due}, QDateTime(QDate(2031, 5, 2), QTime(10, 0)));
    QCOMPARE(outcome.status, lots::PresentAgainOutcome::Status::Written);
    QCOMPARE(outcome.written, codes.size());
    // The join drops a new row that names no origin, which is why the rows of lot 20 are counted
    // once more below without it.
    store::Statement rows = db.prepare(QStringLiteral(
        "SELECT n.RM_Id_Origem, n.RM_Cod_Emp = o.RM_Cod_Emp AND n.RM_Cta_Corrente = o.RM_Cta_Corrente AND"
        " n.RM_Agencia = o.RM_Agencia AND n.RM_Id_Emp = o.RM_Id_Emp AND n.RM_CNPJ_CPF = o.RM_CNPJ_CPF AND"
        " n.RM_Vlr_Debito = o.RM_Vlr_Debito, n.RM_Dta_Vencimento, n.RM_Cod_Movimento, n.RM_Cod_Retorno IS NULL,"
        " n.RM_NSA_Ret IS NULL FROM ZAV_Remessas n JOIN ZAV_Remessas o ON o.RM_Id = n.RM_Id_Origem"
        " WHERE n.RM_NSA_Rem = 20 ORDER BY n.RM_Cta_Corrente"));
    QStringList presented;
    while (rows.next()) {
        // The lookup runs from id to code; an id not kept by fill(), such as the cancellation's,
        // gives an empty code and fails the comparison of the lists.
        presented << f.idOf.key(rows.integer(0));
        QVERIFY(rows.integer(1));
        QCOMPARE(rows.text(2), QStringLiteral("2031-05-14"));
        QCOMPARE(rows.integer(3), 0);
        QVERIFY(rows.integer(4) && rows.integer(5));
    }
    QCOMPARE(presented, codes);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 20")), codes.size());
}

// A debit presented again is not presented again from the same return, whether its new debit is
// waiting or was paid since.
void TestPresentAgain::presentedOnce() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const Fixture f = fill(db);
    const QDateTime now(QDate(2031, 5, 2), QTime(10, 0));
    QCOMPARE(lots::presentAgain(db, bankOf("001"), 12, {20, f.company, QDate(2031, 5, 14)}, now).written, 2);
    // Lot 21 is asked for, so the refusal cannot come from lot 20 being taken.
    const lots::PresentAgainOutcome again = lots::presentAgain(db, bankOf("001"), 12, {21, f.company, QDate(2031, 5, 14)}, now);
    QCOMPARE(again.status, lots::PresentAgainOutcome::Status::NoSource);
    // The two new debits are now paid by return 13, while their originals still carry 01 and 13
    // from return 12 and would be found again by code alone.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 13 WHERE RM_NSA_Rem = 20")));
    QCOMPARE(lots::presentAgain(db, bankOf("001"), 12, {21, f.company, QDate(2031, 5, 14)}, now).status,
             lots::PresentAgainOutcome::Status::NoSource);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 21")), 0);
    QCOMPARE(lots::presentAgainRefusal(again, 12),
             QStringLiteral("Não há débitos do retorno 12 recusados por motivo que permita reapresentá-los (ou já foram reapresentados)."));
}

void TestPresentAgain::whichReturn() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const Fixture f = fill(db);
    const QDateTime now(QDate(2031, 5, 2), QTime(10, 0));
    const QDate due(2031, 5, 14);
    QCOMPARE(lots::presentAgain(db, bankOf("001"), 99, {20, f.company, due}, now).status,
             lots::PresentAgainOutcome::Status::NoReturn);
    // Company 0 names none, and both AB and ZZ have debits answered by a return 12.
    QCOMPARE(lots::presentAgain(db, bankOf("001"), 12, {20, 0, due}, now).status,
             lots::PresentAgainOutcome::Status::SeveralCompanies);
    const lots::PresentAgainOutcome other = lots::presentAgain(db, bankOf("001"), 12, {20, f.other, due}, now);
    QCOMPARE(other.status, lots::PresentAgainOutcome::Status::Written);
    QCOMPARE(other.written, 1);
}

// zav lote --reapresentar: the next lot, or --lote's; the return's only company, or --convenio's.
void TestPresentAgain::batchRun() {
    TestEnv env;
    {
        store::Database& db = env.withDatabase();
        fill(db);
        // With ZZ's debits gone, return 12 belongs to one company and the command needs no
        // --convenio; the bank is stored because no option names it.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Remessas WHERE RM_Cod_Emp = 2")));
        QVERIFY(store::storeBankCode(db, QStringLiteral("001")));
    }
    const QString due = lots::showDate(QDate::currentDate().addDays(7));
    CommandRun run = runInFolder(env.folder(), {"lote", "--reapresentar", "12", "--vencimento", due});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Lote 6 criado: 2 débito(s) do retorno 12 reapresentado(s), vencimento ") + due +
                          QStringLiteral(".\n"));
    run = runInFolder(env.folder(), {"lote", "--reapresentar", "12", "--vencimento", due});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("já foram reapresentados")));
    // Exit code 2 is for arguments that make no valid command, here a 31 February and, in the last
    // run, a due date without --reapresentar; a well-formed request that is refused gives 1.
    QCOMPARE(runInFolder(env.folder(), {"lote", "--reapresentar", "12", "--vencimento", "31/02/2031"}).code, 2);
    QCOMPARE(runInFolder(env.folder(), {"lote", "--reapresentar", "12", "--vencimento", "01/01/2020"}).code, 1);
    QCOMPARE(runInFolder(env.folder(), {"lote", "--reapresentar", "12", "--vencimento", due, "--lote", "5"}).code, 1);
    QCOMPARE(runInFolder(env.folder(), {"lote", "--vencimento", due}).code, 2);
}

QTEST_GUILESS_MAIN(TestPresentAgain)
#include "tst_presentagain.moc"
