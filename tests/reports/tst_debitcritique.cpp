/*
 * Fills the database with the rows of a debit return, draws one page of it on a RecordingSurface
 * and compares what was drawn with exact positions, counts and totals. The rows go in through
 * addReturnRows(), and Imprimir_Retorno_aux then reads them back by return number, sorted by
 * return code and client name, 11 to a page. It draws the page asked for as page 1 of the surface
 * and returns a status and the page count. Most tests let it read the return itself; the last one
 * hands it a DebitReturnRows that has read only the first page.
 */
#include <QtTest>

#include "CritiqueFixture.h"
#include "reports/CritiquePage.h"
#include "reports/DebitCritique.h"

using namespace zav;
using namespace zav::test;
using reports::DebitCritiquePage;
using reports::RecordingSurface;

namespace {

using Drawn = RecordingSurface::Drawn;

// Both titles begin with 13 blanks that are part of the drawn text, and findText() is given them
// too.
const QString kNormal = QString(13, QLatin1Char(' ')) + QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL");
const QString kCancellation =
    QString(13, QLatin1Char(' ')) + QStringLiteral("CRÍTICA DE RETORNO DE CANCELAMENTO");

// Leaves out the last argument, so the return is read whole and Total_Paginas is known whichever
// page is drawn. A page other than the first still has to be looked up as page 1 of the surface.
DebitCritiquePage drawPage(store::Database& db, RecordingSurface& s, int page, qint32 nsa = 77) {
    return reports::Imprimir_Retorno_aux(s, nsa, QStringLiteral("RET0077.Dbt"), page, db);
}

// The texts drawn at x on the page, each as "y text".
QStringList at(const RecordingSurface& s, int x) {
    // The entries keep the order of drawing, so a comparison with a list checks the sequence as
    // well as the positions.
    QStringList out;
    for (const Drawn& d : s.texts(1))
        if (d.x == x) out << QStringLiteral("%1 %2").arg(d.y).arg(d.text);
    return out;
}

// Brazilian format, with points between thousands and a comma before the centavos: 123456789
// becomes 1.234.567,89, which gets three blanks in front at width 15. The blanks count, since the
// cells are compared with them.
QString amount(qint64 centavos, int width) {
    return reports::padLeft(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(centavos / 100.0, 'f', 2), width);
}

// Sum of the amounts rowsOfCode() gives to count rows.
qint64 sumOf(int count) { return 10000LL * count + count * (count - 1) / 2; }

}  // namespace

// Slots whose names end in _data supply the rows for the test of the same name, which Qt Test runs
// once for each row.
class TestDebitCritique : public QObject {
    Q_OBJECT
private slots:
    void pageCount_data();
    void pageCount();
    void noRows();
    void firstPageLayout();
    void longHeadingFitsThePage();
    void groupsOverThreePages();
    void cancellationTitle();
    void rowWithoutClientIsCounted();
    void rowsInTheClientsNameOrder();
    void firstPageReadAlone_data();
    void firstPageReadAlone();
};

// The rows lie on both sides of a page limit: 11 rows still fit on one page, the 12th opens a
// second, and 23 = 2 * 11 + 1 opens a third.
void TestDebitCritique::pageCount_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rowsOnLastPage");
    QTest::newRow("11 rows") << 11 << 1 << 11;
    QTest::newRow("12 rows") << 12 << 2 << 1;
    QTest::newRow("22 rows") << 22 << 2 << 11;
    QTest::newRow("23 rows") << 23 << 3 << 1;
}

void TestDebitCritique::pageCount() {
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, rowsOnLastPage);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), rows, QStringLiteral("CLIENTE")));
    // These five rows would change the count if the return number were ignored: 11 + 5 = 16 rows
    // would need two pages.
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 5, QStringLiteral("OUTRO")));  // another return

    RecordingSurface s;
    // Draws the last page, the one whose row count depends on the remainder.
    const DebitCritiquePage page = drawPage(db, s, pages);
    QCOMPARE(page.status, DebitCritiquePage::Drawn);
    QCOMPARE(page.Total_Paginas, pages);
    QCOMPARE(s.clears(), 1);
    // The name cells share their x with the captions and the group heading, so they are picked out
    // by the client's name in capitals.
    const QStringList names = at(s, 780).filter(QStringLiteral("CLIENTE "));
    QCOMPARE(names.size(), rowsOnLastPage);
    // Page p shows the rows from position 11 (p - 1) on, in name order.
    QVERIFY(names.first().endsWith(QStringLiteral("CLIENTE %1").arg(11 * (pages - 1), 2, 10, QLatin1Char('0'))));
    QVERIFY(s.findText(1, QStringLiteral("Página :       000%1").arg(pages)));
}

