/*
 * Checks the report engine from value formatting through pagination to drawing. The layout tests
 * build a ReportLayout in code, feed it rows from memory, call paginate(), and only then ask for
 * the page count or paint pages. Painting goes to a RecordingCanvas, so texts, boxes and fonts can
 * be compared as data instead of pixels; one test also paints a real image and looks for ink. The
 * remaining tests check text widths against Qt's own layout, and SqlRowSource's ability to restart
 * reading from a row's key in a real database. Positions and sizes are in twips (1,440 to the
 * inch) and amounts are integers in cents.
 */
#include <QtTest>
#include <QPainter>

#include "reports/Canvas.h"
#include "reports/Format.h"
#include "reports/Layout.h"
#include "reports/PainterSurface.h"
#include "reports/ReportDocument.h"
#include "reports/RowSource.h"
#include "store/Database.h"

using namespace zav::reports;
using Op = RecordingCanvas::Op;

namespace {

// The larger of the two styles used for fields and captions here; items created without a style
// are expected in Arial 8.25, not bold.
const TextStyle kBold{QStringLiteral("Arial"), 9.75, true};

// A page 10,000 twips tall with margins 500: the body runs from 500 to 9,500 less the footer.
ReportLayout smallPage() {
    // The margins are left 300, top 500, right 300, bottom 500, so an item at x = 0 in a band is
    // drawn at x = 300. The page breaks worked out in the tests below depend on these numbers;
    // changing them moves every expected position.
    ReportLayout r;
    r.paper = QSize(8000, 10000);
    r.margins = QMargins(300, 500, 300, 500);
    return r;
}

// Names are zero-padded to three digits, so row 0 is "CLIENTE 000" with 100 cents and row 16 is
// "CLIENTE 016" with 1,700. The number in the name is the row's index from 0, which lets a test
// tell from the text alone which row opened a page. Padding holds up to 1,000 rows.
std::vector<QVariantList> rowsOf(int n) {
    std::vector<QVariantList> rows;
    for (int i = 0; i < n; ++i) rows.push_back({QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')), qlonglong(100 * (i + 1))});
    return rows;
}

// Draws every page and returns its canvas.
std::vector<RecordingCanvas> drawAll(const ReportDocument& doc) {
    // Pages are numbered from 1 for paintPage() but stored from 0, so page 2 is at index 1.
    // paginate() must have run, since the vector is sized by the page count.
    std::vector<RecordingCanvas> pages(doc.pageCount());
    for (int p = 1; p <= doc.pageCount(); ++p) doc.paintPage(pages[p - 1], p);
    return pages;
}

// Matches by prefix, so "CLIENTE" counts every detail row whatever its number.
int countText(const RecordingCanvas& c, const QString& prefix) {
    int n = 0;
    for (const QString& t : c.texts()) n += t.startsWith(prefix) ? 1 : 0;
    return n;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", if there is one. The tests keep no members: each builds its own layout, source and
// document, so they can run alone or in any order.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void itemsOfEveryBandKind();
    void pageBreaks_data();
    void pageBreaks();
    void groupsAndTotals();
    void groupHeaderRepeatsAndKeepsItsFirstRow();
    void newPageBeforeSkipsAnEmptyPage();
    void nestedGroupsAcrossPagesDrawAloneInAnyOrder();
    void emptyReportIsOnePage();
    void pageIsDrawnFromItsOwnRows();
    void valuesAreCondensedToTheirBox_data();
    void valuesAreCondensedToTheirBox();
    void advanceMatchesTheLaidOutText_data();
    void advanceMatchesTheLaidOutText();
    void seekStartsAtTheRow_data();
    void seekStartsAtTheRow();
};

void TestReportEngine::formats_data() {
    QTest::addColumn<QVariant>("value");
    // The format travels as an int, so the enum needs no registration with Qt's meta-type system;
    // formats() casts it back.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, QVariant v, Format f, const char* text) {
        QTest::newRow(name) << v << int(f) << QString::fromUtf8(text);
    };
    row("zero", qlonglong(0), Format::Amount, "0,00");
    row("half", qlonglong(50), Format::Amount, "0,50");
    row("one cent", qlonglong(1), Format::Amount, "0,01");
    row("thousands", qlonglong(123456), Format::Amount, "1.234,56");
    row("negative", qlonglong(-123456), Format::Amount, "-1.234,56");
    // The whole part is 0 and has no sign of its own, so the minus must come from the full value:
    // -5 cents is "-0,05", not "0,05".
    row("negative cents", qlonglong(-5), Format::Amount, "-0,05");
    row("millions", qlonglong(123456789012), Format::Amount, "1.234.567.890,12");
    row("exact thousand", qlonglong(100000), Format::Amount, "1.000,00");
    row("largest", qlonglong(std::numeric_limits<qint64>::max()), Format::Amount, "92.233.720.368.547.758,07");
    // The lowest 64-bit value has no positive counterpart, so code that negates it first and then
    // splits off the cents would overflow. Together with the row above it fixes both ends of the
    // range.
    row("smallest", qlonglong(std::numeric_limits<qint64>::min()), Format::Amount, "-92.233.720.368.547.758,08");
    // A null amount prints as nothing, unlike a zero, which prints as "0,00".
    row("null amount", QVariant(), Format::Amount, "");
    row("currency zero", qlonglong(0), Format::Currency, "R$ 0,00");
    row("currency half", qlonglong(50), Format::Currency, "R$ 0,50");
    row("currency thousands", qlonglong(123456), Format::Currency, "R$ 1.234,56");
    // The minus goes before the currency sign, not between it and the digits.
    row("currency negative", qlonglong(-123456), Format::Currency, "-R$ 1.234,56");
    row("currency millions", qlonglong(123456789012), Format::Currency, "R$ 1.234.567.890,12");
    row("number", qlonglong(1234567), Format::Number, "1.234.567");
    row("small number", qlonglong(30), Format::Number, "30");
    row("date", QStringLiteral("2024-03-05"), Format::Date, "05/03/2024");
    // Text that does not parse as an ISO date is shown as it stands instead of being blanked.
    row("not a date", QStringLiteral("31/02"), Format::Date, "31/02");
    row("text", QStringLiteral("ANA SILVA"), Format::Text, "ANA SILVA");
    // Blanks at the end, as left by fixed-width fields, are dropped. The next case shows that
    // leading and inner blanks stay, so trimming both ends would be wrong.
    row("imported name", QStringLiteral("ANA SILVA                     "), Format::Text, "ANA SILVA");
    row("leading blank kept", QStringLiteral(" ANA  SILVA "), Format::Text, " ANA  SILVA");
}

void TestReportEngine::formats() {
    QFETCH(QVariant, value);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, Format(format)), text);
}

