/*
 * Opens report viewers over a test database and checks paging, zoom, PDF saving, a failed load and
 * the choice of pages to print. Most tests build a TestEnv, fill its database, open a viewer,
 * drive it by key presses or direct calls, and read back its state, the saved file or the recorded
 * drawing. The database is filled before the viewer is shown, because the report is loaded once
 * the window is up. The PDF chooser and the write limit live outside the viewer, so a test that
 * sets one puts it back before it checks the outcome.
 */
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

#include "lots/LotFixture.h"
#include "reports/Format.h"
#include "reports/ui/PrintOutput.h"
#include "reports/ui/DataReports.h"
#include "reports/ui/ReportViewer.h"
#include "support/Files.h"
#include "support/PdfText.h"
#include "store/FileTransfer.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"

#include <QPrinter>

using namespace zav;
using namespace zav::reports;
using zav::reports::ui::ReportViewer;

namespace {

// A viewer shown and loaded in the test's run context.
std::unique_ptr<ReportViewer> show(zav::ui::ZavDialog* window) {
    // The cast is unchecked, so the window passed in must really be a ReportViewer. The returned
    // pointer owns it even though it has a parent: callers declare their TestEnv first, so the
    // viewer is destroyed first and leaves the parent's child list in time.
    std::unique_ptr<ReportViewer> viewer(static_cast<ReportViewer*>(window));
    viewer->show();
    // Lets the work queued by show() run, so callers can read the page count or the document at
    // once.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    return viewer;
}

// A viewer from the catalog, shown and loaded.
std::unique_ptr<ReportViewer> openViewer(test::TestEnv& env, zav::ui::WindowId name) {
    return show(zav::ui::WindowCatalog::create(name, env.windowParent()));
}

void addClients(store::Database& db, int n) {
    store::Transaction tx(db);
    // The number is padded to three digits, so client 7 is "CLIENTE 007" and sorting by name gives
    // the same order as sorting by number.
    for (int i = 0; i < n; ++i)
        test::addClient(db, test::validAccount(i), QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')));
    tx.commit();
}

}  // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills a table
// for the slot of the same name, which then runs once per row.
class TestReportViewer : public QObject {
    Q_OBJECT
private slots:
    void everyReportIsInTheCatalog();
    void pagesWithTheKeys();
    void zoom();
    void savesThePdf();
    void savePdfAsksAndRefuses_data();
    void savePdfAsksAndRefuses();
    void borderoOfTheChosenLot();
    void aFailedQueryIsShownAndCloses();
    void printRangeNamesItsPages();
};

void TestReportViewer::everyReportIsInTheCatalog() {
    using zav::ui::WindowId;
    for (WindowId report : {WindowId::DataReport10, WindowId::DataReport11, WindowId::Resumo_Debitos})
        QVERIFY2(zav::ui::WindowCatalog::has(report), qPrintable(QString::number(int(report))));
}

void TestReportViewer::pagesWithTheKeys() {
    test::TestEnv env;
    addClients(env.withDatabase(), 100);  // three pages
    auto viewer = openViewer(env, zav::ui::WindowId::DataReport10);
    QCOMPARE(viewer->pageCount(), 3);
    QCOMPARE(viewer->currentPage(), 1);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Clientes Cadastrados"));
    QWidget* area = viewer->findChild<QWidget*>(QStringLiteral("areaPagina"));
    QVERIFY(area);
    QTest::keyClick(area, Qt::Key_PageDown);
    QCOMPARE(viewer->currentPage(), 2);
    QTest::keyClick(area, Qt::Key_End);
    QCOMPARE(viewer->currentPage(), 3);
    // Page Down on the last page, and Page Up on the first one below, must leave the page where it
    // is: no wrap and no page 0 or 4.
    QTest::keyClick(area, Qt::Key_PageDown);
    QCOMPARE(viewer->currentPage(), 3);
    QTest::keyClick(area, Qt::Key_Home);
    QCOMPARE(viewer->currentPage(), 1);
    QTest::keyClick(area, Qt::Key_PageUp);
    QCOMPARE(viewer->currentPage(), 1);
    // "Go to page": Ctrl+G, the number, Enter.
    auto* box = viewer->findChild<QSpinBox*>(QStringLiteral("txtPagina"));
    // The shortcut goes to the page area but the digit goes straight to the box. Page 1 is current
    // at this point, so arriving at 2 proves that Return applied the number.
    QTest::keyClick(area, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(viewer->currentPage(), 2);
    QTest::mouseClick(viewer->findChild<QWidget*>(QStringLiteral("btnUltima")), Qt::LeftButton);
    QCOMPARE(viewer->currentPage(), 3);
    // The paint count matters only while the window is visible; a hidden viewer may have painted
    // nothing.
    QVERIFY(viewer->pagePaints() > 0 || !viewer->isVisible());
    QTest::keyClick(area, Qt::Key_Escape);
    QVERIFY(!viewer->isVisible());
    QCOMPARE(viewer->result(), int(QDialog::Rejected));
}

void TestReportViewer::zoom() {
    test::TestEnv env;
    addClients(env.withDatabase(), 5);
    auto viewer = openViewer(env, zav::ui::WindowId::DataReport10);
    QWidget* area = viewer->findChild<QWidget*>(QStringLiteral("areaPagina"));
    // Ctrl+0 gives a known start whatever zoom the viewer opened with. The steps are 0.25 wide:
    // 1.0 goes up to 1.25, then twice down to 0.75.
    QTest::keyClick(area, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 1.0);
    QTest::keyClick(area, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 1.25);
    QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 0.75);
    auto* zoomBox = viewer->findChild<QComboBox*>(QStringLiteral("cboZoom"));
    QCOMPARE(zoomBox->currentText(), QStringLiteral("75%"));
    // Fit page: the whole page inside the area.
    viewer->setZoom(ReportViewer::Zoom::FitPage);
    // The page is measured in twips, 1440 to the inch, and shown at 96 pixels to the inch. At zoom
    // 1.0 an A4 page is therefore about 794 pixels wide (11906 * 96 / 1440) and 1123 high.
    QVERIFY(viewer->zoomFactor() * 11906 * 96 / 1440 <= area->width());
    QVERIFY2(viewer->zoomFactor() * 16838 * 96 / 1440 <= area->height(), qPrintable(QStringLiteral("%1 %2x%3").arg(viewer->zoomFactor()).arg(area->width()).arg(area->height())));
    viewer->setZoom(ReportViewer::Zoom::FitWidth);
    // Only a lower bound: the page must fill more than 80% of the area's width, which leaves room
    // for margins or a scroll bar.
    QVERIFY(viewer->zoomFactor() * 11906 * 96 / 1440 > area->width() * 0.8);
}

void TestReportViewer::savesThePdf() {
    test::TestEnv env;
    addClients(env.withDatabase(), 100);
    const QString file = env.path(QStringLiteral("lista.pdf"));
    QString suggested;
    // Takes the place of the file dialog: it records the name the viewer proposes and answers with
    // a fixed path.
    reports::ui::setPdfFileChooser([&](QWidget*, const QString& name) {
        suggested = name;
        return file;
    });
    auto viewer = openViewer(env, zav::ui::WindowId::DataReport10);
    QTest::keyClick(viewer->findChild<QWidget*>(QStringLiteral("areaPagina")), Qt::Key_S, Qt::ControlModifier);
    // Reset before the checks, because a failed QCOMPARE returns from the test at once and would
    // leave a chooser that refers to destroyed locals.
    reports::ui::setPdfFileChooser({});
    // The proposed name is the window title with its space turned into an underscore.
    QCOMPARE(suggested, QStringLiteral("Clientes_Cadastrados.pdf"));
    QVERIFY(QFile::exists(file));
    const QString text = test::pdfText(file);
    QVERIFY(text.contains(QStringLiteral("CLIENTE 000")));
    QVERIFY(text.contains(QStringLiteral("CLIENTE 099")));
    // The extracted text has one form feed per page, so 100 clients give three.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
}

// "Salvar PDF" over an existing file asks first; the program's own files are never its target;
// a disk that fills up is a failure shown, and the older file stays.
void TestReportViewer::savePdfAsksAndRefuses_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("answer");  // to the question, when one is asked: 0 none, 1 yes, 2 no
    QTest::addColumn<qint64>("room");  // bytes the disk takes; -1 all
    QTest::addColumn<QString>("shown");  // a piece of the one box shown; empty: none
    QTest::addColumn<bool>("written");
    QTest::newRow("a new file") << "novo.pdf" << 0 << qint64(-1) << "" << true;
    QTest::newRow("an existing file, replaced") << "velho.pdf" << 1 << qint64(-1) << "já existe.\rDeseja substitui-lo?"
                                                << true;
    QTest::newRow("an existing file, kept") << "velho.pdf" << 2 << qint64(-1) << "já existe.\rDeseja substitui-lo?"
                                            << false;
    // A name that ends in .pdf gets no second one: a link under it is the way to the database.
    QTest::newRow("a link to the database") << "ligacao.pdf" << 0 << qint64(-1) << "é do próprio programa" << false;
    QTest::newRow("a folder of the program") << "Retornos/lista.pdf" << 0 << qint64(-1)
                                             << "guarda arquivos do próprio programa" << false;
    // The user agrees to replace the file, then writing fails after 3000 bytes. The earlier
    // content must survive although the answer was Yes.
    QTest::newRow("a full disk") << "velho.pdf" << 1 << qint64(3000) << "Não foi possível gravar o arquivo" << false;
}

