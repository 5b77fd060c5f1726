/*
 * Checks the designer-laid-out reports by what they draw: the borderô of a lot, the totals per
 * client, the list of clients and the critique of a return, plus the heading they share with the
 * debit summary. Each test fills a fresh database, builds one report, and has drawAll() paginate
 * it and paint its pages on RecordingCanvas objects. The helpers then read the texts back, mostly
 * by their exact left edge, which stands for a column. Positions are page twips written as margin
 * plus offset in the layout, so moving a field means changing the numbers here too. Rows get their
 * answers through setReturn(), which the totals and the critique depend on.
 */
#include <QtTest>

#include "bankfiles/BankProfile.h"
#include "lots/LotFixture.h"
#include "reports/Canvas.h"
#include "reports/DesignerReports.h"
#include "reports/Format.h"
#include "reports/Logo.h"
#include "reports/SummaryReport.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::reports;
using Op = RecordingCanvas::Op;

namespace {

// Every page of a report, drawn.
std::vector<RecordingCanvas> drawAll(ReportDocument& doc) {
    // An empty result means that pagination failed. Pages are numbered from 1 and the vector from
    // 0, hence p - 1; it gets its full size first so that each page is painted straight into its
    // place.
    std::vector<RecordingCanvas> pages;
    if (!doc.paginate()) return pages;
    pages.resize(doc.pageCount());
    for (int p = 1; p <= doc.pageCount(); ++p) doc.paintPage(pages[p - 1], p);
    return pages;
}

QStringList allTexts(const std::vector<RecordingCanvas>& pages) {
    QStringList texts;
    for (const auto& c : pages) texts << c.texts();
    return texts;
}

// The texts drawn at the left edge x (page twips) in order: a column of the report.
QStringList column(const std::vector<RecordingCanvas>& pages, int x) {
    // The edge must match exactly, with no tolerance. Heads, captions and footers that start at
    // the same x are returned along with the rows, so callers skip or filter them.
    QStringList texts;
    for (const auto& c : pages)
        for (const Op& op : c.ops())
            if (op.kind == RecordingCanvas::Kind::Text && op.box.left() == x) texts << op.text;
    return texts;
}

void setReturn(store::Database& db, const QString& account, qint32 lot, const QVariant& code, qint32 nsaRet = 0,
               const QString& file = QString()) {
    // Account and lot together pick the row, since a client may have debits in several lots. A
    // sequence number of 0 and a null file name are stored as null, while an empty but non-null
    // code stays an empty text.
    auto st = db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?3, RM_NSA_Ret = ?4, RM_Nm_Arq_Ret = ?5"
        " WHERE RM_Cta_Corrente = ?1 AND RM_NSA_Rem = ?2"));
    st.bind(1, account).bind(2, lot).bind(3, code).bind(4, nsaRet ? QVariant(nsaRet) : QVariant()).bind(5, file.isNull() ? QVariant() : QVariant(file));
    // A failing QVERIFY marks the test as failed but leaves only this helper; the calling test
    // goes on.
    QVERIFY(st.exec());
}

}  // namespace

class TestDesignerReports : public QObject {
    Q_OBJECT
private slots:
    void borderoOfThirtyDebits();
    void borderoLeavesOutADeletedClient();
    void borderoOfACancellationLot();
    void totalsCountAnsweredDebits();
    void clientsListShowsEveryClient();
    void critiqueGroupsByCompanyAndCode();
    void critiqueKeepsEachReturnFileApart();
    void namesInTheClientsOrder_data();
    void namesInTheClientsOrder();
    void headingNamesTheFolderBank_data();
    void headingNamesTheFolderBank();
};