void TestDebitCritique::noRows() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // The table is not empty but has rows only for return 78, so it is the search for 77 that must
    // come back with nothing.
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("OUTRO")));
    RecordingSurface s;
    const DebitCritiquePage page = drawPage(db, s, 1);
    QCOMPARE(page.status, DebitCritiquePage::NoRows);
    // The message takes the place of the page: not even the title or the captions are drawn.
    QVERIFY(s.drawn().isEmpty());
    QCOMPARE(env.dialogs().shown().size(), 1);
    const Message& m = env.dialogs().shown().first().message;
    QCOMPARE(m.text, QStringLiteral("Não há registros que atendam\naos parâmentros do arquivo informado... "
                                    "é possível que este arquivo não tenha sido importado ou a remessa "
                                    "não existe."));
    QCOMPARE(m.title, QStringLiteral("Mensagem"));
    QCOMPARE(m.icon, Icon::Critical);
}

// Code 31's description (80 characters) at 12 bold is wider than the page: the heading is
// drawn whole, condensed to end where the rules end; a short one is drawn as it is.
void TestDebitCritique::longHeadingFitsThePage() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // One page with a short and a long heading, so both cases come from the same drawing.
    addReturnRows(db, 77, {{QStringLiteral("01"), QStringLiteral("ANA"), 5}, {QStringLiteral("31"), QStringLiteral("BIA"), 7}});
    const QString description =
        store::queryValue(db, QStringLiteral("SELECT CR_Descricao FROM ZAV_Cod_Retorno WHERE CR_Codigo = '31'")).toString();
    // Guards the test itself: with a shorter description in the table the heading might fit, and
    // the checks below would mean nothing.
    QVERIFY(description.size() >= 80);
    RecordingSurface s;
    QCOMPARE(drawPage(db, s, 1).status, DebitCritiquePage::Drawn);
    const Drawn* heading = s.findText(1, QStringLiteral("31 - ") + description);
    QVERIFY(heading);
    QCOMPARE(heading->x, 780);
    QCOMPARE(heading->fontSize, 12.0);
    QVERIFY(heading->bold);
    // Measures the text in the same font without condensing it. The heading keeps its size of 12
    // and is narrowed only in width, so the advance times scaleX must reach from 780 to
    // kRuleRight, give or take one twip.
    const qreal advance = reports::textAdvance(reports::reportFont(QStringLiteral("Courier New"), 12, true), heading->text);
    QVERIFY(780 + advance > reports::kA4Width);  // as it is, it would run off the sheet
    QVERIFY(heading->scaleX < 1);
    QVERIFY(qAbs(780 + advance * heading->scaleX - reports::kRuleRight) < 1);
    const Drawn* shortOne = s.findText(1, QStringLiteral("01 - Débito não efetuado - Insuficiência de fundos"));
    QVERIFY(shortOne);
    QCOMPARE(shortOne->scaleX, 1.0);
}