void TestReportEngine::itemsOfEveryBandKind() {
    ReportLayout r = smallPage();
    // One grouping level, on the column Grupo. The last argument of add() for group bands is the
    // index into this list, so 0 refers to this entry.
    r.groups = {{QStringLiteral("Grupo")}};
    // Each band is filled before the next add(), so no reference is used after a later add() that
    // might move the bands.
    Band& header = r.add(BandKind::ReportHeader, 800);
    header.items.push_back(Item::label(QStringLiteral("TITULO"), 1000, 100, 3000, {QStringLiteral("Arial"), 12}, Align::Center));
    header.items.push_back(Item::label(QStringLiteral("Página:"), 5000, 300, 700));
    header.items.push_back(Item::pageNumber(5800, 300, 345));
    header.items.push_back(Item::pageCount(6500, 300, 285));
    header.items.push_back(Item::today(5800, 100, 990));
    header.items.push_back(Item::hline(0, 700, 7000));
    Band& page = r.add(BandKind::PageHeader, 300);
    page.items.push_back(Item::label(QStringLiteral("Nome"), 0, 0, 1000, kBold));
    Band& group = r.add(BandKind::GroupHeader, 400, 0);
    // The name is in lower case while the source's column is "Grupo": the expected "A" and "B"
    // appear only if columns are found regardless of case.
    group.items.push_back(Item::field(QStringLiteral("grupo"), 200, 50, 2000, kBold));
    Band& detail = r.add(BandKind::Detail, 250);
    detail.items.push_back(Item::field(QStringLiteral("Nome"), 100, 0, 3000));
    // The empty braces keep the default style so that alignment and format can be given after it.
    detail.items.push_back(Item::field(QStringLiteral("Valor"), 4000, 0, 1440, {}, Align::Right, Format::Amount));
    Band& footer = r.add(BandKind::GroupFooter, 300, 0);
    footer.items.push_back(Item::count(100, 20, 500));
    footer.items.push_back(Item::sum(QStringLiteral("Valor"), 4000, 20, 1440));
    // Added before the report footer but anchored to the foot of the page: it is expected at
    // 9,300, far below the report footer at 3,750.
    Band& pageFooter = r.add(BandKind::PageFooter, 200);
    pageFooter.items.push_back(Item::label(QStringLiteral("rodapé"), 0, 0, 1000));
    Band& end = r.add(BandKind::ReportFooter, 300);
    end.items.push_back(Item::sum(QStringLiteral("Valor"), 4000, 0, 1440, kBold));

    auto source = std::make_shared<MemoryRowSource>(
        QStringList{QStringLiteral("Grupo"), QStringLiteral("Nome"), QStringLiteral("Valor")},
        std::vector<QVariantList>{{QStringLiteral("A"), QStringLiteral("ANA"), qlonglong(150)},
                                  {QStringLiteral("A"), QStringLiteral("BIA"), qlonglong(250)},
                                  {QStringLiteral("B"), QStringLiteral("CAIO"), qlonglong(100000)}});
    ReportDocument doc(r, source);
    // Pins the date that Item::today prints; otherwise the expected "31/12/2026" would depend on
    // the day the test runs.
    doc.setToday(QDate(2026, 12, 31));
    QVERIFY(doc.paginate());
    QCOMPARE(doc.pageCount(), 1);
    RecordingCanvas c;
    doc.paintPage(c, 1);

    // Boxes are in page coordinates: left margin plus item x, band top plus item y. "TITULO" sits
    // at 1000 + 300 = 1300 across and 500 + 100 = 600 down. The sums come from the rows: 150 + 250
    // cents gives "4,00" for group A, and adding B's 100,000 gives "1.004,00" at the end.
    struct Expect {
        const char* text;
        QRect box;
        double points;
        bool bold;
        int align;
    };
    // y: report header at 500, page header 1300, group A 1600, rows 2000 and 2250, footer 2500,
    // group B 2800, row 3200, footer 3450, report footer 3750; the page footer at 10000-500-200.
    const Expect expected[] = {
        {"TITULO", {1300, 600, 3000, 276}, 12, false, Qt::AlignHCenter},
        {"1", {6100, 800, 345, 190}, 8.25, false, Qt::AlignLeft},
        {"1", {6800, 800, 285, 190}, 8.25, false, Qt::AlignRight},
        {"31/12/2026", {6100, 600, 990, 190}, 8.25, false, Qt::AlignRight},
        {"Nome", {300, 1300, 1000, 225}, 9.75, true, Qt::AlignLeft},
        {"A", {500, 1650, 2000, 225}, 9.75, true, Qt::AlignLeft},
        {"ANA", {400, 2000, 3000, 190}, 8.25, false, Qt::AlignLeft},
        {"1,50", {4300, 2000, 1440, 190}, 8.25, false, Qt::AlignRight},
        {"BIA", {400, 2250, 3000, 190}, 8.25, false, Qt::AlignLeft},
        {"2", {400, 2520, 500, 190}, 8.25, false, Qt::AlignRight},
        {"4,00", {4300, 2520, 1440, 190}, 8.25, false, Qt::AlignRight},
        {"B", {500, 2850, 2000, 225}, 9.75, true, Qt::AlignLeft},
        {"CAIO", {400, 3200, 3000, 190}, 8.25, false, Qt::AlignLeft},
        {"1.000,00", {4300, 3470, 1440, 190}, 8.25, false, Qt::AlignRight},
        {"1.004,00", {4300, 3750, 1440, 225}, 9.75, true, Qt::AlignRight},
        {"rodapé", {300, 9300, 1000, 190}, 8.25, false, Qt::AlignLeft},
    };
    // Holds pointers into the canvas's own list, so c must not be drawn on again while they are in
    // use.
    std::vector<const Op*> texts;
    for (const Op& op : c.ops())
        if (op.kind == RecordingCanvas::Kind::Text) texts.push_back(&op);
    for (const Expect& e : expected) {
        const QString text = QString::fromUtf8(e.text);
        // Text alone is not enough to pick an op: the page number and the page count are both "1"
        // here and differ only in position, 6100 against 6800 across.
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const Op* op) {
            return op->text == text && op->box.topLeft() == e.box.topLeft();
        });
        // Names the text and place that were not found, and stops before the end iterator would be
        // dereferenced below.
        QVERIFY2(found != texts.end(), qPrintable(text + QStringLiteral(" at %1,%2").arg(e.box.x()).arg(e.box.y())));
        const Op& op = **found;
        QCOMPARE(op.box.width(), e.box.width());
        QCOMPARE(op.family, QStringLiteral("Arial"));
        QCOMPARE(op.points, e.points);
        QCOMPARE(op.bold, e.bold);
        // The flags may carry vertical alignment and other bits too, so only the horizontal part
        // is compared.
        QCOMPARE(op.flags & Qt::AlignHorizontal_Mask, e.align);
    }
    const auto line = std::find_if(c.ops().begin(), c.ops().end(), [](const Op& op) { return op.kind == RecordingCanvas::Kind::Line; });
    QVERIFY(line != c.ops().end());
    // The line starts at the left margin and at 500 + 700 = 1200 down.
    QCOMPARE(line->box.topLeft(), QPoint(300, 1200));
    // QRect::right() is left + width - 1, so what is checked is the end point, 300 + 7000 = 7300,
    // and not left plus width.
    QCOMPARE(line->box.right(), 7300);
}

