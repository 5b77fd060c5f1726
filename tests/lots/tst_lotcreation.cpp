/*
 * Checks how a lot number is proposed and read, and how the rows of a new lot are written from
 * clients or from an earlier lot. A database test sets up its own environment, then a company,
 * whose code the debit rows carry, and then the source rows. A lot source says where rows come
 * from and which refusal belongs to it; the writer turns it into rows under the requested number
 * and returns a status and counts. Reading the table back shows whether those counts match what
 * was stored.
 */
#include <QtTest>

#include "LotFixture.h"
#include "lots/LotCreation.h"
#include "support/TestEnv.h"

using namespace zav::lots;
using namespace zav::test;
using zav::store::Database;

Q_DECLARE_METATYPE(std::optional<qint32>)

namespace {

// Keeps the progress calls in order as (written, total) pairs, so a test can check the steps after
// the write has ended.
struct Recorder : LotProgress {
    QList<QPair<qint64, qint64>> calls;
    void rowsWritten(qint64 written, qint64 total) override { calls.append({written, total}); }
};

// The columns that may be NULL are kept as QVariant, so that NULL can be told from an empty text
// or a zero. The creation date and time stay as text, to be compared in their stored form.
struct LotRow {
    QString account, idEmp;
    QVariant cnpj, amount, due;
    qint16 company = 0, movement = 0;
    QString created, time;
};

// Rows come back by rising RM_Id, the order in which they were added, and the tests rely on this
// when they index the list.
QList<LotRow> rowsOf(Database& db, qint32 lot) {
    QList<LotRow> rows;
    zav::store::Statement st = db.prepare(QStringLiteral(
        "SELECT RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF, RM_Vlr_Debito, RM_Dta_Vencimento,"
        " RM_Cod_Emp, RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao FROM ZAV_Remessas"
        " WHERE RM_NSA_Rem = ?1 ORDER BY RM_Id"));
    st.bind(1, lot);
    // Result columns count from 0, unlike the bound parameter, which counts from 1. The append
    // fills LotRow by position, so the select list, this line and the struct must change together.
    while (st.next())
        rows.append({st.text(0), st.text(1), st.value(2), st.value(3), st.value(4),
                     qint16(st.integer(5)), qint16(st.integer(6)), st.text(7), st.text(8)});
    return rows;
}

}  // namespace

class TestLotCreation : public QObject {
    Q_OBJECT
private slots:
    void proposal();
    void lotNumberText_data();
    void lotNumberText();
    void existingNumberOfAnyCompany();
    void allClients();
    void selectedClientsOnly();
    void noSourceRowWritesNothing_data();
    void noSourceRowWritesNothing();
    void repeatLot_data();
    void repeatLot();
    void refusedRowIsSkipped();
    void clientsInAccountOrder();
    void progressAndOneCreationMoment_data();
    void progressAndOneCreationMoment();
    void progressToldWhileTheStatementRuns();
};

void TestLotCreation::proposal() {
    TestEnv env;
    Database& db = env.withDatabase();
    zav::store::DbError error;
    // With no debit rows at all, numbering starts at 1.
    QCOMPARE(proposeLotNumber(db, &error), std::optional<qint64>(1));
    const qint16 a = addCompany(db, "AB", "4321", "A");
    const qint16 b = addCompany(db, "CD", "1234", "B");
    addRow(db, {7, a, validAccount(1)});
    addRow(db, {12, b, validAccount(2)});
    // The smallest number is added last, so a proposal built on the newest row would give 4
    // instead of 13.
    addRow(db, {3, b, validAccount(3)});
    // The highest number of any company.
    QCOMPARE(proposeLotNumber(db, &error), std::optional<qint64>(13));
    QVERIFY(!error.isError());
}

// Blank text counts as lot 1 rather than as an error. An expected empty optional means refused,
// and that covers zero and negative numbers too.
void TestLotCreation::lotNumberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("lot");
    QTest::newRow("empty") << "" << std::optional<qint32>(1);
    QTest::newRow("blanks") << "   " << std::optional<qint32>(1);
    QTest::newRow("number") << "37" << std::optional<qint32>(37);
    // Decimals are accepted and rounded to a whole lot number, here from 12,6 up to 13.
    QTest::newRow("decimal comma rounds") << "12,6" << std::optional<qint32>(13);
    QTest::newRow("letters") << "12a" << std::optional<qint32>();
    QTest::newRow("zero") << "0" << std::optional<qint32>();
    QTest::newRow("negative") << "-4" << std::optional<qint32>();
    // A number above 2147483647 must be refused, not cut down to 32 bits, which would name some
    // other lot.
    QTest::newRow("beyond 32 bits") << "99999999999" << std::optional<qint32>();
}