void TestDesignerReports::borderoOfThirtyDebits() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("AVENIDA TAVARES LTDA"));
    qint64 sum = 0;
    QStringList names;
    store::Transaction tx(db);
    // Amounts run from 99 to 29099 in steps of 1000, each one different, and add up to 1000 * 435
    // + 30 * 99 = 437970. Prepending turns the descending names into the ascending list the report
    // must show.
    for (int i = 0; i < 30; ++i) {
        // Added in reverse name order: the borderô lists them by name.
        const QString name = QStringLiteral("CLIENTE %1").arg(29 - i, 2, 10, QLatin1Char('0'));
        test::addClient(db, test::validAccount(100 + i), name);
        test::addRow(db, {77, company, test::validAccount(100 + i), qlonglong(1000 * i + 99), QDate(2024, 3, 10), 0,
                          QStringLiteral("111"), QDate(2024, 4, 15)});
        sum += 1000 * i + 99;
        names.prepend(name);
    }
    // Another lot is not listed.
    test::addRow(db, {78, company, test::validAccount(100), qlonglong(5), QDate(2024, 3, 10), 0});
    QVERIFY(tx.commit());
    auto doc = borderoReport(db, bankfiles::corveltaProfile(), 77, QStringLiteral("DAAB0077.txt"));
    const auto pages = drawAll(*doc);
    QCOMPARE(doc->pageCount(), 1);
    const RecordingCanvas& c = pages.front();
    // The limit of 30 also keeps out whatever starts at this x after the rows.
    QCOMPARE(column(pages, 720 + 283).mid(2, 30), names);  // after "Remessa:" and "Cliente"
    QCOMPARE(c.find(QStringLiteral("CLIENTE 00"))->family, QStringLiteral("Arial"));
    // This is the due date of the rows; their other date, 10/03/2024, is a different one.
    QVERIFY(c.find(QStringLiteral("15/04/2024")));
    // The amount of the last debit added, i = 29, which belongs to CLIENTE 00 and so to the first
    // row.
    QVERIFY(c.find(formatAmount(29099)));

    const Op* title = c.find(kBorderoTitle);
    QVERIFY(title);
    // 720 is the left and top margin in this report; the second number is the offset within the
    // layout.
    QCOMPARE(title->box.topLeft(), QPoint(720 + 2835, 720 + 709));
    QCOMPARE(title->points, 12.0);
    QCOMPARE(title->flags & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    // The group header: company, agreement, service and the file name on the service line.
    const Twips group = 720 + 1155 + 6;
    QCOMPARE(c.find(QStringLiteral("AVENIDA TAVARES LTDA"))->box.topLeft(), QPoint(720 + 1346, group + 71));
    QCOMPARE(c.find(QStringLiteral("4321"))->box.topLeft(), QPoint(720 + 1346, group + 354));
    QCOMPARE(c.find(kServico)->box.topLeft(), QPoint(720 + 1346, group + 638));
    const Op* file = c.find(QStringLiteral("DAAB0077.txt"));
    QCOMPARE(file->box.topLeft(), QPoint(720 + 4535, group + 638));
    QCOMPARE(file->points, 9.75);
    QVERIFY(c.find(QStringLiteral("Empresa:"))->bold);
    // The footer: 30 "Título(s)" and the sum, under the last row.
    const Op* count = c.find(QStringLiteral("30"));
    QVERIFY(count);
    QCOMPARE(count->box.left(), 720 + 4819);
    QCOMPARE(count->flags & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    // The group header takes 1854 and each row 285, so with 30 rows the footer starts at 1881 +
    // 1854 + 8550 = 12285. A row more or less, or another row height, shows up in this number.
    const Twips footer = group + 1854 + 30 * 285;
    QCOMPARE(count->box.top(), footer + 142);
    QCOMPARE(c.find(QStringLiteral("Título(s)"))->box.topLeft(), QPoint(720 + 5457, footer + 142));
    const Op* total = c.find(formatAmount(sum));
    QVERIFY(total);
    QCOMPARE(total->box.left(), 720 + 6520);
    QCOMPARE(c.find(QStringLiteral("Total da Remessa:"))->bold, true);
    QCOMPARE(c.find(QStringLiteral("1"))->box.topLeft(), QPoint(720 + 7866, 720 + 283));  // "Página: 1"
}

void TestDesignerReports::borderoLeavesOutADeletedClient() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    for (int i = 0; i < 3; ++i) {
        test::addClient(db, test::validAccount(i), QStringLiteral("NOME %1").arg(i));
        test::addRow(db, {5, company, test::validAccount(i), qlonglong(100 * (i + 1))});
    }
    // Only the client is deleted by this statement, not his debit of 200. The report has to drop
    // the debit for want of a client, and its footer has to count and add up the listed rows, not
    // the whole lot.
    auto remove = db.prepare(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1"));
    QVERIFY(remove.bindAll(test::validAccount(1)).exec());
    auto doc = borderoReport(db, bankfiles::corveltaProfile(), 5, QStringLiteral("DAAB0005.txt"));
    const QStringList texts = allTexts(drawAll(*doc));
    QVERIFY(texts.contains(QStringLiteral("NOME 0")));
    QVERIFY(!texts.contains(QStringLiteral("NOME 1")));
    QVERIFY(!texts.contains(test::validAccount(1)));
    QVERIFY(texts.contains(QStringLiteral("2")));           // two titles
    QVERIFY(texts.contains(formatAmount(400)));            // 1,00 + 3,00
    // 600 would be the sum with the deleted client's 200 still in it.
    QVERIFY(!texts.contains(formatAmount(600)));
}

void TestDesignerReports::borderoOfACancellationLot() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    test::addClient(db, test::validAccount(1), QStringLiteral("NOME"));
    // The movement 1 makes this row a cancellation. The borderô is still drawn for such a lot, and
    // its title is the one for normal debits.
    test::addRow(db, {6, company, test::validAccount(1), qlonglong(100), QDate(2024, 3, 10), 1});
    auto doc = borderoReport(db, bankfiles::corveltaProfile(), 6, QStringLiteral("DAAB0006.txt"));
    const QStringList texts = allTexts(drawAll(*doc));
    QVERIFY(texts.contains(QStringLiteral("BORDERÔ DE REMESSA PARA DÉBITO NORMAL")));
}