void TestReportEngine::pageBreaks_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageRows");
    // Body: 500 + header 1000 = 1500 on page 1, then 500 each page; bottom 9500 - footer 0.
    // Page 1 holds (9500 - 1500) / 500 = 16 rows, later pages (9500 - 500) / 500 = 18.
    QTest::newRow("one row") << 1 << 1 << 1;
    // The sixteenth row ends at 1500 + 16 x 500 = 9500, exactly at the bottom, so a band that just
    // touches the limit still fits and no empty second page follows.
    QTest::newRow("page exactly full") << 16 << 1 << 16;
    QTest::newRow("one more") << 17 << 2 << 1;
    // 16 rows on page 1 and 18 on page 2 make 34; the next case adds one row and needs a third
    // page.
    QTest::newRow("second page exactly full") << 34 << 2 << 18;
    QTest::newRow("three pages") << 35 << 3 << 1;
}

void TestReportEngine::pageBreaks() {
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, lastPageRows);
    ReportLayout r = smallPage();
    Band& header = r.add(BandKind::ReportHeader, 1000);
    header.items.push_back(Item::label(QStringLiteral("Página:"), 0, 0, 700));
    header.items.push_back(Item::pageNumber(800, 0, 345));
    header.items.push_back(Item::label(QStringLiteral("de"), 1200, 0, 285));
    header.items.push_back(Item::pageCount(1500, 0, 285));
    Band& detail = r.add(BandKind::Detail, 500);
    detail.items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Nome"), QStringLiteral("Valor")}, rowsOf(rows)));
    QVERIFY(doc.paginate());
    QCOMPARE(doc.pageCount(), pages);
    const auto drawn = drawAll(doc);
    QCOMPARE(countText(drawn.back(), QStringLiteral("CLIENTE")), lastPageRows);
    // "N de M" on page 1 only: the report header prints once.
    QCOMPARE(drawn.front().texts().mid(0, 4), (QStringList{QStringLiteral("Página:"), QStringLiteral("1"), QStringLiteral("de"), QString::number(pages)}));
    // For two or more pages, row index 16 is the seventeenth row, the first that does not fit on
    // page 1.
    if (pages > 1) {
        QVERIFY(!drawn.at(1).find(QStringLiteral("Página:")));
        // Page 2 starts at the top margin, with the row after page 1's last.
        const Op* first = drawn.at(1).find(QStringLiteral("CLIENTE 016"));
        QVERIFY(first);
        QCOMPARE(first->box.top(), 500);
    }
    // Counting over all pages shows that no row is lost or printed twice at a break.
    int total = 0;
    for (const auto& c : drawn) total += countText(c, QStringLiteral("CLIENTE"));
    QCOMPARE(total, rows);
}