void TestLotCreation::lotNumberText() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, lot);
    QCOMPARE(readLotNumber(text), lot);
}

// Lot numbers are shared by all companies: 12 is taken although its only row belongs to the first
// company, and `lotExists` is given no company to narrow the search.
void TestLotCreation::existingNumberOfAnyCompany() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 other = addCompany(db, "AB", "4321", "A");
    addCompany(db, "CD", "1234", "B");
    addRow(db, {12, other, validAccount(1)});
    QVERIFY(lotExists(db, 12));
    QVERIFY(!lotExists(db, 11));  // a gap below the proposal is free
}

void TestLotCreation::allClients() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    // The three clients start with different flags, NAO, SIM and empty, to show that none of them
    // keeps a client out of this source.
    addClient(db, validAccount(1), "ANA", "123", "NAO");
    addClient(db, validAccount(2), "BIA", QVariant(), "SIM", "");
    addClient(db, validAccount(3), "CAIO", "", "");

    LotWriter writer(db);
    // A fixed clock makes the stored date and time predictable for the checks below.
    writer.setClock([] { return QDateTime(QDate(2024, 3, 13), QTime(10, 0, 0)); });
    const LotOutcome out = writer.write({40, company, 1}, LotSource::allClients());
    QCOMPARE(out.status, LotOutcome::Status::Written);
    QCOMPARE(out.written, 3);
    // Writing from all clients also marks them as selected, whatever flag they had before.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Selecionado = 'SIM'"), 3);

    const QList<LotRow> rows = rowsOf(db, 40);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].account, validAccount(1));
    QCOMPARE(rows[0].cnpj.toString(), QStringLiteral("123"));
    QVERIFY(rows[1].cnpj.isNull());          // an empty CPF/CNPJ stays empty
    QCOMPARE(rows[1].idEmp, QString(""));    // no identification: the empty text
    for (const LotRow& r : rows) {
        QCOMPARE(r.company, company);
        QCOMPARE(r.movement, qint16(1));
        // Clients carry no debit values, so amount and due date are NULL in the new rows, not zero
        // or today.
        QVERIFY(r.amount.isNull());
        QVERIFY(r.due.isNull());
        QCOMPARE(r.created, QStringLiteral("2024-03-13"));
        QCOMPARE(r.time, QStringLiteral("10:00:00"));
    }
}

void TestLotCreation::selectedClientsOnly() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addClient(db, validAccount(1), "ANA", "1", "SIM");
    addClient(db, validAccount(2), "BIA", "2", "NAO");
    addClient(db, validAccount(3), "CAIO", "3", "SIM");
    LotWriter writer(db);
    // Only clients marked SIM are taken, so the middle account is left out and the rows of the
    // others keep their order.
    QCOMPARE(writer.write({2, company, 0}, LotSource::selectedClients()).written, 2);
    const QList<LotRow> rows = rowsOf(db, 2);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].account, validAccount(1));
    QCOMPARE(rows[1].account, validAccount(3));
    // The flags are left as they were.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Selecionado = 'NAO'"), 1);
}

// There are two ways to find no source row, each with its own message. The message belongs to the
// source and can be read before anything is written.
void TestLotCreation::noSourceRowWritesNothing_data() {
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no client selected") << false
        << QStringLiteral("Não há clientes selecionados parageração de lote...");
    QTest::newRow("earlier lot without rows") << true
        << QStringLiteral("Não há parâmentros válidos paraexecução da rotina...");
}