void TestDebitCritique::firstPageLayout() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // BETO is added first and gets account 1.001.566, ANA gets 1.002.566. On the page ANA comes
    // first, so the accounts appear in reverse and show that the cells moved together with the
    // names.
    addReturnRows(db, 77, {{QStringLiteral("01"), QStringLiteral("BETO"), 123456789},
                           {QStringLiteral("01"), QStringLiteral("ANA"), 5}});
    RecordingSurface s;
    QCOMPARE(drawPage(db, s, 1).Total_Paginas, 1);

    // The y values follow from one another: the heading at 4100, the first name 300 below, further
    // names 250 apart, and the footer 400 below the last name, here 4650 + 400 = 5050.
    QCOMPARE(at(s, 800), QStringList{QStringLiteral("1000 ") + kNormal});
    QCOMPARE(at(s, 780), (QStringList{
                             "2000 Empresa.:", "2300 Convênio:", "2600 Serviço.:", "2900 Retorno.:",
                             "3500 Cliente",
                             "4100 01 - Débito não efetuado - Insuficiência de fundos",
                             "4400 ANA", "4650 BETO", "5050 Quantidade:"}));
    QCOMPARE(at(s, 2000), (QStringList{"2000 EMPRESA TESTE", "2300 4321", "2600 DÉBITO AUTOMÁTICO",
                                       "2900 RET0077.Dbt"}));
    QCOMPARE(at(s, 5240), QStringList{"3500 C.Corrente"});
    QCOMPARE(at(s, 7130), QStringList{"3500 Vencimento"});
    QCOMPARE(at(s, 9200), QStringList{"3500 Valor do Débito"});
    // The cells of a row sit 50 twips below its name, right-aligned in their widths.
    QCOMPARE(at(s, 5350), (QStringList{"4450  1.002.566", "4700  1.001.566"}));
    QCOMPARE(at(s, 7250), (QStringList{"4450 10/03/2024", "4700 10/03/2024"}));
    QCOMPARE(at(s, 9370), (QStringList{"4450 " + amount(5, 15), "4700 " + amount(123456789, 15)}));
    // The footer counts the rows of the code and adds up their amounts: 123456789 + 5 = 123456794
    // centavos.
    QCOMPARE(at(s, 2200), QStringList{"5050 2"});
    QCOMPARE(at(s, 8000), QStringList{"5050 Total:"});
    QCOMPARE(at(s, 8950), QStringList{"5050 " + amount(123456794, 17)});

    const Drawn* heading = s.findText(1, QStringLiteral("01 - Débito não efetuado - Insuficiência de fundos"));
    QCOMPARE(heading->fontSize, 12.0);
    QVERIFY(heading->bold);
    const Drawn* row = s.findText(1, QStringLiteral("ANA"));
    QCOMPARE(row->fontSize, 9.0);
    QVERIFY(!row->bold);
    const Drawn* total = s.findText(1, amount(123456794, 17));
    QCOMPARE(total->fontSize, 9.0);
    QVERIFY(total->bold);
    QVERIFY(s.findText(1, QStringLiteral("Quantidade:"))->bold);

    QList<int> rules;
    for (const Drawn& line : s.lines(1)) {
        QCOMPARE(line.x, 780);
        QCOMPARE(line.x2, 11000);
        rules << line.y;
    }
    // Above and below the column heads; the footer's rules after the last row (4700 + 250).
    QCOMPARE(rules, (QList<int>{3400, 3800, 4950, 5350}));
}

