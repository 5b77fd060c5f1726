#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "LotFixture.h"
#include "lots/LotContents.h"
#include "lots/ui/ListaLote.h"
#include "services/State.h"
#include "store/NameOrder.h"
#include "support/TestEnv.h"
#include "widgets/ListModel.h"

using namespace zav;
using namespace zav::test;

namespace {

constexpr qint32 kFull = 4;   // 25 of the 30 clients
constexpr qint32 kSmall = 5;  // 3 of them

// 30 clients whose names repeat, carry accents or are empty; lot 4 holds 25 of them with due
// dates and amounts that repeat or are missing, lot 5 three, and lot 4 also a row whose client
// left the register. The company is the run's current one.
qint16 addLots(RunContext& run) {
    store::Database& db = run.db;
    const qint16 company = addCompany(run, "AB", "4321");
    const QStringList names = {"ZÉLIA", "ANA", "ÁLVARO", "ALVARO", "BRUNO", "ÇAIO", "CAMILA",
                               "ÉRICA", "EDUARDO", "ÚRSULA"};
    store::Transaction tx(db);
    for (int i = 0; i < 30; ++i) {
        const QString name = i == 17 ? QString() : names.at((i * 7) % names.size());
        addClient(db, validAccount(1000 - i), name, QStringLiteral("1"), QStringLiteral("NAO"),
                  QStringLiteral("ID%1").arg(i % 4));
    }
    for (int i = 0; i < 25; ++i) {
        Row row{kFull, company, validAccount(1000 - i)};
        if (i % 3) row.due = QDate(2024, 4, 1 + i % 5);
        if (i % 4) row.amount = 1000 * (i % 6);
        row.movement = qint16(i % 2);
        addRow(db, row);
    }
    addRow(db, {kFull, company, validAccount(5)});  // no such client
    for (int i : {3, 12, 27}) addRow(db, {kSmall, company, validAccount(1000 - i)});
    tx.commit();
    return company;
}

QStringList expectedAccounts(store::Database& db, qint32 lot, qint16 company, const QString& order) {
    QStringList out;
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT RM_Cta_Corrente FROM ZAV_Remessas INNER JOIN ZAV_Clientes ON RM_Cta_Corrente = "
        "CL_Cta_Corrente WHERE RM_NSA_Rem = ?1 AND RM_Cod_Emp = ?2 ORDER BY %1, RM_Id").arg(order));
    st.bind(1, lot).bind(2, company);
    while (st.next()) out << st.text(0);
    return out;
}

QStringList held(const ui::ListModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.key(r).toString();
    return out;
}

}  // namespace

class TestLotOrder : public QObject {
    Q_OBJECT
private slots:
    void everyOrderPagesBothWays_data();
    void everyOrderPagesBothWays();
    void clientsLeadWhereCheaper_data();
    void clientsLeadWhereCheaper();
    void editorSearchesByName_data();
    void editorSearchesByName();
};

void TestLotOrder::everyOrderPagesBothWays_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("order");  // the ORDER BY the rows must follow, before RM_Id
    QTest::addColumn<bool>("clientsLead");
    QTest::addColumn<int>("lot");
    QTest::newRow("account") << "RM_Cta_Corrente" << "RM_Cta_Corrente" << false << kFull;
    QTest::newRow("name, lot first") << "CL_Nome" << "CL_Nome_Ordem" << false << kFull;
    QTest::newRow("name, clients first") << "CL_Nome" << "CL_Nome_Ordem" << true << kFull;
    QTest::newRow("name, clients first, small lot") << "CL_Nome" << "CL_Nome_Ordem" << true << kSmall;
    QTest::newRow("id") << "RM_Id_Emp" << "RM_Id_Emp" << false << kFull;
    QTest::newRow("due date with nulls") << "RM_Dta_Vencimento" << "RM_Dta_Vencimento" << false << kFull;
    QTest::newRow("amount with nulls") << "RM_Vlr_Debito" << "RM_Vlr_Debito" << false << kFull;
    QTest::newRow("type") << "RM_Cod_Movimento" << "RM_Cod_Movimento" << false << kFull;
}

// Page by page forward, then back from the end with a short window: exactly the rows of the
// order, none skipped inside runs of equal or null values, whichever table leads the join.
void TestLotOrder::everyOrderPagesBothWays() {
    QFETCH(QString, sort);
    QFETCH(QString, order);
    QFETCH(bool, clientsLead);
    QFETCH(int, lot);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addLots(env.context());
    const QStringList all = expectedAccounts(db, lot, company, order);
    QVERIFY(all.size() > 2);

    ui::ListModel m(db);
    m.setPageSize(8);
    m.setMaxRows(1000);
    QVERIFY(m.setQuery(ui::ListaLote::lotQuery(lot, company, clientsLead), sort));
    while (m.canFetchMore()) m.fetchMore();
    QCOMPARE(held(m), all);

    ui::ListModel back(db);
    back.setPageSize(8);
    back.setMaxRows(16);
    QVERIFY(back.setQuery(ui::ListaLote::lotQuery(lot, company, clientsLead), sort));
    QVERIFY(back.toEnd());
    QStringList walked = held(back);
    while (!back.atStart()) {
        const int added = back.fetchBefore();
        walked = held(back).mid(0, added) + walked;
    }
    QCOMPARE(walked, all);

    // The account search finds a row far from the first page in this order too.
    const int row = m.locate(QStringLiteral("RM_Cta_Corrente"), all.at(all.size() - 2));
    QVERIFY(row >= 0);
    QCOMPARE(m.key(row).toString(), all.at(all.size() - 2));
}