void TestReportEngine::groupsAndTotals() {
    // 30 rows in group A and 5 in group B; a page takes 18 rows, so A splits across pages and its
    // footer, on page 2, carries the whole group's count and sum.
    ReportLayout r = smallPage();
    r.groups = {{QStringLiteral("Grupo")}};
    // A's header takes 500 to 1000 on page 1, leaving room for (9500 - 1000) / 400 = 21 rows. The
    // other nine, N21 to N29, go to page 2, followed by A's footer.
    Band& gh = r.add(BandKind::GroupHeader, 500, 0);
    gh.items.push_back(Item::field(QStringLiteral("Grupo"), 0, 0, 1000));
    r.add(BandKind::Detail, 400).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    Band& gf = r.add(BandKind::GroupFooter, 500, 0);
    gf.items.push_back(Item::count(0, 0, 570));
    gf.items.push_back(Item::label(QStringLiteral("Título(s)"), 700, 0, 1000));
    gf.items.push_back(Item::sum(QStringLiteral("Valor"), 2000, 0, 2000));
    Band& rf = r.add(BandKind::ReportFooter, 500);
    rf.items.push_back(Item::count(0, 0, 570));
    rf.items.push_back(Item::sum(QStringLiteral("Valor"), 2000, 0, 2000));
    std::vector<QVariantList> rows;
    // The totals are kept apart from the engine for comparison: A's 30 rows make 30,435 cents
    // ("304,35"), B's five make 5,160 ("51,60"), and both make 35,595 ("355,95").
    qint64 sumA = 0, sumB = 0;
    for (int i = 0; i < 35; ++i) {
        const bool a = i < 30;
        rows.push_back({a ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("N%1").arg(i), qlonglong(1000 + i)});
        (a ? sumA : sumB) += 1000 + i;
    }
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Grupo"), QStringLiteral("Nome"), QStringLiteral("Valor")}, rows));
    QVERIFY(doc.paginate());
    // One entry for each run of equal group values, not for each page a group touches: A spans two
    // pages and still counts once.
    QCOMPARE(int(doc.pagination().groups.size()), 2);
    const auto drawn = drawAll(doc);
    QVERIFY(doc.pageCount() >= 2);
    QVERIFY(drawn.at(0).find(QStringLiteral("A")));
    // The footer's caption must be missing from page 1: a page break inside a group does not close
    // the group.
    QVERIFY(!drawn.at(0).find(QStringLiteral("Título(s)")));
    const Op* countA = drawn.at(1).find(QStringLiteral("30"));
    QVERIFY(countA);
    QVERIFY(drawn.at(1).find(formatAmount(sumA)));
    QVERIFY(drawn.back().find(QStringLiteral("5")));
    QVERIFY(drawn.back().find(formatAmount(sumB)));
    QVERIFY(drawn.back().find(QStringLiteral("35")));
    QVERIFY(drawn.back().find(formatAmount(sumA + sumB)));
    // The footer follows its group's last row.
    const Op* last = drawn.at(1).find(QStringLiteral("N29"));
    QVERIFY(last);
    // The distance is one detail band, 400 twips, as the row and the count both sit at the top of
    // their bands.
    QCOMPARE(countA->box.top(), last->box.top() + 400);
}

