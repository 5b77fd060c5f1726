/*
 * Checks the debit summary at three stages: the figures computed from the database, the report
 * drawn from them and the table written as CSV. Every test builds its own TestEnv and database and
 * loads the same small set of debits through fill(), so the expected numbers go back to that one
 * table and a changed row there can upset several tests at once. Amounts are whole hundredths:
 * 5000 is the 50,00 seen in the report and the CSV. The report is painted on a RecordingCanvas,
 * whose recorded rectangles and texts are then compared.
 */
#include <QtTest>

#include <QBuffer>

#include "bankfiles/BankProfile.h"
#include "lots/LotFixture.h"
#include "reports/Canvas.h"
#include "reports/DebitSummary.h"
#include "reports/SummaryReport.h"
#include "store/BankChoice.h"
#include "store/TableWriters.h"
#include "support/TestEnv.h"

using namespace zav;
using reports::RecordingCanvas;

namespace {

// Lot 10 due in March 2024: 00 10,00 and 20,00, 31 4,00 (debited: 34,00), 01 5,00 and 02 7,00
// (refused: 12,00), no code 3,00 and the empty code 1,00 (not answered: 4,00): 7 sent, 50,00.
// One more row of lot 10 due in April (00 2,50) and lot 11 in April (01 1,50). Left out: a
// cancellation, a row without a due date.
void fill(store::Database& db) {
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    struct Debit {
        qint32 lot;
        qlonglong amount;
        const char* due;
        QVariant code;
        qint16 movement = 0;
    };
    // The rows to be left out carry amounts far above the rest, so one that slips in is plain to
    // see: with the 77777 of lot 10, March would show 82777 sent instead of 5000.
    const Debit debits[] = {
        {10, 1000, "2024-03-05", QStringLiteral("00")}, {10, 2000, "2024-03-10", QStringLiteral("00")},
        {10, 400, "2024-03-10", QStringLiteral("31")},  {10, 500, "2024-03-10", QStringLiteral("01")},
        {10, 700, "2024-03-31", QStringLiteral("02")},  {10, 300, "2024-03-10", QVariant()},
        {10, 100, "2024-03-10", QStringLiteral("")},    {10, 250, "2024-04-01", QStringLiteral("00")},
        {11, 150, "2024-04-20", QStringLiteral("01")},  {12, 99999, "2024-03-10", QStringLiteral("00"), 1},
        {10, 77777, nullptr, QVariant()},
    };
    int n = 0;
    // Each debit gets an account and a client of its own, numbered from 1. The UPDATE below finds
    // its row by account alone, so two debits sharing an account would both end up with the later
    // code.
    for (const Debit& d : debits) {
        const QString account = test::validAccount(++n);
        test::addClient(db, account, QStringLiteral("CLIENTE %1").arg(n));
        // The other date is 1 March 2024 for each row, so the April rows reach 2024-04 by their
        // due date alone. A nullptr due becomes a null QVariant.
        test::addRow(db, {d.lot, company, account, d.amount, QDate(2024, 3, 1), d.movement, QStringLiteral("1"),
                          d.due ? QVariant(QDate::fromString(QString::fromLatin1(d.due), Qt::ISODate)) : QVariant()});
        db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Cta_Corrente = ?2"))
            .bindAll(d.code, account)
            .exec();
    }
}

}  // namespace

// QtTest runs the private slots as tests; a slot whose name ends in _data only supplies the rows
// for the slot it is named after.
class TestDebitSummary : public QObject {
    Q_OBJECT
private slots:
    void figuresOfASmallCase();
    void caixaFolderByItsOwnCodes();
    void monthsInRange_data();
    void monthsInRange();
    void chartBarsAtTheirShares();
    void tableLines();
};