void TestLotOrder::clientsLeadWhereCheaper_data() {
    QTest::addColumn<qint64>("lotRows");
    QTest::addColumn<qint64>("clients");
    QTest::addColumn<bool>("clientsLead");
    QTest::newRow("whole register") << qint64(1000000) << qint64(1000000) << true;
    QTest::newRow("one in a hundred") << qint64(10000) << qint64(1000000) << true;
    QTest::newRow("just below the crossing") << qint64(4082) << qint64(1000000) << false;
    QTest::newRow("at the crossing") << qint64(4083) << qint64(1000000) << true;
    QTest::newRow("one in a thousand") << qint64(1000) << qint64(1000000) << false;
    QTest::newRow("small register, whole") << qint64(100) << qint64(100) << true;
    QTest::newRow("empty lot") << qint64(0) << qint64(0) << false;
}

// With pages of 200 rows.
void TestLotOrder::clientsLeadWhereCheaper() {
    QFETCH(qint64, lotRows);
    QFETCH(qint64, clients);
    QFETCH(bool, clientsLead);
    QCOMPARE(lots::LotContents::clientsLeadNameOrder(lotRows, clients, 200), clientsLead);
}

void TestLotOrder::editorSearchesByName_data() {
    QTest::addColumn<int>("lot");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");  // the name of the row found; empty: not found
    QTest::newRow("full lot, prefix") << kFull << "" << "AL" << "ALVARO";
    QTest::newRow("full lot, accented typed") << kFull << "" << QString::fromUtf8("érica") << QString::fromUtf8("ÉRICA");
    QTest::newRow("full lot, cedilla not typed") << kFull << "CL_Nome" << "cai" << QString::fromUtf8("ÇAIO");
    QTest::newRow("full lot, by name order") << kFull << "CL_Nome" << "U" << QString::fromUtf8("ÚRSULA");
    QTest::newRow("full lot, none") << kFull << "" << "XAVIER" << "";
    QTest::newRow("small lot, found") << kSmall << "" << "u" << QString::fromUtf8("ÚRSULA");
    QTest::newRow("small lot, in the register only") << kSmall << "" << "Z" << "";
}

// F3 in the lot editor: the lot's first row, in name order, whose client's name begins with the
// text; the large lot is read from the clients' name index, the small one from its own rows.
void TestLotOrder::editorSearchesByName() {
    QFETCH(int, lot);
    QFETCH(QString, sort);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addLots(env.context());
    const QStringList byName = expectedAccounts(db, lot, company, QStringLiteral("CL_Nome_Ordem"));
    state().sortColumn = sort;
    ui::ListaLote editor(lot, env.windowParent());
    editor.model()->setPageSize(8);  // the full lot then holds enough of the register to lead
    editor.show();
    QTRY_VERIFY(!editor.countLabel()->text().isEmpty());
    QCOMPARE(editor.findChild<QPushButton*>("Bt7")->text(), QStringLiteral("&Nome\r\n< F3 >"));
    const QString before = editor.currentValue(QStringLiteral("RM_Cta_Corrente")).toString();
    env.dialogs().answerInput(answer);
    QTest::keyClick(editor.grid(), Qt::Key_F3);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().request.prompt, QString::fromUtf8("Informe o início do nome do cliente"));
    if (expected.isEmpty()) {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().message.text, QString::fromUtf8("Cliente não cadastrado..."));
        QCOMPARE(editor.currentValue(QStringLiteral("RM_Cta_Corrente")).toString(), before);
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(editor.model()->value(editor.currentRow(), ui::ListaLote::Name).toString(), expected);
    // The first so named in name order, not merely one of them.
    const QString account = editor.currentValue(QStringLiteral("RM_Cta_Corrente")).toString();
    for (const QString& earlier : byName.mid(0, byName.indexOf(account))) {
        const QString name = store::queryValue(db, QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes WHERE "
                                                                  "CL_Cta_Corrente = ?1"),
                                               {earlier})
                                 .toString();
        QVERIFY2(name != expected, qPrintable(earlier));
    }
}

QTEST_MAIN(TestLotOrder)
#include "tst_lotorder.moc"