void TestReportEngine::groupHeaderRepeatsAndKeepsItsFirstRow() {
    ReportLayout r = smallPage();
    r.groups = {{QStringLiteral("Grupo")}};
    Band& gh = r.add(BandKind::GroupHeader, 600, 0);
    gh.keepTogether = true;
    gh.repeatOnNewPage = true;
    gh.items.push_back(Item::field(QStringLiteral("Grupo"), 0, 0, 1000));
    r.add(BandKind::Detail, 500).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    // Group A's 17 rows end at 500 + 600 + 17 x 500 = 9600 > 9500, so its 17th row goes to page 2
    // under a repeated header; group B's header then sits at 1600 with room for a row.
    // With 16 rows in A (ending at 9100), B's header would end at 9700: it moves to page 2.
    std::vector<QVariantList> rows;
    // These rows carry only the two columns the source declares; nothing in this layout sums a
    // value.
    for (int i = 0; i < 16; ++i) rows.push_back({QStringLiteral("A"), QStringLiteral("A%1").arg(i)});
    rows.push_back({QStringLiteral("B"), QStringLiteral("B0")});
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Grupo"), QStringLiteral("Nome")}, rows));
    QVERIFY(doc.paginate());
    QCOMPARE(doc.pageCount(), 2);
    const auto drawn = drawAll(doc);
    QVERIFY(!drawn.at(0).find(QStringLiteral("B")));
    // Page 2 opens with B's own header at the top margin. A has ended, so its header is not
    // repeated above, even though the band has repeatOnNewPage set.
    QCOMPARE(drawn.at(1).find(QStringLiteral("B"))->box.top(), 500);
    // The row follows its header: 500 + 600 = 1100.
    QCOMPARE(drawn.at(1).find(QStringLiteral("B0"))->box.top(), 1100);

    // Index 16 is just after A15 and before B0, which keeps each group's rows together. A
    // seventeenth row in A now crosses the page break, the case that calls for a repeated header.
    rows.insert(rows.begin() + 16, {QStringLiteral("A"), QStringLiteral("A16")});
    ReportDocument split(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Grupo"), QStringLiteral("Nome")}, rows));
    QVERIFY(split.paginate());
    const auto pages = drawAll(split);
    QCOMPARE(pages.at(1).texts().mid(0, 2), (QStringList{QStringLiteral("A"), QStringLiteral("A16")}));
}

void TestReportEngine::newPageBeforeSkipsAnEmptyPage() {
    ReportLayout r = smallPage();
    r.groups = {{QStringLiteral("Grupo")}};
    r.add(BandKind::ReportHeader, 700).items.push_back(Item::label(QStringLiteral("TITULO"), 0, 0, 2000));
    Band& gh = r.add(BandKind::GroupHeader, 300, 0);
    // Asks for a new page before each group. Group A must still share page 1 with the title,
    // because no group or row has been printed yet; group B must break although page 1 is used
    // only down to 500 + 700 + 300 + 300 = 1800.
    gh.newPageBefore = true;
    gh.items.push_back(Item::field(QStringLiteral("Grupo"), 0, 0, 1000));
    r.add(BandKind::Detail, 300).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(
        QStringList{QStringLiteral("Grupo"), QStringLiteral("Nome")},
        std::vector<QVariantList>{{QStringLiteral("A"), QStringLiteral("X")}, {QStringLiteral("B"), QStringLiteral("Y")}}));
    QVERIFY(doc.paginate());
    QCOMPARE(doc.pageCount(), 2);
    const auto drawn = drawAll(doc);
    QCOMPARE(drawn.at(0).texts(), (QStringList{QStringLiteral("TITULO"), QStringLiteral("A"), QStringLiteral("X")}));
    QCOMPARE(drawn.at(1).texts(), (QStringList{QStringLiteral("B"), QStringLiteral("Y")}));
}