void TestDebitSummary::figuresOfASmallCase() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    fill(db);
    const reports::DebitSummary s = reports::summarizeDebits(db);
    QVERIFY(!s.error.isError());
    // QCOMPARE leaves the test function when it fails, so the size checks here and below keep the
    // at() calls after them within range.
    QCOMPARE(int(s.months.size()), 2);
    const reports::MonthSummary& march = s.months.at(0);
    QCOMPARE(march.month, QStringLiteral("2024-03"));
    QCOMPARE(int(march.lots.size()), 1);
    const reports::LotSummary& lot = march.lots.at(0);
    QCOMPARE(lot.lot, 10);
    QCOMPARE(lot.company, QStringLiteral("AB"));
    // The three outcomes must add up to what was sent: 3 + 2 + 2 = 7 debits, and 3400 + 1200 + 400
    // = 5000.
    QCOMPARE(lot.sent.count, 7);
    QCOMPARE(lot.sent.amount, 5000);
    QCOMPARE(lot.debited.count, 3);
    QCOMPARE(lot.debited.amount, 3400);
    QCOMPARE(lot.refused.count, 2);
    QCOMPARE(lot.refused.amount, 1200);
    QCOMPARE(lot.unanswered.count, 2);
    QCOMPARE(lot.unanswered.amount, 400);
    QCOMPARE(int(lot.refusals.size()), 2);
    QCOMPARE(lot.refusals.at(0).code, QStringLiteral("01"));
    QCOMPARE(lot.refusals.at(0).description, QStringLiteral("Débito não efetuado - Insuficiência de fundos"));
    QCOMPARE(lot.refusals.at(0).figures.amount, 500);
    QCOMPARE(lot.refusals.at(1).code, QStringLiteral("02"));
    QCOMPARE(lot.refusals.at(1).figures.count, 1);
    QCOMPARE(march.sent.amount, 5000);

    const reports::MonthSummary& april = s.months.at(1);
    QCOMPARE(april.month, QStringLiteral("2024-04"));
    QCOMPARE(int(april.lots.size()), 2);
    // Lot 10 comes up again under April with its 250 alone: a lot whose debits fall due in two
    // months is split between them.
    QCOMPARE(april.lots.at(0).lot, 10);
    QCOMPARE(april.lots.at(0).debited.amount, 250);
    QCOMPARE(april.lots.at(1).lot, 11);
    QCOMPARE(april.lots.at(1).refused.amount, 150);
    QCOMPARE(april.sent.count, 2);
    QCOMPARE(april.sent.amount, 400);
    QCOMPARE(april.refused.amount, 150);
    QCOMPARE(int(april.refusals.size()), 1);
}

// A Caixa folder's codes by Caixa's table: its 31 is a refusal (invalid state), not a debit made
// on a holiday, and its 01 and 02 have their own meanings; the table follows the bank's change.
void TestDebitSummary::caixaFolderByItsOwnCodes() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    fill(db);
    // summarizeDebits() is given no profile, so the bank's code has to be stored and
    // useFolderProfile() called before it, and both again after a change of bank.
    QVERIFY(store::storeBankCode(db, QStringLiteral("104")));
    bankfiles::useFolderProfile(env.context());
    // The lot is copied out of the summary, which is a temporary gone at the end of this
    // statement; a reference to it would dangle.
    const reports::LotSummary lot = reports::summarizeDebits(db).months.at(0).lots.at(0);
    QCOMPARE(lot.debited.count, 2);
    // 500 + 700 as before, plus the 400 with code 31, which moves here from the debited ones and
    // leaves those at 2.
    QCOMPARE(lot.refused.amount, 1600);
    QStringList refusals;
    for (const reports::Refusal& r : lot.refusals) refusals << r.code + QStringLiteral(" - ") + r.description;
    QCOMPARE(refusals, (QStringList{QStringLiteral("01 - Número de remessa inválido"), QStringLiteral("02 - Arquivo sem header"),
                                    QStringLiteral("31 - Estado inválido")}));

    QVERIFY(store::storeBankCode(db, QStringLiteral("001")));
    bankfiles::useFolderProfile(env.context());
    QCOMPARE(reports::summarizeDebits(db).months.at(0).lots.at(0).refusals.at(0).description,
             QStringLiteral("Débito não efetuado - Insuficiência de fundos"));
}

void TestDebitSummary::monthsInRange_data() {
    // Both ends are year-month texts and both are included; an empty one leaves its side open.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("all") << QString() << QString() << QStringList{"2024-03", "2024-04"};
    QTest::newRow("from april") << "2024-04" << QString() << QStringList{"2024-04"};
    QTest::newRow("until march") << QString() << "2024-03" << QStringList{"2024-03"};
    QTest::newRow("one month") << "2024-03" << "2024-03" << QStringList{"2024-03"};
    QTest::newRow("none") << "2025-01" << "2025-12" << QStringList{};
}

void TestDebitSummary::monthsInRange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, months);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    fill(db);
    QStringList got;
    // The loop keeps the returned summary alive because it ranges directly over its member; going
    // through a further call on months would not.
    for (const reports::MonthSummary& m : reports::summarizeDebits(db, from, to).months) got << m.month;
    QCOMPARE(got, months);
}