void TestDebitCritique::groupsOverThreePages() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // 25 rows: 12 debited, 8 without funds, 5 of an account not registered, added out of order.
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("02"), 5, QStringLiteral("CARLA")));
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 12, QStringLiteral("ANA")));
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("01"), 8, QStringLiteral("BETO")));
    const QString debited = QStringLiteral("00 - Débito efetuado");
    const QString noFunds = QStringLiteral("01 - Débito não efetuado - Insuficiência de fundos");
    const QString noAccount = QStringLiteral("02 - Débito não efetuado - Conta corrente não cadastrada");

    // What one page should show. A page may have several groups, so headings, counts and totals
    // are lists with one entry for each group on it, while rows is the number for the whole page.
    struct Expected {
        QStringList headings;  // "y text"
        QStringList counts;    // one per footer, "y count"
        QStringList totals;
        int rows;
    };
    // The footers give the figures of the whole group even where it is split. Page 1 lists 11 of
    // the 12 debited rows but shows 12 and 1.200,66, and page 2 repeats both under the one row
    // left. On page 2 the footer at 4800 is followed by the next heading at 5200; its 8 rows run
    // from 5500 to 7250, which puts their footer at 7650.
    const QList<Expected> pages = {
        {{"4100 " + debited}, {"7300 12"}, {"7300 " + amount(sumOf(12), 17)}, 11},
        // One debited row left over, all 8 without funds, 2 of the last group.
        {{"4100 " + debited, "5200 " + noFunds, "8050 " + noAccount},
         {"4800 12", "7650 8", "9000 5"},
         {"4800 " + amount(sumOf(12), 17), "7650 " + amount(sumOf(8), 17), "9000 " + amount(sumOf(5), 17)},
         11},
        {{"4100 " + noAccount}, {"5300 5"}, {"5300 " + amount(sumOf(5), 17)}, 3},
    };
    for (int p = 1; p <= 3; ++p) {
        // A new surface for each page, because every page is drawn as page 1.
        RecordingSurface s;
        const DebitCritiquePage page = drawPage(db, s, p);
        QCOMPARE(page.Total_Paginas, 3);
        const Expected& e = pages.at(p - 1);
        QStringList headings;
        // Only the group headings have a blank, a dash and a blank between code and description,
        // which separates them from the names and captions at the same x.
        for (const QString& t : at(s, 780))
            if (t.contains(QLatin1String(" - "))) headings << t;
        QCOMPARE(headings, e.headings);
        QCOMPARE(at(s, 2200), e.counts);
        QCOMPARE(at(s, 8950), e.totals);
        // The due date is the one text at 7250, so the number of entries there is the number of
        // rows listed.
        QCOMPARE(at(s, 7250).size(), e.rows);
        QVERIFY(s.findText(1, kNormal));
    }
}

void TestDebitCritique::cancellationTitle() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // The page's first row decides the title.
    addReturnRows(db, 77, {{QStringLiteral("00"), QStringLiteral("ANA"), 100, 1},
                           {QStringLiteral("00"), QStringLiteral("BETO"), 100, 0}});
    RecordingSurface s;
    drawPage(db, s, 1);
    const Drawn* title = s.findText(1, kCancellation);
    QVERIFY(title);
    QCOMPARE(title->x, 800);
    QCOMPARE(title->y, 1000);
    QCOMPARE(title->fontSize, 14.0);
    QVERIFY(title->bold);
    QVERIFY(!s.findText(1, kNormal));
}

void TestDebitCritique::rowWithoutClientIsCounted() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, {{QStringLiteral("00"), QStringLiteral("ANA"), 1000},
                           {QStringLiteral("00"), QString(), 250},  // no client row
                           {QStringLiteral("00"), QStringLiteral("BETO"), 2000}});
    RecordingSurface s;
    QCOMPARE(drawPage(db, s, 1).Total_Paginas, 1);
    // The due dates show two rows listed, while the footer counts three and adds 1000 + 250 + 2000
    // = 3250 centavos. It stands at 5050, as for two rows, so the row without a client takes no
    // space.
    QCOMPARE(at(s, 7250).size(), 2);
    QCOMPARE(at(s, 2200), QStringList{"5050 3"});
    QCOMPARE(at(s, 8950), QStringList{"5050 " + amount(3250, 17)});
}

void TestDebitCritique::rowsInTheClientsNameOrder() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // Compared by character code, Á comes after B and ÁLVARO would be last. The order expected
    // treats it as an A, so that ÁLVARO comes before ALVES by its fourth letter.
    addReturnRows(db, 77, {{QStringLiteral("00"), QStringLiteral("BRUNO"), 100},
                           {QStringLiteral("00"), QStringLiteral("ÁLVARO"), 100},
                           {QStringLiteral("00"), QStringLiteral("ALVES"), 100}});
    RecordingSurface s;
    drawPage(db, s, 1);
    // Keeps the texts with y from 4000 to 4999 that do not begin with 0, which drops the heading
    // 00 at 4100 and leaves the three names.
    QCOMPARE(at(s, 780).filter(QRegularExpression(QStringLiteral("^4[0-9]{3} [^0]"))),
             (QStringList{"4400 ÁLVARO", "4650 ALVES", "4900 BRUNO"}));
}