void TestReportEngine::nestedGroupsAcrossPagesDrawAloneInAnyOrder() {
    // Company A's 50 rows in codes of 7, 1, 25 and 17 rows run over several pages, under a repeated
    // company header; company B follows. Each footer, whatever page it lands on and whichever page
    // is drawn first, carries its whole group's count and sum, right under the group's last row.
    ReportLayout r = smallPage();
    // The outer level comes first: level 0 is Empresa, level 1 is Codigo. The group bands below
    // refer to these indexes.
    r.groups = {{QStringLiteral("Empresa")}, {QStringLiteral("Codigo")}};
    r.add(BandKind::PageHeader, 300).items.push_back(Item::label(QStringLiteral("CABECALHO"), 0, 0, 2000));
    Band& company = r.add(BandKind::GroupHeader, 400, 0);
    company.repeatOnNewPage = true;
    company.keepTogether = true;
    company.items.push_back(Item::field(QStringLiteral("Empresa"), 0, 0, 1000));
    // Unlike the company header, this one is not set to repeat, so a page that goes on inside a
    // code shows only the company's name above the rows.
    Band& code = r.add(BandKind::GroupHeader, 300, 1);
    code.keepTogether = true;
    code.items.push_back(Item::field(QStringLiteral("Codigo"), 0, 0, 1000));
    r.add(BandKind::Detail, 400).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    Band& codeFooter = r.add(BandKind::GroupFooter, 300, 1);
    codeFooter.items.push_back(Item::label(QStringLiteral("Subtotal"), 0, 0, 1000));
    codeFooter.items.push_back(Item::count(1200, 0, 570));
    codeFooter.items.push_back(Item::sum(QStringLiteral("Valor"), 2000, 0, 2000));
    Band& companyFooter = r.add(BandKind::GroupFooter, 300, 0);
    companyFooter.items.push_back(Item::label(QStringLiteral("Total"), 0, 0, 1000));
    companyFooter.items.push_back(Item::count(1200, 0, 570));
    companyFooter.items.push_back(Item::sum(QStringLiteral("Valor"), 2000, 0, 2000));
    // The body runs from 800, under the page header, to 9500 - 300 = 9200. Codes 01 and 02 end at
    // 5600 and code 03's header at 5900, so only eight of its 25 rows fit on page 1. Its subtotal
    // on page 2 must therefore include rows that page does not draw.
    Band& pageFooter = r.add(BandKind::PageFooter, 300);
    pageFooter.items.push_back(Item::pageNumber(0, 0, 345));
    pageFooter.items.push_back(Item::pageCount(400, 0, 345));

    struct Run {
        QString company, code;
        int rows;
    };
    // Runs are listed in print order. Code 01 comes back under company B and must be totalled
    // there as a group of its own.
    const std::vector<Run> runs = {{QStringLiteral("A"), QStringLiteral("01"), 7}, {QStringLiteral("A"), QStringLiteral("02"), 1},
                                   {QStringLiteral("A"), QStringLiteral("03"), 25}, {QStringLiteral("A"), QStringLiteral("04"), 17},
                                   {QStringLiteral("B"), QStringLiteral("01"), 3}};
    std::vector<QVariantList> rows;
    QStringList expected;  // the footers' texts, in order
    qint64 companySum = 0;
    int companyRows = 0;
    for (size_t g = 0; g < runs.size(); ++g) {
        qint64 sum = 0;
        for (int i = 0; i < runs[g].rows; ++i) {
            // Values rise with the row number over the whole report, so taking in a wrong row
            // changes the sum. Code 01 has 100 to 700, which is 2,800 cents or "28,00"; company
            // A's 50 rows make 127,500, or "1.275,00".
            const qlonglong value = 100 * qlonglong(rows.size() + 1);
            rows.push_back({runs[g].company, runs[g].code, QStringLiteral("N%1").arg(rows.size(), 2, 10, QLatin1Char('0')), value});
            sum += value;
        }
        companySum += sum;
        companyRows += runs[g].rows;
        expected << QStringLiteral("Subtotal") << QString::number(runs[g].rows) << formatAmount(sum);
        // A company ends at the last run or where the next run has another company; the first test
        // keeps runs[g + 1] in range. Its total is added after the code's subtotal, as the inner
        // group closes first.
        if (g + 1 == runs.size() || runs[g + 1].company != runs[g].company) {
            expected << QStringLiteral("Total") << QString::number(companyRows) << formatAmount(companySum);
            companySum = 0;
            companyRows = 0;
        }
    }
    const QStringList columns{QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Valor")};
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(columns, rows));
    QVERIFY(doc.paginate());
    const int pages = doc.pageCount();
    QVERIFY(pages >= 3);

    // The last page first, then the others backwards, each alone; then all in order, read onward.
    std::vector<RecordingCanvas> backwards(pages);
    // Going backwards, no page can rely on counts or sums left over from painting the pages before
    // it.
    for (int p = pages; p >= 1; --p) doc.paintPage(backwards[p - 1], p);
    for (int p = 1; p <= pages; ++p) {
        RecordingCanvas onward;
        doc.paintPage(onward, p, ReportDocument::Reading::Onward);
        QCOMPARE(onward.texts(), backwards[p - 1].texts());
    }
    doc.releaseRows();

    QStringList footers;
    int details = 0;
    for (int p = 0; p < pages; ++p) {
        const RecordingCanvas& page = backwards[p];
        const QStringList texts = page.texts();
        // The page header is the first thing drawn and the page footer the last, so both can be
        // checked by their place in the list.
        QCOMPARE(texts.first(), QStringLiteral("CABECALHO"));
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{QString::number(p + 1), QString::number(pages)}));
        // A page that goes on with company A opens with its header again.
        if (p > 0 && texts.at(1) != QStringLiteral("B")) QCOMPARE(texts.at(1), QStringLiteral("A"));
        for (int i = 0; i < texts.size(); ++i) {
            // Only detail names start with N in this layout. The counter runs on across pages, so
            // a skipped, repeated or misplaced row makes the next name differ.
            if (texts.at(i).startsWith(QLatin1Char('N'))) {
                QCOMPARE(texts.at(i), QStringLiteral("N%1").arg(details, 2, 10, QLatin1Char('0')));
                ++details;
            }
            // Caption, count and sum are drawn in the order they were added, so the three texts
            // from the caption on are the whole footer.
            if (texts.at(i) == QStringLiteral("Subtotal") || texts.at(i) == QStringLiteral("Total"))
                footers << texts.mid(i, 3);
        }
        // The first subtotal sits right under its code's last row.
        if (const Op* first = page.find(QStringLiteral("Subtotal")); first && footers.size() == 3) {
            const Op* last = page.find(QStringLiteral("N06"));
            QVERIFY(last);
            QCOMPARE(first->box.top(), last->box.top() + 400);
        }
    }
    QCOMPARE(details, int(rows.size()));
    // Compares every subtotal and total of the report at once, in print order, with those worked
    // out from the runs.
    QCOMPARE(footers, expected);
}

void TestReportEngine::emptyReportIsOnePage() {
    ReportLayout r = smallPage();
    Band& header = r.add(BandKind::ReportHeader, 500);
    header.items.push_back(Item::pageNumber(0, 0, 300));
    header.items.push_back(Item::pageCount(400, 0, 300));
    r.add(BandKind::Detail, 300).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    r.add(BandKind::ReportFooter, 300).items.push_back(Item::count(0, 0, 570));
    // With no rows there is still one page to print: the report header and footer appear, no
    // detail is drawn, and the count is 0 instead of blank.
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Nome")}, std::vector<QVariantList>{}));
    QVERIFY(doc.paginate());
    QCOMPARE(doc.pageCount(), 1);
    RecordingCanvas c;
    doc.paintPage(c, 1);
    QCOMPARE(c.texts(), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
}

void TestReportEngine::pageIsDrawnFromItsOwnRows() {
    ReportLayout r = smallPage();
    r.add(BandKind::Detail, 500).items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3000));
    auto source = std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Nome"), QStringLiteral("Valor")}, rowsOf(1000));
    ReportDocument doc(r, source);
    QVERIFY(doc.paginate());
    // Pagination reads the source in a single pass. From here on, the counter shows how many
    // readings painting costs.
    QCOMPARE(source->opened(), 1);
    QCOMPARE(doc.pageCount(), 56);  // 18 rows a page
    RecordingCanvas last;
    // The first 55 pages take 55 x 18 = 990 rows, so page 56 starts at index 990 and holds the
    // last 10. One new reading is opened for it.
    doc.paintPage(last, 56);
    QCOMPARE(source->opened(), 2);
    QCOMPARE(last.texts().first(), QStringLiteral("CLIENTE 990"));
    QCOMPARE(last.texts().size(), 10);
    RecordingCanvas middle;
    doc.paintPage(middle, 20);
    // Nineteen pages come before page 20, so it starts at 19 x 18 = 342 and ends at 359.
    QCOMPARE(middle.texts().first(), QStringLiteral("CLIENTE 342"));
    QCOMPARE(middle.texts().last(), QStringLiteral("CLIENTE 359"));

    // Pages in order read on from one query, and draw what pages alone draw.
    const int before = source->opened();
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // The two ways of painting take turns on purpose: a page painted alone must not disturb
        // the place where the onward reading stands.
        RecordingCanvas alone, onward;
        doc.paintPage(alone, p);
        doc.paintPage(onward, p, ReportDocument::Reading::Onward);
        QCOMPARE(onward.texts(), alone.texts());
    }
    // Each of the 56 pages painted alone opens a reading, while the onward pages share one: 2 x 56
    // - 55 = 57 more than before.
    QCOMPARE(source->opened(), before + 2 * doc.pageCount() - (doc.pageCount() - 1));
    doc.releaseRows();
    RecordingCanvas again;
    doc.paintPage(again, 20, ReportDocument::Reading::Onward);  // a jump opens a new reading
    QCOMPARE(again.texts(), middle.texts());
}