void TestReportViewer::savePdfAsksAndRefuses() {
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(qint64, room);
    QFETCH(QString, shown);
    QFETCH(bool, written);
    test::TestEnv env;
    addClients(env.withDatabase(), 100);
    const QString file = env.path(chosen);
    const QByteArray older = "older";
    {
        QFile f(env.path(QStringLiteral("velho.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    QVERIFY(QFile::link(env.path(QStringLiteral("ZAV.mdb")), env.path(QStringLiteral("ligacao.pdf"))));
    // Read after the fixture is complete. For the link row this reads ZAV.mdb through the link;
    // for a target that does not exist it is empty, which picks the last branch of the comparison
    // below.
    const QByteArray before = zav::test::fileBytes(file);
    // The answer is queued before the save, since the question comes up inside savePdf().
    if (answer) env.dialogs().answer(answer == 1 ? Answer::Yes : Answer::No);
    reports::ui::setPdfFileChooser([&](QWidget*, const QString&) { return file; });
    // The limit is set only now, so that it cannot hit the fixture's own files, and is lifted with
    // -1 right after the save.
    store::filetesting::failWritesAfter(room);
    auto viewer = openViewer(env, zav::ui::WindowId::DataReport10);
    const QString saved = viewer->savePdf();
    store::filetesting::failWritesAfter(-1);
    reports::ui::setPdfFileChooser({});
    if (shown.isEmpty()) {
        QVERIFY2(env.dialogs().shown().isEmpty(), qPrintable(env.dialogs().texts().join(QLatin1Char('|'))));
    } else {
        // All box texts are joined before the search, because a row can show more than one: with a
        // full disk, the question may come before the failure.
        QVERIFY2(env.dialogs().texts().join(QLatin1Char('|')).contains(shown),
                 qPrintable(env.dialogs().texts().join(QLatin1Char('|'))));
    }
    // savePdf() returns the path written, or an empty string when nothing was saved.
    QCOMPARE(saved.isEmpty(), !written);
    QFile f(file);
    if (written) {
        QVERIFY(test::pdfText(file).contains(QStringLiteral("CLIENTE 099")));
    } else if (!before.isEmpty()) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        QVERIFY(!f.exists());
    }
    // Nothing half-written stays beside it.
    const QStringList hidden = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Hidden | QDir::Files);
    // The listing includes hidden files. A leftover would have ".pdf." inside its name, as in
    // "velho.pdf.x", while "velho.pdf" itself does not match.
    for (const QString& name : hidden) QVERIFY2(!name.contains(QStringLiteral(".pdf.")), qPrintable(name));
}

void TestReportViewer::borderoOfTheChosenLot() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    addClients(db, 3);
    // Three debits of 100 cents go into lot 12. The one added to lot 13 uses the same company and
    // client, so only the lot number keeps it out; if it leaked in, the report would count 4 and
    // total 400.
    for (int i = 0; i < 3; ++i) test::addRow(db, {12, company, test::validAccount(i), qlonglong(100)});
    test::addRow(db, {13, company, test::validAccount(0), qlonglong(100)});
    auto viewer =
        show(reports::ui::borderoViewer(env.windowParent(), 12, QStringLiteral("DAAB0012.txt")));
    QVERIFY(viewer->document());
    QCOMPARE(viewer->document()->rowCount(), 3);
    RecordingCanvas c;
    viewer->document()->paintPage(c, 1);
    QVERIFY(c.find(QStringLiteral("DAAB0012.txt")));
    // The lot's footer: its 3 debits (not lot 13's) and their sum, in their own places.
    auto textAt = [&c](int left, int top) {
        for (const RecordingCanvas::Op& op : c.ops())
            if (op.kind == RecordingCanvas::Kind::Text && op.box.left() == left && op.box.top() == top) return op.text;
        return QString();
    };
    // Only 3 * 285 depends on the data: three rows of 285 each. The sum is 4732, and a fourth row
    // would move the footer down to 5017.
    const int footer = 720 + 1155 + 6 + 1854 + 3 * 285 + 142;
    QCOMPARE(textAt(720 + 4819, footer), QStringLiteral("3"));
    QCOMPARE(textAt(720 + 5457, footer), QStringLiteral("Título(s)"));
    QCOMPARE(textAt(720 + 6520, footer), formatAmount(300));
}

void TestReportViewer::aFailedQueryIsShownAndCloses() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    // The viewer takes a function that builds the document, not a finished one, so the query on a
    // table that does not exist fails while the viewer is loading.
    ReportViewer viewer([&db] {
        auto source = std::make_shared<SqlRowSource>(db);
        source->column(QStringLiteral("x"), QStringLiteral("x")).from(QStringLiteral("ZAV_Nada")).orderBy({QStringLiteral("x")});
        ReportLayout layout;
        layout.add(BandKind::Detail, 300).items.push_back(Item::field(QStringLiteral("x"), 0, 0, 1000));
        return std::make_unique<ReportDocument>(layout, source);
    });
    viewer.show();
    // Polls, because the load and the closing happen in the event loop after show() has returned.
    QTRY_VERIFY(!viewer.isVisible());
    QVERIFY(env.dialogs().lastText().contains(QStringLiteral("ZAV_Nada")));
}

void TestReportViewer::printRangeNamesItsPages() {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    reports::ui::setupPrinter(printer, QStringLiteral("x"));
    QCOMPARE(printer.fullPage(), true);
    QCOMPARE(printer.colorMode(), QPrinter::GrayScale);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // The arguments are the printer, the report's page count and the current page. The extra
    // parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(reports::ui::chosenPages(printer, 4, 2), (QList<int>{1, 2, 3, 4}));
    printer.setPrintRange(QPrinter::PageRange);
    QPageRanges ranges;
    ranges.addRange(1, 2);
    ranges.addPage(4);
    printer.setPageRanges(ranges);
    QCOMPARE(reports::ui::chosenPages(printer, 10, 1), (QList<int>{1, 2, 4}));
    // The same ranges on a report of three pages: page 4 does not exist and is dropped.
    QCOMPARE(reports::ui::chosenPages(printer, 3, 1), (QList<int>{1, 2}));
    printer.setPrintRange(QPrinter::CurrentPage);
    QCOMPARE(reports::ui::chosenPages(printer, 10, 7), QList<int>{7});
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReportViewer)
#include "tst_reportviewer.moc"