void TestLotCreation::noSourceRowWritesNothing() {
    QFETCH(bool, repeat);
    QFETCH(QString, refusal);
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addClient(db, validAccount(1), "ANA", "1", "NAO");
    // No debit row has lot 99, so repeating it finds nothing; the one client is marked NAO, so the
    // other source is empty as well.
    const LotSource source = repeat ? LotSource::repeatLot(99, true) : LotSource::selectedClients();
    QCOMPARE(source.refusal, refusal);
    LotWriter writer(db);
    const LotOutcome out = writer.write({5, company, 0}, source);
    QCOMPARE(out.status, LotOutcome::Status::NoSource);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 0);
}

void TestLotCreation::repeatLot_data() {
    QTest::addColumn<bool>("sameValues");
    QTest::newRow("without the values") << false;
    QTest::newRow("with the same values") << true;
}

// Copies lot 8 into lot 20. Account and CPF/CNPJ come from the earlier row and the movement from
// the request, while the amount is copied only on demand.
void TestLotCreation::repeatLot() {
    QFETCH(bool, sameValues);
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    addRow(db, {8, company, validAccount(1), 15000, QDate(2024, 3, 1), 0, "111", QDate(2024, 3, 20)});
    // This row has a NULL CPF/CNPJ and the third row of the lot an empty one; both become "0" in
    // the copy. Rows made from clients differ: there a NULL stays NULL.
    addRow(db, {8, company, validAccount(2), 2550, QDate(2024, 3, 1), 0, QVariant()});
    addRow(db, {9, company, validAccount(9), 100});  // another lot, not copied
    addRow(db, {8, company, validAccount(3), QVariant(), QDate(2024, 3, 1), 0, ""});
    addRow(db, {8, company, validAccount(4), 7, QDate(2024, 3, 2)});

    LotWriter writer(db);
    const LotSource source = LotSource::repeatLot(8, sameValues);
    QVERIFY(source.asksToCopyAmounts);
    QVERIFY(!source.showsProgress);
    const LotOutcome out = writer.write({20, company, 1}, source);
    QCOMPARE(out.written, 4);
    const QList<LotRow> rows = rowsOf(db, 20);
    const QList<LotRow> earlier = rowsOf(db, 8);
    QCOMPARE(rows.size(), 4);
    // Both lists are in RM_Id order, so comparing by index also proves that the copy keeps the
    // order of the earlier lot.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(rows[i].account, earlier[i].account);
        QVERIFY(rows[i].due.isNull());  // the due date is never copied
        QCOMPARE(rows[i].movement, qint16(1));
        // The third row has no amount, so with the values copied it must stay NULL rather than
        // turn into 0.
        if (sameValues) QCOMPARE(rows[i].amount, earlier[i].amount);
        else QVERIFY(rows[i].amount.isNull());
    }
    QCOMPARE(rows[0].cnpj.toString(), QStringLiteral("111"));
    QCOMPARE(rows[1].cnpj.toString(), QStringLiteral("0"));  // none: the text "0"
    QCOMPARE(rows[2].cnpj.toString(), QStringLiteral("0"));
}

// One row the table rejects must not undo the lot: the second "DUP" is dropped, the client after
// it is still written, and the status remains Written. The loss shows only in the counts, 3 source
// rows against 2 written.
void TestLotCreation::refusedRowIsSkipped() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    // The table refuses a second row with the identification "DUP".
    QVERIFY(db.exec("CREATE UNIQUE INDEX T_DUP ON ZAV_Remessas (RM_Id_Emp) WHERE RM_Id_Emp = 'DUP'"));
    addClient(db, validAccount(1), "ANA", "1", "SIM", "DUP");
    addClient(db, validAccount(2), "BIA", "2", "SIM", "DUP");
    addClient(db, validAccount(3), "CAIO", "3", "SIM", "OK");
    LotWriter writer(db);
    const LotOutcome out = writer.write({1, company, 0}, LotSource::selectedClients());
    QCOMPARE(out.status, LotOutcome::Status::Written);
    QCOMPARE(out.sourceRows, 3);
    QCOMPARE(out.written, 2);
    const QList<LotRow> rows = rowsOf(db, 1);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].account, validAccount(3));
}