// The column more says whether a second page follows, that is, whether more than 11 rows can be
// listed. In the row "rows not listed" there are 25 rows but only the 4 of code 01 count, so it is
// false.
void TestDebitCritique::firstPageReadAlone_data() {
    QTest::addColumn<QList<ReturnRow>>("rows");
    QTest::addColumn<bool>("more");
    const auto code = [](const char* c, int count, const char* prefix) {
        return rowsOfCode(QString::fromLatin1(c), count, QString::fromLatin1(prefix));
    };
    QTest::newRow("one page") << code("00", 3, "ANA") << false;
    QTest::newRow("eleven rows") << code("00", 11, "ANA") << false;
    QTest::newRow("twelve rows") << code("00", 12, "ANA") << true;
    // Code 00 is added last but sorts first, so the page has to take its 5 rows and then 6 of code
    // 01.
    QTest::newRow("page over two codes") << code("01", 20, "ANA") + code("00", 5, "ZECA") << true;
    // Under one row in 64: read from the return's rows, not along the names.
    QTest::newRow("rare first code") << code("01", 100, "ANA") + code("00", 1, "ZECA") << true;
    // Rows of a code the table does not describe and rows without a client are not listed.
    QTest::newRow("rows not listed")
        << code("0A", 20, "BIA") + QList<ReturnRow>{{QStringLiteral("00"), QString(), 5}} +
               code("01", 4, "CAIO")
        << false;
    // Equal names: the row that came first goes first.
    QList<ReturnRow> same;
    // The 13 names are the same, so the amounts 100 to 112 are what tells the rows apart; the
    // first page must hold 100 to 110.
    for (int i = 0; i < 13; ++i) same.append({QStringLiteral("00"), QStringLiteral("ANA"), 100 + i});
    QTest::newRow("equal names") << same << true;
}

// The first page read alone is the first page of the return read whole; only the page count is
// left for the whole reading when another page follows.
void TestDebitCritique::firstPageReadAlone() {
    QFETCH(QList<ReturnRow>, rows);
    QFETCH(bool, more);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rows);
    // AAA sorts before the names used in return 77, so a row let in from this return would show at
    // the top of the first page.
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 30, QStringLiteral("AAA")));  // another
    // Takes position and text in the order of drawing; fonts and rules are not compared.
    const auto drawn = [](const RecordingSurface& s) {
        QStringList out;
        for (const Drawn& d : s.texts(1)) out << QStringLiteral("%1 %2 %3").arg(d.x).arg(d.y).arg(d.text);
        return out;
    };
    RecordingSurface whole;
    const DebitCritiquePage wholePage = drawPage(db, whole, 1);

    reports::DebitReturnRows first;
    // Has to come before the drawing call, which is handed these rows and would otherwise have
    // nothing read in advance to draw from.
    QVERIFY(first.loadFirstPage(db, 77));
    QCOMPARE(first.morePages(), more);
    // If no page follows, the first page is the whole return and the rows count as loaded. If one
    // does, they stay unloaded until a later page is asked for.
    QCOMPARE(first.isLoaded(), !more);
    RecordingSurface alone;
    const DebitCritiquePage page =
        reports::Imprimir_Retorno_aux(alone, 77, QStringLiteral("RET0077.Dbt"), 1, db, &first);
    QCOMPARE(page.status, DebitCritiquePage::Drawn);
    QCOMPARE(drawn(alone), drawn(whole));
    // 0 stands for a page count not known yet, so a caller must not take it for an empty return;
    // the status is Drawn in both cases.
    QCOMPARE(page.Total_Paginas, more ? 0 : wholePage.Total_Paginas);

    // A later page reads the return whole.
    RecordingSurface second;
    // Passes the same object on, which is then filled with the whole return and gives the true
    // page count. For a return of one page, page 2 does not exist, so only the count is checked
    // and not the drawing.
    const DebitCritiquePage next =
        reports::Imprimir_Retorno_aux(second, 77, QStringLiteral("RET0077.Dbt"), 2, db, &first);
    QVERIFY(first.isLoaded());
    QCOMPARE(next.Total_Paginas, wholePage.Total_Paginas);
}

// The test class is defined in this .cpp, so its moc output is included below; the meta-object
// would be missing at link time without it.
QTEST_MAIN(TestDebitCritique)
#include "tst_debitcritique.moc"