void TestReportEngine::valuesAreCondensedToTheirBox_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("condensed");
    QTest::newRow("fits: as it is") << "ANA" << int(Align::Left) << false;
    QTest::newRow("too long: whole, condensed") << "MARIA APARECIDA DOS SANTOS OLIVEIRA" << int(Align::Left)
                                                << true;
    // W is among the widest letters, so this case needs far stronger condensing than an ordinary
    // name.
    QTest::newRow("30 W: whole, condensed") << QString(30, QLatin1Char('W')) << int(Align::Left) << true;
    QTest::newRow("right-aligned amount, too long") << "1.234.567.890,12" << int(Align::Right) << true;
}

// A value wider than its box keeps every character and is drawn condensed to the box's width;
// a caption keeps its own width (it may overflow).
void TestReportEngine::valuesAreCondensedToTheirBox() {
    QFETCH(QString, value);
    QFETCH(int, align);
    QFETCH(bool, condensed);
    ReportLayout r = smallPage();
    Band& detail = r.add(BandKind::Detail, 300);
    // The box is 1,000 twips wide. The caption starts at 2000, clear of it, so the ink of the two
    // can be told apart in the image below.
    detail.items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 1000, {}, Align(align)));
    detail.items.push_back(Item::label(QStringLiteral("UM TEXTO FIXO BEM LONGO"), 2000, 0, 500));
    ReportDocument doc(r, std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Nome")},
                                                           std::vector<QVariantList>{{value}}));
    QVERIFY(doc.paginate());
    RecordingCanvas c;
    doc.paintPage(c, 1);
    // Looks for the full value, so a text cut short to fit would not be found.
    const RecordingCanvas::Op* shown = c.find(value);
    QVERIFY2(shown, qPrintable(c.texts().join(QLatin1Char('|'))));
    const qreal advance = textAdvance(reportFont(QStringLiteral("Arial"), 8.25), value);
    // Checks the test data against the font in use: if a value marked as too long did fit, the
    // branches below would prove nothing.
    QCOMPARE(advance > 1000, condensed);
    if (condensed) {
        QVERIFY(shown->scaleX < 1);
        QCOMPARE(qRound(advance * shown->scaleX), 1000);  // fills its box, edge to edge
    } else {
        QCOMPARE(shown->scaleX, 1.0);
    }
    const RecordingCanvas::Op* caption = c.find(QStringLiteral("UM TEXTO FIXO BEM LONGO"));
    QVERIFY(caption);
    QCOMPARE(caption->scaleX, 1.0);

    // Drawn on a page (the box from 300 to 1300 twips, the left margin being 300): condensed
    // text ends inside its box, where whole text at its own width would run on.
    constexpr int dpi = 288;
    // At 288 dpi a pixel is 5 twips: the box from 300 to 1300 covers pixels 60 to 260.
    auto px = [](qreal twips) { return int(twips * dpi / 1440); };
    QImage image = previewImage(QSize(3000, 900), dpi);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        beginTwips(painter, image);
        PainterCanvas canvas(painter);
        doc.paintPage(canvas, 1);
    }
    int leftInk = image.width(), rightInk = -1;
    // Stops at 2300 twips, pixel 460, where the caption starts (left margin 300 + 2000), so its
    // ink is not taken for the value's. Columns are visited from left to right, so the last dark
    // one seen is the right edge.
    for (int x = 0; x < px(2300); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                leftInk = qMin(leftInk, x);
                rightInk = x;
            }
    const QString where = QStringLiteral("%1..%2").arg(leftInk).arg(rightInk);
    // Two pixels of slack on either side allow for smoothed glyph edges.
    QVERIFY2(leftInk >= px(300) - 2 && rightInk <= px(1300) + 2, qPrintable(where));
    // Keeps the text from being shrunk more than needed: a full box is 200 pixels wide and its ink
    // must span at least 188, the difference allowing for the blank space around the outer
    // letters. It also fails when nothing was drawn, since rightInk is then still -1.
    QVERIFY2(rightInk - leftInk >= px(qMin(advance, 1000.0)) - 12, qPrintable(where));
}