void TestDesignerReports::totalsCountAnsweredDebits() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    // bia and bia2 are two accounts under one name, which shows whether the report groups by name
    // or by account.
    const QString ana = test::validAccount(1), bia = test::validAccount(2), bia2 = test::validAccount(3),
                  caio = test::validAccount(4), davi = test::validAccount(5);
    test::addClient(db, ana, QStringLiteral("ANA"));
    test::addClient(db, bia, QStringLiteral("BIA"));
    test::addClient(db, bia2, QStringLiteral("BIA"));  // another client of the same name
    test::addClient(db, caio, QStringLiteral("CAIO"));
    test::addClient(db, davi, QStringLiteral("DAVI"));
    // ANA: lot 1 answered "1" (not counted), lots 2 and 3 answered "00" and "13".
    for (qint32 lot = 1; lot <= 3; ++lot) test::addRow(db, {lot, company, ana, qlonglong(1000 * lot)});
    // Code "1" does not count as an answer while "00" and "13" do, so ANA comes to 2 debits and
    // 2000 + 3000 = 5000. With lot 1 it would be 3 and 6000.
    setReturn(db, ana, 1, QStringLiteral("1"));
    setReturn(db, ana, 2, QStringLiteral("00"));
    setReturn(db, ana, 3, QStringLiteral("13"));
    // The two BIAs: one line with both counts and sums.
    test::addRow(db, {1, company, bia, qlonglong(250)});
    test::addRow(db, {1, company, bia2, qlonglong(125050)});
    setReturn(db, bia, 1, QStringLiteral("00"));
    setReturn(db, bia2, 1, QStringLiteral("00"));
    // CAIO: no return yet (null, and the empty text): not listed. DAVI has no debits.
    test::addRow(db, {1, company, caio, qlonglong(700)});
    test::addRow(db, {2, company, caio, qlonglong(800)});
    setReturn(db, caio, 2, QStringLiteral(""));

    auto doc = totalsPerClientReport(db, bankfiles::corveltaProfile());
    const auto pages = drawAll(*doc);
    // Rows are counted after grouping: one for ANA and one for both BIAs.
    QCOMPARE(doc->rowCount(), 2);
    const RecordingCanvas& c = pages.front();
    // The left margin is 1440 in this report, not the 720 of the borderô. The column holds its
    // head and then the names, nothing else.
    QCOMPARE(column(pages, 1440), (QStringList{QStringLiteral("Nome"), QStringLiteral("ANA"), QStringLiteral("BIA")}));
    QVERIFY(!c.find(QStringLiteral("CAIO")));
    QVERIFY(!c.find(QStringLiteral("DAVI")));
    const Op* anaTotal = c.find(QStringLiteral("R$ 50,00"));
    QVERIFY(anaTotal);
    QCOMPARE(anaTotal->box.left(), 1440 + 6236);
    QCOMPARE(anaTotal->flags & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    // 250 + 125050 = 125300, from both accounts; the amount also shows the thousands separator.
    QVERIFY(c.find(QStringLiteral("R$ 1.253,00")));
    QCOMPARE(column(pages, 1440 + 4082), (QStringList{QStringLiteral("Quantidade"), QStringLiteral("2"), QStringLiteral("2")}));
    QVERIFY(c.find(QStringLiteral("TOTAIS DE REMESSAS POR CLIENTE")));
}