// Each month's bars: the whole width pale, the part in its colour as long as its share of what
// was sent: March 34,00 / 12,00 / 4,00 of 50,00 over 7000 twips; April 2,50 / 1,50 / 0 of 4,00.
void TestDebitSummary::chartBarsAtTheirShares() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    fill(db);
    std::unique_ptr<reports::ReportDocument> doc = reports::debitSummaryReport(db, bankfiles::corveltaProfile());
    // The page count and the painting rest on the pagination, so it comes first.
    QVERIFY(doc->paginate());
    QCOMPARE(doc->pageCount(), 1);
    RecordingCanvas canvas;
    doc->paintPage(canvas, 1);
    QList<QRect> tracks, debited, refused, unanswered;
    // Rectangles are told apart by colour alone, and one in no known colour counts as a track.
    // They keep the order of drawing, so at(0) is March and at(1) is April.
    for (const RecordingCanvas::Op& op : canvas.ops()) {
        if (op.kind != RecordingCanvas::Kind::Rect) continue;
        if (op.color == reports::kDebitedColour) debited << op.box;
        else if (op.color == reports::kRefusedColour) refused << op.box;
        else if (op.color == reports::kUnansweredColour) unanswered << op.box;
        else tracks << op.box;
    }
    QCOMPARE(tracks.size(), 6);  // three a month
    for (const QRect& t : tracks) QCOMPARE(t.width(), 7000);
    QCOMPARE(debited.size(), 2);
    QCOMPARE(refused.size(), 2);
    QCOMPARE(unanswered.size(), 1);  // April has none: no bar
    // Width is 7000 * part / sent: 7000 * 3400 / 5000 = 4760, then 1680 and 560. For April it is
    // 7000 * 250 / 400 = 4375 and 2625.
    QCOMPARE(debited.at(0).width(), 4760);
    QCOMPARE(refused.at(0).width(), 1680);
    QCOMPARE(unanswered.at(0).width(), 560);
    QCOMPARE(debited.at(1).width(), 4375);
    QCOMPARE(refused.at(1).width(), 2625);
    // Each bar starts where its track does, on its own line, one under the other.
    for (const QList<QRect>* bars : {&debited, &refused})
        for (const QRect& b : *bars) {
            QCOMPARE(b.height(), 240);
            QVERIFY(tracks.contains(QRect(b.topLeft(), QSize(7000, 240))));
        }
    // Bars are 240 high and 360 apart from top to top, which leaves 120 between them.
    QCOMPARE(refused.at(0).top() - debited.at(0).top(), 360);
    QCOMPARE(unanswered.at(0).top() - refused.at(0).top(), 360);
    QVERIFY(debited.at(1).top() > unanswered.at(0).top());
    // The figures beside them.
    const QStringList texts = canvas.texts();
    // The percentages are the same shares as the bars, such as 12,00 of 50,00 = 24,0 %, and the
    // grand total is 50,00 + 4,00. Passing t to QVERIFY2 names the text that is absent.
    for (const char* t : {"RESUMO DE DÉBITOS", "Março de 2024", "Abril de 2024", "68,0 %", "24,0 %", "8,0 %",
                          "62,5 %", "37,5 %", "01 - Débito não efetuado - Insuficiência de fundos",
                          "02 - Débito não efetuado - Conta corrente não cadastrada", "000010", "000011", "50,00",
                          "34,00", "12,00", "Total geral", "54,00"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
}

void TestDebitSummary::tableLines() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    fill(db);
    store::DbError error;
    std::unique_ptr<store::Table> table = reports::debitSummaryTable(db, QString(), QString(), &error);
    QVERIFY(!error.isError());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(store::writeCsv(*table, out).ok());
    QVERIFY(out.data().startsWith("\xEF\xBB\xBF"));
    // fromUtf8() drops the byte order mark checked above, so the first line starts directly with
    // its quote.
    const QStringList lines = QString::fromUtf8(out.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0),
             QStringLiteral("\"Mês\";\"Lote\";\"Empresa\";\"Enviados (qtd.)\";\"Enviados (valor)\";"
                            "\"Debitados (qtd.)\";\"Debitados (valor)\";\"Recusados (qtd.)\";\"Recusados (valor)\";"
                            "\"Sem Retorno (qtd.)\";\"Sem Retorno (valor)\";\"Código\";\"Motivo\";\"Motivo (qtd.)\";"
                            "\"Motivo (valor)\""));
    // There are 15 columns. A lot's own line fills the first 11 and leaves the 4 for the reason
    // empty; a reason's line repeats month, lot and company, leaves the 8 figures empty and fills
    // the last 4. Texts are quoted, numbers are not.
    QCOMPARE(lines.at(1), QStringLiteral("\"03/2024\";10;\"AB\";7;50,00;3;34,00;2;12,00;2;4,00;;;;"));
    QCOMPARE(lines.at(2),
             QStringLiteral("\"03/2024\";10;\"AB\";;;;;;;;;\"01\";\"Débito não efetuado - Insuficiência de fundos\";1;5,00"));
    // A lot with no refusals shows 0 and 0,00 there; empty cells are kept for columns that do not
    // apply to the line.
    QCOMPARE(lines.at(4), QStringLiteral("\"04/2024\";10;\"AB\";1;2,50;1;2,50;0;0,00;0;0,00;;;;"));
    // The 8 pieces are the heads, one lot and two reasons for March, two lots and one reason for
    // April, and the empty piece after the last line break.
    QCOMPARE(lines.size(), 8);  // 2 lots and 2 reasons in March, 2 lots and 1 reason in April, the end
}

// The class is declared in a .cpp, so the moc output has to be included here to supply its
// meta-object code.
QTEST_MAIN(TestDebitSummary)
#include "tst_debitsummary.moc"