void TestReportEngine::advanceMatchesTheLaidOutText_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // Pairs such as AV and TA are commonly kerned, so adding up single letter widths can give a
    // different result from the laid-out text.
    QTest::newRow("name") << "Arial" << 8.25 << false << "AVENIDA TAVARES LTDA";
    QTest::newRow("accents") << "Arial" << 9.75 << true << "CRÍTICA DE RETORNO DE DÉBITO NORMAL";
    // The letters ffi, fi and fl may be joined into single glyphs by the font, which can change
    // the width.
    QTest::newRow("ligature letters") << "Arial" << 12.0 << false << "office file flow";
    QTest::newRow("amount") << "Arial" << 8.25 << false << "1.234.567,89";
    QTest::newRow("monospace") << "Courier New" << 9.0 << false << "SEQUENCIAL   DATA GERAÇÃO";
    // The dash and the euro sign lie outside Latin-1, so a width table limited to those 256
    // characters would not cover them.
    QTest::newRow("beyond latin-1") << "Arial" << 8.25 << false << "Débito – valor € 5";
}

void TestReportEngine::advanceMatchesTheLaidOutText() {
    // Right-aligned and centred text is placed by this advance; it must be what Qt lays out.
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    const QFont font = reportFont(family, points, bold);
    const qreal laidOut = QFontMetricsF(font).horizontalAdvance(text);
    QVERIFY2(qAbs(textAdvance(font, text) - laidOut) < 2.0,
             qPrintable(QStringLiteral("%1 against %2").arg(textAdvance(font, text)).arg(laidOut)));
}

void TestReportEngine::seekStartsAtTheRow_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("distinct") << QStringList{"ANA", "BIA", "CAIO", "DAVI"};
    QTest::newRow("repeated names") << QStringList{"ANA", "ANA", "ANA", "BIA", "BIA"};
    // In SQL a comparison with NULL is neither true nor false, so a plain "greater than" or
    // "equals" on the key would lose these rows. SQLite sorts NULLs first.
    QTest::newRow("null names") << QStringList{QString(), QString(), "ANA", QString(), "BIA"};
    // An empty string and NULL are different values to the database and sort apart, so a key has
    // to keep the difference.
    QTest::newRow("empty and null") << QStringList{"", QString(), "", "ZE"};
}

void TestReportEngine::seekStartsAtTheRow() {
    // Every row's key, used as a start, gives exactly the rows from that one on.
    QFETCH(QStringList, names);
    zav::store::DbError error;
    // Declared before the database, so it is destroyed after it: the file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    zav::store::Database db = zav::store::Database::open(dir.filePath(QStringLiteral("t.db")), QStringLiteral("chave"), &error,
                                                         zav::store::Database::Mode::Create);
    QVERIFY2(db.isOpen(), qPrintable(error.text()));
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (grupo TEXT, nome TEXT, id INTEGER PRIMARY KEY)")));
    for (int i = 0; i < names.size(); ++i) {
        auto insert = db.prepare(QStringLiteral("INSERT INTO t (grupo, nome, id) VALUES (?1, ?2, ?3)"));
        // Every second row has a NULL group, so the first sort column has NULLs in every data set.
        // Ids count down from 10, against the order of insertion, so rows that come back merely in
        // insertion order are noticed.
        insert.bind(1, i % 2 ? QVariant() : QVariant(QStringLiteral("G"))).bind(2, names.at(i).isNull() ? QVariant() : QVariant(names.at(i))).bind(3, 10 - i);
        QVERIFY(insert.exec());
    }
    SqlRowSource source(db);
    // The filter lets every row in, as the ids run from 10 down to 6 at the lowest. It is there so
    // that its bound value has to work alongside those of the key. Sorting ends with id, which is
    // unique: without it, rows with equal group and name would share a key and could not be told
    // apart.
    source.column(QStringLiteral("nome"), QStringLiteral("nome")).column(QStringLiteral("id"), QStringLiteral("id"))
        .from(QStringLiteral("t"), QStringLiteral("id > ?1"), {0})
        .orderBy({QStringLiteral("grupo"), QStringLiteral("nome"), QStringLiteral("id")});
    std::vector<qlonglong> all;
    std::vector<RowKey> keys;
    // Asks for id alone, so value(0) is the id although nome was declared first. With names ANA,
    // BIA, CAIO and DAVI the ids come as 9, 7, 10, 8: the NULL groups first, then group G.
    auto cursor = source.open({QStringLiteral("id")});
    while (cursor->next()) {
        all.push_back(cursor->value(0).toLongLong());
        keys.push_back(cursor->key());
    }
    // next() also returns false when the query fails, so the error has to be checked before the
    // rows are taken as complete.
    QVERIFY(!cursor->error().isError());
    QCOMPARE(int(all.size()), names.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // The start row itself is included. In the example above, the key of the third row gives
        // 10, 8.
        auto from = source.open({QStringLiteral("id")}, &keys[i]);
        std::vector<qlonglong> rest;
        while (from->next()) rest.push_back(from->value(0).toLongLong());
        QVERIFY2(!from->error().isError(), qPrintable(from->error().text()));
        QCOMPARE(rest, std::vector<qlonglong>(all.begin() + i, all.end()));
        // A page's read: at most its rows.
        auto page = source.open({QStringLiteral("id")}, &keys[i], 2);
        std::vector<qlonglong> two;
        while (page->next()) two.push_back(page->value(0).toLongLong());
        // Near the end fewer than two rows remain, so the expected range is cut at the end of the
        // list: the last key gives just one row.
        QCOMPARE(two, std::vector<qlonglong>(all.begin() + i, all.begin() + std::min(all.size(), i + 2)));
    }
}

// Starts a Qt application object as well, which the font and painter tests need. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