void TestDesignerReports::clientsListShowsEveryClient() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    // 100 clients, one of them with a debit: three pages (43 rows on page 1, 47 after).
    store::Transaction tx(db);
    // Names are added from 099 down to 000. The padding to three digits makes the order as text
    // the same as the order by number.
    for (int i = 0; i < 100; ++i) test::addClient(db, test::validAccount(i), QStringLiteral("CLIENTE %1").arg(99 - i, 3, 10, QLatin1Char('0')));
    // Only one client has a debit, so a list that went through the debits would show a single row
    // instead of 100.
    test::addRow(db, {1, company, test::validAccount(0), qlonglong(100)});
    QVERIFY(tx.commit());
    auto doc = clientsListReport(db, bankfiles::corveltaProfile());
    const auto pages = drawAll(*doc);
    QCOMPARE(doc->rowCount(), 100);
    // 43 rows on page 1 and 47 on page 2 make 90; the last 10 go to page 3.
    QCOMPARE(doc->pageCount(), 3);
    QStringList names = column(pages, 1440);
    // The head is drawn again on each page and falls in the same column as the names.
    names.removeAll(QStringLiteral("Nome"));
    QCOMPARE(names.size(), 100);
    QCOMPARE(names.first(), QStringLiteral("CLIENTE 000"));
    QCOMPARE(names.last(), QStringLiteral("CLIENTE 099"));
    QVERIFY(std::is_sorted(names.begin(), names.end()));
    // The page header on every page; "Página: N de M" in the report header, on page 1 only.
    for (const auto& page : pages) QVERIFY(page.find(QStringLiteral("Conta Corrente")));
    // This is the total number of pages, printed on page 1, so it has to be known before that page
    // is painted.
    QCOMPARE(pages.at(0).find(QStringLiteral("3"))->box.topLeft(), QPoint(1440 + 8575, 770 + 396));
    QVERIFY(!pages.at(1).find(QStringLiteral("Página:")));
    // Names start at 000, so 043 is the 44th and the first on page 2. It sits 384 below the top
    // margin of 770, right under the page header.
    QCOMPARE(pages.at(1).find(QStringLiteral("CLIENTE 043"))->box.top(), 770 + 384);
}