void TestLotCreation::clientsInAccountOrder() {
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    // Registered in no particular order of account.
    for (int i : {7, 2, 9, 1, 5}) addClient(db, validAccount(i), QString("C%1").arg(i), "1", "NAO");
    LotWriter writer(db);
    QCOMPARE(writer.write({4, company, 0}, LotSource::allClients()).written, 5);
    // Row numbers rise with the account, so the remittance and the returns walk the table in order.
    const QList<LotRow> rows = rowsOf(db, 4);
    QStringList accounts;
    for (const LotRow& r : rows) accounts << r.account;
    // The accounts all have the same length and punctuation, so sorting them as text is the same
    // as sorting by number.
    QStringList sorted = accounts;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(accounts, sorted);
}

// With blocks of 2 and 5 rows, an earlier lot reports 2, 4 and 5, the last block being short. For
// selected clients a lot this small gives a single report at the end.
void TestLotCreation::progressAndOneCreationMoment_data() {
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QList<qint64>>("told");
    QTest::newRow("selected clients, one statement") << false << QList<qint64>{5};
    QTest::newRow("earlier lot, in blocks") << true << QList<qint64>{2, 4, 5};
}

void TestLotCreation::progressAndOneCreationMoment() {
    QFETCH(bool, repeat);
    QFETCH(QList<qint64>, told);
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    // Clients and lot 8 get the same five accounts, so both sources supply five rows and share the
    // checks below.
    for (int i = 1; i <= 5; ++i) {
        addClient(db, validAccount(i), QString("C%1").arg(i), "1", "SIM");
        addRow(db, {8, company, validAccount(i)});
    }
    // The two moments lie on either side of midnight. If the writer read the clock again for a
    // later block, its rows would carry 11 March and the checks at the end would fail.
    QList<QDateTime> clock{QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)),
                           QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1))};
    LotWriter writer(db);
    writer.setBlockRows(2);
    writer.setClock([&] { return clock.isEmpty() ? QDateTime() : clock.takeFirst(); });
    Recorder progress;
    const LotSource source = repeat ? LotSource::repeatLot(8, false) : LotSource::selectedClients();
    QCOMPARE(writer.write({3, company, 0}, source, &progress).written, 5);
    QList<qint64> written;
    for (const auto& call : progress.calls) {
        // The total is already known at the first report and does not change while rows are
        // written.
        QCOMPARE(call.second, 5);
        written << call.first;
    }
    QCOMPARE(written, told);
    // The rows written when a lot is created share its date and time, even across midnight.
    for (const LotRow& r : rowsOf(db, 3)) {
        QCOMPARE(r.created, QStringLiteral("2024-03-10"));
        QCOMPARE(r.time, QStringLiteral("23:59:59"));
    }
    QCOMPARE(progressText(1, 10), QStringLiteral("Gerando... Reg: 1 de 10"));
}

void TestLotCreation::progressToldWhileTheStatementRuns() {
    if (qEnvironmentVariable("ZAV_TEST_ENGINE") == u"servidor")
        QSKIP("progress within one statement comes from the file's engine");
    TestEnv env;
    Database& db = env.withDatabase();
    const qint16 company = addCompany(db, "AB", "4321");
    constexpr int kClients = 5000;
    {
        // A single transaction spares a commit per client, which would make 5000 inserts slow. The
        // scope ends it before the writer starts its own work.
        zav::store::Transaction tx(db);
        for (int i = 1; i <= kClients; ++i) addClient(db, validAccount(i), "C", "1", "SIM");
        QVERIFY(tx.commit());
    }
    LotWriter writer(db);
    writer.setBlockRows(500);
    Recorder progress;
    QCOMPARE(writer.write({1, company, 0}, LotSource::selectedClients(), &progress).written, kClients);
    // Told along the way, rising, in steps of at least a block, and once at the end.
    QVERIFY2(progress.calls.size() >= 2, qPrintable(QString::number(progress.calls.size())));
    // Each report must lie at least one block of 500 above the previous one. The last is exempt,
    // since it tells the final count however few rows came after the report before it.
    for (int i = 1; i < progress.calls.size(); ++i)
        QVERIFY(progress.calls[i].first >= progress.calls[i - 1].first + 500 ||
                i == progress.calls.size() - 1);
    // The closing report must show all rows written out of all, so a progress display ends
    // complete.
    QCOMPARE(progress.calls.last(), (QPair<qint64, qint64>(kClients, kClients)));
}

QTEST_GUILESS_MAIN(TestLotCreation)
#include "tst_lotcreation.moc"