void TestDesignerReports::critiqueGroupsByCompanyAndCode() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("EMPRESA A"));
    const QString file = QStringLiteral("RETORNO0012.Dbt");
    const char* codes[] = {"00", "13", "00", "04", "13", "00"};
    // Amounts are 100 to 600 in the order of the codes: "00" gets 100, 300 and 600, "13" gets 200
    // and 500, "04" gets 400. Codes are mixed on purpose so that the report has to sort and group
    // them itself.
    for (int i = 0; i < 6; ++i) {
        test::addClient(db, test::validAccount(i), QStringLiteral("NOME %1").arg(i));
        test::addRow(db, {9, company, test::validAccount(i), qlonglong(100 * (i + 1)), QDate(2024, 3, 10), 0,
                          QStringLiteral("111"), QDate(2024, 5, 2)});
        setReturn(db, test::validAccount(i), 9, QString::fromLatin1(codes[i]), 12, file);
    }
    // A row answered by another return is not listed; one without its client neither.
    test::addClient(db, test::validAccount(50), QStringLiteral("OUTRO"));
    test::addRow(db, {8, company, test::validAccount(50), qlonglong(100)});
    setReturn(db, test::validAccount(50), 8, QStringLiteral("00"), 11, QStringLiteral("OUTRO.Dbt"));
    test::addRow(db, {9, company, test::validAccount(60), qlonglong(100)});
    setReturn(db, test::validAccount(60), 9, QStringLiteral("00"), 12, file);

    auto doc = critiqueReport(db, bankfiles::corveltaProfile(), 12);
    const auto pages = drawAll(*doc);
    QCOMPARE(doc->rowCount(), 6);
    const QStringList texts = allTexts(pages);
    QVERIFY(!texts.contains(QStringLiteral("OUTRO")));
    // The company name comes once, in its header, and is not repeated for each code.
    QCOMPARE(texts.count(QStringLiteral("EMPRESA A")), 1);
    QVERIFY(texts.contains(file));
    QVERIFY(texts.contains(QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL")));
    // Codes in order, each with its clients in name order and its own count and sum.
    const QStringList codeColumn = column(pages, 720 + 213);
    // Other texts start at this x ahead of the codes, so the comparison begins at the first "00"
    // and runs to the end of the column.
    QCOMPARE(codeColumn.mid(codeColumn.indexOf(QStringLiteral("00"))),
             (QStringList{QStringLiteral("00"), QStringLiteral("04"), QStringLiteral("13")}));
    // The filter drops the captions that share the column. Names ascend within a code and start
    // over at the next one.
    const QStringList names = column(pages, 720 + 283).filter(QStringLiteral("NOME"));
    QCOMPARE(names, (QStringList{"NOME 0", "NOME 2", "NOME 5", "NOME 3", "NOME 1", "NOME 4"}));
    // These counts start at 720 + 212, one twip left of the codes at 720 + 213. Only the exact
    // match in column() keeps the two apart.
    const QStringList counts = column(pages, 720 + 212);
    QCOMPARE(counts, (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    const QStringList sums = column(pages, 720 + 7228);
    QCOMPARE(sums, (QStringList{formatAmount(100 + 300 + 600), formatAmount(400), formatAmount(200 + 500)}));
    // The company footer: all six.
    QCOMPARE(column(pages, 720 + 4819), QStringList{QStringLiteral("6")});
    QCOMPARE(column(pages, 720 + 6520), QStringList{formatAmount(2100)});
    // The return code's description beside it, in 9.75 bold.
    const QString description =
        store::queryValue(db, QStringLiteral("SELECT CR_Descricao FROM ZAV_Cod_Retorno WHERE CR_Codigo = '13'")).toString();
    QVERIFY(!description.isEmpty());
    const QStringList descriptions = column(pages, 720 + 780);
    // The drawn text may be just the beginning of the description, so a prefix is enough. The
    // minimum length is needed because any description starts with an empty text.
    QVERIFY(std::any_of(descriptions.begin(), descriptions.end(),
                        [&](const QString& t) { return t.size() > 3 && description.startsWith(t); }));
}

// Two return files with one sequence number, the second holding debits of two companies: a
// company header per company and file, each with its file's name, its rows and its totals.
void TestDesignerReports::critiqueKeepsEachReturnFileApart() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 a = test::addCompany(db, QStringLiteral("AA"), QStringLiteral("1111"), QStringLiteral("EMPRESA A"));
    const qint16 b = test::addCompany(db, QStringLiteral("BB"), QStringLiteral("2222"), QStringLiteral("EMPRESA B"));
    struct Debit {
        qint16 company;
        qint32 lot;
        const char* name;
        qint64 amount;
        const char* file;
    };
    // Each name starts with its company's letter and its lot, so the order of the names below also
    // tells which group a row fell into. Amounts double from row to row, which gives each mix of
    // rows its own sum.
    const Debit debits[] = {{a, 1, "A1 PRIMEIRO", 100, "RETA.Dbt"}, {a, 1, "A1 SEGUNDO", 200, "RETA.Dbt"},
                            {a, 2, "A2 TERCEIRO", 400, "RETB.Dbt"}, {b, 3, "B3 QUARTO", 800, "RETB.Dbt"},
                            {b, 3, "B3 QUINTO", 1600, "RETB.Dbt"}};
    int i = 0;
    for (const Debit& d : debits) {
        test::addClient(db, test::validAccount(i), QString::fromLatin1(d.name));
        test::addRow(db, {d.lot, d.company, test::validAccount(i), qlonglong(d.amount)});
        // All five rows share sequence number 12 and code "00"; only company and file name are
        // left to tell the groups apart.
        setReturn(db, test::validAccount(i), d.lot, QStringLiteral("00"), 12, QString::fromLatin1(d.file));
        ++i;
    }
    auto doc = critiqueReport(db, bankfiles::corveltaProfile(), 12);
    const auto pages = drawAll(*doc);
    QCOMPARE(doc->rowCount(), 5);
    // The company header's values, in order: company, agreement, service, file.
    QStringList headers = column(pages, 720 + 1275);
    // The service is the same in each header and is taken out, leaving three values per header.
    // EMPRESA A comes twice because its debits are spread over both files.
    headers.removeAll(kServico);
    QCOMPARE(headers, (QStringList{"EMPRESA A", "1111", "RETA.Dbt", "EMPRESA A", "1111", "RETB.Dbt",
                                   "EMPRESA B", "2222", "RETB.Dbt"}));
    QCOMPARE(column(pages, 720 + 283).filter(QRegularExpression(QStringLiteral("^[AB][123] "))),
             (QStringList{"A1 PRIMEIRO", "A1 SEGUNDO", "A2 TERCEIRO", "B3 QUARTO", "B3 QUINTO"}));
    // "Total da Remessa:" of each: its own count and sum.
    QCOMPARE(column(pages, 720 + 4819), (QStringList{"2", "1", "2"}));
    QCOMPARE(column(pages, 720 + 6520), (QStringList{formatAmount(300), formatAmount(400), formatAmount(2400)}));
}

void TestDesignerReports::namesInTheClientsOrder_data() {
    QTest::addColumn<QString>("report");
    // Left edge of the name column, margin included: 1440 for the two plain lists, 720 + 283 for
    // the two grouped reports.
    QTest::addColumn<int>("nameX");  // page twips
    QTest::newRow("clients list") << "clientes" << 1440;
    QTest::newRow("totals per client") << "totais" << 1440;
    QTest::newRow("borderô") << "bordero" << 720 + 283;
    QTest::newRow("critique") << "critica" << 720 + 283;
}

// Accented names sort with their plain letters, not after "Z" as their bytes would.
void TestDesignerReports::namesInTheClientsOrder() {
    QFETCH(QString, report);
    QFETCH(int, nameX);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    // ÁLVARO is the telling one. By bytes it would come last, after CÉSAR; by plain letters it
    // even precedes ALVES, as A comes before E in the fourth place.
    const QStringList added = {QStringLiteral("BRUNO"), QStringLiteral("ÁLVARO"), QStringLiteral("CÉSAR"),
                               QStringLiteral("CARLOS"), QStringLiteral("ALVES")};
    for (int i = 0; i < added.size(); ++i) {
        test::addClient(db, test::validAccount(i), added.at(i));
        test::addRow(db, {5, company, test::validAccount(i), qlonglong(100 * (i + 1))});
        // One set of rows has to serve all four reports: lot 5 for the borderô, sequence number 12
        // for the critique and an answered code for the totals. With a single code and file the
        // critique has one group, so its names form one sorted run.
        setReturn(db, test::validAccount(i), 5, QStringLiteral("00"), 12, QStringLiteral("RET0012.Dbt"));
    }
    std::unique_ptr<ReportDocument> doc;
    if (report == QLatin1String("clientes")) doc = clientsListReport(db, bankfiles::corveltaProfile());
    if (report == QLatin1String("totais")) doc = totalsPerClientReport(db, bankfiles::corveltaProfile());
    if (report == QLatin1String("bordero")) doc = borderoReport(db, bankfiles::corveltaProfile(), 5, QStringLiteral("CV004321.txt"));
    if (report == QLatin1String("critica")) doc = critiqueReport(db, bankfiles::corveltaProfile(), 12);
    QStringList names = column(drawAll(*doc), nameX);
    // The column's heads and captions.
    names.removeIf([](const QString& t) { return t == QLatin1String("Nome") || t == QLatin1String("Cliente") || t.endsWith(u':'); });
    QCOMPARE(names, (QStringList{QStringLiteral("ÁLVARO"), QStringLiteral("ALVES"), QStringLiteral("BRUNO"),
                                 QStringLiteral("CARLOS"), QStringLiteral("CÉSAR")}));
}

void TestDesignerReports::headingNamesTheFolderBank_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("bank");
    // Five reports with two banks each give ten rows. The debit summary is tested here with the
    // others because its heading follows the same rule.
    for (const char* report : {"clientes", "totais", "bordero", "critica", "resumo"}) {
        QTest::addRow("%s, the bank the program was written for", report) << report << "857";
        QTest::addRow("%s, Banco do Brasil", report) << report << "001";
    }
}

// A real bank's reports carry the program's own mark and the bank's name; the bank the program
// was written for keeps its logo and no other name.
void TestDesignerReports::headingNamesTheFolderBank() {
    QFETCH(QString, report);
    QFETCH(QString, bank);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    test::addClient(db, test::validAccount(1), QStringLiteral("BRUNO"));
    test::addRow(db, {5, company, test::validAccount(1), qlonglong(100), QDate(2024, 3, 10)});
    setReturn(db, test::validAccount(1), 5, QStringLiteral("00"), 12, QStringLiteral("RET0012.Dbt"));
    // The pointer is dereferenced at once, so the codes in the data rows must be ones that
    // findProfile() knows.
    const bankfiles::BankProfile& profile = *bankfiles::findProfile(bank);
    std::unique_ptr<ReportDocument> doc;
    if (report == QLatin1String("clientes")) doc = clientsListReport(db, profile);
    if (report == QLatin1String("totais")) doc = totalsPerClientReport(db, profile);
    if (report == QLatin1String("bordero")) doc = borderoReport(db, profile, 5, QStringLiteral("DAAB0005.txt"));
    if (report == QLatin1String("critica")) doc = critiqueReport(db, profile, 12);
    if (report == QLatin1String("resumo")) doc = debitSummaryReport(db, profile);
    QVERIFY(doc);
    const auto pages = drawAll(*doc);
    QVERIFY(!pages.empty());
    // The first picture found in the bands, in layout order, is taken as the heading's mark.
    const Item* mark = nullptr;
    for (const Band& band : doc->layout().bands)
        for (const Item& item : band.items)
            if (item.kind == ItemKind::Picture && !mark) mark = &item;
    QVERIFY(mark);
    const bool writtenFor = bank == QLatin1String("857");
    // Both comparisons are needed: together they demand exactly one of the two pictures, so a
    // third one would fail for either bank.
    QCOMPARE(mark->picture == bankLogo(), writtenFor);
    QCOMPARE(mark->picture == programMark(), !writtenFor);
    // The name is looked for as a complete text on page 1. Its box is in page coordinates while
    // the picture's rectangle does not include the margins, so they are added before the two are
    // compared below.
    const RecordingCanvas::Op* name = pages.front().find(QStringLiteral("Banco do Brasil"));
    QCOMPARE(bool(name), !writtenFor);
    // Holds for both banks: where the logo is shown, this name is not written as a text of its own
    // either.
    QVERIFY(!allTexts(pages).contains(QStringLiteral("CORVELTA")));
    // The name sits in the mark's box, on the first page's heading.
    if (name) QVERIFY(QRect(mark->rect).translated(doc->layout().margins.left(), doc->layout().margins.top())
                          .contains(name->box.center()));
}

QTEST_MAIN(TestDesignerReports)
#include "tst_designerreports.moc"
