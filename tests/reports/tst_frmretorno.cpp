/*
 * Opens the critique window on prepared returns and files and drives it through its buttons, the
 * mouse wheel and the print step. The expected page comes from the same drawing routines the
 * window's kinds use, run once on a recording for the texts and once on an image for the pixels.
 * Each test builds its own TestEnv and database first, then opens the window, because the window
 * reads its rows or file on opening. Dialogs are observed through the environment, and the print
 * dialog is replaced by a hook.
 */
#include <QWheelEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "CritiqueFixture.h"
#include "reports/DebitCritique.h"
#include "reports/CritiquePage.h"
#include "reports/FileCritique.h"
#include "bankfiles/ui/ReportWindows.h"
#include "reports/PainterSurface.h"
#include "reports/Twips.h"
#include "reports/ui/FrmRetorno.h"
#include "reports/ui/PrinterChoice.h"
#include "reports/ui/ReportViewer.h"

using namespace zav;
using namespace zav::test;

namespace {

// The critique of return 77 (a debit return's number) read from Ret_Proc.
bankfiles::CritiqueRequest requestFor(const QString& name) { return {name, 77, 0}; }

// Opens the window as the file chooser does, on its request.
std::unique_ptr<ui::FrmRetorno> openCritique(TestEnv& env,
                                             const bankfiles::CritiqueRequest& request) {
    // The caller owns the window through the pointer, so the window goes before the TestEnv
    // declared ahead of it in the test.
    auto window = std::make_unique<ui::FrmRetorno>(request, env.windowParent());
    window->show();
    QCoreApplication::processEvents();  // the first activation runs after the window is shown
    QCoreApplication::processEvents();
    return window;
}

QPushButton* cmd(ui::FrmRetorno& w, int index) {
    // The tests use index 0 for back, 1 for forward, 2 for the print or view button and 3 for
    // leaving. A missing button gives null, which the callers dereference without a check.
    return w.findChild<QPushButton*>(QStringLiteral("Cmd%1").arg(index));
}

// "page, '<<' enabled, '>>' enabled" as "2 +-".
QString arrowState(ui::FrmRetorno& w) {
    return QStringLiteral("%1 %2%3")
        .arg(w.Pagina_Atual())
        .arg(cmd(w, 0)->isEnabled() ? '+' : '-')
        .arg(cmd(w, 1)->isEnabled() ? '+' : '-');
}

// Page 1 of the critique of the requested file, drawn by its kind's routine on the surface: what
// the window is to show.
void drawFirstPage(reports::DrawingSurface& surface, TestEnv& env,
                   const bankfiles::CritiqueRequest& request) {
    const QString& name = request.fileName;
    // The ending is compared in lower case, so "RET0077.DBT" and "RET0077.rAP" reach the dbt and
    // rap routines. An ending that is neither of these goes to the rel routine.
    const QString kind = name.right(3).toLower();
    const QString& reprint = env.context().params.reimpressao;
    if (kind == QLatin1String("dbt"))
        reports::Imprimir_Retorno_aux(surface, request.returnNumber, name, 1, env.db());
    else if (kind == QLatin1String("rap"))
        reports::Imprimir_Retorno_rap(surface, name, reports::Preview, request.sta, reprint);
    else
        reports::Imprimir_Retorno_rel(surface, name, reports::Preview, request.sta, reprint);
}

// The texts of page 1 as the routine draws them, each as "x,y text".
QStringList firstPageTexts(TestEnv& env, const bankfiles::CritiqueRequest& request) {
    reports::RecordingSurface recording;
    drawFirstPage(recording, env, request);
    QStringList texts;
    // The position is part of the text compared, so a line that moves on the page fails the test
    // even when its words are right.
    for (const auto& d : recording.texts(1)) texts << QStringLiteral("%1,%2 %3").arg(d.x).arg(d.y).arg(d.text);
    return texts;
}

// The same page drawn on an image like the window's own (size, resolution, pixel ratio).
QImage firstPageImage(TestEnv& env, const bankfiles::CritiqueRequest& request, const QImage& like) {
    // Size and format come from the window's image because two QImages of different size or format
    // never compare equal.
    QImage image(like.size(), like.format());
    image.setDotsPerMeterX(like.dotsPerMeterX());
    image.setDotsPerMeterY(like.dotsPerMeterY());
    image.setDevicePixelRatio(like.devicePixelRatio());
    // A new QImage has undefined pixels, so without the fill the unpainted areas would differ at
    // random from the window's page.
    image.fill(Qt::white);
    {
        // The inner block ends the surface before the image is returned, so nothing is still
        // painting on it.
        reports::PainterSurface surface(image, 1);
        drawFirstPage(surface, env, request);
    }
    return image;
}

int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // The lookahead keeps the page tree's "/Type /Pages" out of the count, leaving one match for a
    // page object. Latin-1 turns each byte into one character, so binary streams do not upset the
    // search.
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// Prints to a PDF file in place of the print dialog.
class PdfPrinting {
public:
    // The hook keeps a pointer to this object for its counter, so the object must stay in scope
    // for as long as a print can be asked for.
    explicit PdfPrinting(const QString& file, bool accept = true) {
        ui::setPrintDialogHook([file, accept, this](QPrinter& printer, QWidget*) {
            ++asked;
            // The printer is turned to the PDF file even when the answer is to be a refusal, so a
            // window that printed in spite of it would leave a file behind for the test to find.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return accept;
        });
    }
    // An empty hook takes this one away, so later prints do not reach a counter that no longer
    // exists.
    ~PdfPrinting() { ui::setPrintDialogHook({}); }
    // Counts how often the window asked, which tells a refused print from one that never came to
    // the dialog.
    int asked = 0;
};

}  // namespace

class TestFrmRetorno : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void arrows_data();
    void arrows();
    void wheelScrollsThePage_data();
    void wheelScrollsThePage();
    void debitReturnWithoutRows();
    void printsToTheChosenPrinter();
    void visualizarOpensTheReport();
    void theChooserOpensItOnItsRequest();
};

void TestFrmRetorno::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sta");  // 1: a reprint, the file in the reprint folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("says");  // texts of the page shown, as "x,y text"
    // The spaces ahead of the title belong to the text the routine draws: 13 for a debit return
    // and 21 for the file kinds.
    const QString dbtTitle = QStringLiteral("800,1000 ") + QString(13, QLatin1Char(' ')) +
                             QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL");
    const QString fileTitle =
        QStringLiteral("800,1000 ") + QString(21, QLatin1Char(' ')) + QStringLiteral("CRÍTICA DE RETORNO");
    // Three rows named CLIENTE 00 to 02 are expected from y 4400 to 4900, which is 250 from one
    // row to the next.
    QTest::newRow("dbt in capitals") << "RET0077.DBT" << 0 << "Visualizar Retorno" << "Visualizar"
                                     << QStringList{dbtTitle, "2000,2900 RET0077.DBT", "780,4400 CLIENTE 00",
                                                    "780,4900 CLIENTE 02"};
    QTest::newRow("dbt") << "RET0077.Dbt" << 0 << "Visualizar Retorno" << "Visualizar"
                         << QStringList{dbtTitle, "2000,2900 RET0077.Dbt", "780,4400 CLIENTE 00",
                                        "780,4900 CLIENTE 02"};
    // Five lines run from y 2300 to 3100, four steps of 200.
    QTest::newRow("rel") << "RET0077.Rel" << 0 << "Imprimir Retorno" << "Imprimir"
                         << QStringList{fileTitle, "2000,1800 RET0077.Rel", "780,2300 LINHA 001",
                                        "780,3100 LINHA 005"};
    QTest::newRow("rel reprinted") << "RET0077.Rel" << 1 << "Imprimir Retorno" << "Imprimir"
                                   << QStringList{fileTitle, "2000,1800 RET0077.Rel",
                                                  "780,2300 LINHA 001", "780,3100 LINHA 005"};
    QTest::newRow("rap") << "RET0077.rAP" << 0 << "Imprimir Retorno" << "Imprimir"
                         << QStringList{fileTitle, "2000,1800 RET0077.rAP"};
}

void TestFrmRetorno::kinds() {
    QFETCH(QString, name);
    QFETCH(int, sta);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QStringList, says);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("CLIENTE")));
    // The file is written for the debit kind too, though its expected rows come from the database.
    writeNumberedLines(env, name, 5);
    // The file is moved, not copied, so a reprint that looked in Ret_Proc would find nothing to
    // show.
    if (sta == 1)  // only in the reprint folder
        QVERIFY(QFile::rename(env.path(QStringLiteral("Ret_Proc/") + name),
                              env.context().params.reimpressao + QLatin1Char('/') + name));
    const bankfiles::CritiqueRequest request{name, 77, sta};

    auto window = openCritique(env, request);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(cmd(*window, 2)->text(), caption);
    QCOMPARE(cmd(*window, 3)->text(), QStringLiteral("&Sair"));
    // Three rows or five lines fit on one page, so both arrows are off.
    QCOMPARE(arrowState(*window), QStringLiteral("1 --"));
    QVERIFY(env.dialogs().shown().isEmpty());
    // The window shows page 1 of its kind's critique of that file: what that page says, read
    // from the routine on a recording, and the window's image is exactly that page drawn.
    const QStringList texts = firstPageTexts(env, request);
    // The texts are checked first because a failure here lists what the page says, while the image
    // comparison below can only tell that something differs.
    for (const QString& text : says) QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + texts.join('\n')));
    const QImage& page = window->previewImage();
    QVERIFY(!page.isNull());
    QVERIFY(page == firstPageImage(env, request, page));

    QTest::mouseClick(cmd(*window, 3), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // The result is still readable after the window has closed, as the window object lives until
    // the end of the test.
    QVERIFY(window->result().hadRows);
}

void TestFrmRetorno::arrows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");      // rows of the debit return, or lines of the file
    QTest::addColumn<QString>("clicks");  // '<' and '>' in turn
    QTest::addColumn<QStringList>("states");  // at the start, then after each click
    // A debit page holds 11 rows: 11 rows stay on page 1, 22 fill two pages and the 23rd opens a
    // third. With one page both arrows are off, so the two clicks must change nothing.
    QTest::newRow("11 rows") << "R.Dbt" << 11 << "><" << QStringList{"1 --", "1 --", "1 --"};
    QTest::newRow("22 rows") << "R.Dbt" << 22 << ">>" << QStringList{"1 -+", "2 +-", "2 +-"};
    // The clicks lead through pages 2, 3, 2 and 1, and the last '<' on page 1 stays there.
    QTest::newRow("23 rows") << "R.Dbt" << 23 << ">><<<"
                             << QStringList{"1 -+", "2 ++", "3 +-", "2 ++", "1 -+", "1 -+"};
    // A page of a file holds 65 lines, so 65 make one page and 66 make two. 200 lines fill three
    // pages with 195 and put the last 5 on a fourth.
    QTest::newRow("rel of one page") << "R.Rel" << 65 << ">" << QStringList{"1 --", "1 --"};
    QTest::newRow("rel of four pages") << "R.Rel" << 200 << ">>><"
                                       << QStringList{"1 -+", "2 ++", "3 ++", "4 +-", "3 ++"};
    QTest::newRow("rap of two pages") << "R.Rap" << 66 << ">" << QStringList{"1 -+", "2 +-"};
}

void TestFrmRetorno::arrows() {
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, clicks);
    QFETCH(QStringList, states);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    if (name.endsWith(QLatin1String("Dbt")))
        addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), count, QStringLiteral("CLIENTE")));
    else
        writeNumberedLines(env, name, count);

    auto window = openCritique(env, requestFor(name));
    QVERIFY(window);
    // The state before any click goes in first, so the expected list is one longer than the
    // clicks.
    QStringList seen{arrowState(*window)};
    QImage previous = window->previewImage();
    for (QChar click : clicks) {
        // The page number is kept from before the click, since a click on a disabled arrow turns
        // no page and must not be asked for a new picture.
        const int before = window->Pagina_Atual();
        QTest::mouseClick(cmd(*window, click == QLatin1Char('<') ? 0 : 1), Qt::LeftButton);
        seen << arrowState(*window);
        // A page turn draws the new page.
        if (window->Pagina_Atual() != before) QVERIFY2(window->previewImage() != previous, qPrintable(seen.join(",")));
        previous = window->previewImage();
    }
    QCOMPARE(seen, states);
}

void TestFrmRetorno::wheelScrollsThePage_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a debit return") << "RET0077.Dbt";
    QTest::newRow("a bank report") << "LONG.Rel";
}

// The wheel over the page moves the page and the scroll bar together, down and back up: the
// page's picture stays where the bar says, never a blank area.
void TestFrmRetorno::wheelScrollsThePage() {
    QFETCH(QString, name);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // Both kinds get more than one page here, 30 rows or 200 lines, though the wheel is only to
    // move within the page shown.
    if (name.endsWith(QLatin1String("Dbt")))
        addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 30, QStringLiteral("CLIENTE")));
    else
        writeNumberedLines(env, name, 200);
    auto window = openCritique(env, requestFor(name));
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("pic_saida_impressao"));
    QVERIFY(area);
    QScrollBar* bar = area->verticalScrollBar();
    // The page must be taller than the view, or the wheel would have nothing to scroll and the
    // checks below would prove nothing.
    QVERIFY(bar->maximum() > 0);
    QWidget* page = area->widget();
    const auto wheel = [&](int steps) {
        // The point is the page's centre in the viewport's coordinates, worked out anew for each
        // call because scrolling moves the page.
        const QPoint at = page->mapTo(area->viewport(), page->rect().center());
        for (int i = 0; i < std::abs(steps); ++i) {
            // One step is a wheel notch of 120, negative for down, so wheel(-3) sends three events
            // of -120.
            QWheelEvent event(QPointF(at), area->viewport()->mapToGlobal(QPointF(at)), {}, QPoint(0, steps < 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &event);
        }
        QCoreApplication::processEvents();
    };
    wheel(-3);
    QVERIFY(bar->value() > 0);
    // The scroll area moves its widget up by the bar's value: at 60 the page's top is at -60.
    QCOMPARE(page->y(), -bar->value());
    // At the bar's maximum the page's lower edge meets the view's lower edge, so no blank strip
    // can follow the page.
    QCOMPARE(page->height(), bar->maximum() + area->viewport()->height());
    // Far more notches up than went down, so the bar must stop at 0 and not pull the page below
    // the top.
    wheel(50);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(page->y(), 0);
}

void TestFrmRetorno::debitReturnWithoutRows() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // The rows belong to return 78 while the request asks for 77, so the table is not empty but
    // has nothing for this window.
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("OUTRO")));
    auto window = openCritique(env, requestFor(QStringLiteral("RET0077.Dbt")));
    QVERIFY(window);
    // The window object exists but does not stay open, and its result tells the caller that there
    // were no rows.
    QVERIFY(!window->isVisible());
    QVERIFY(!window->result().hadRows);
    QCOMPARE(env.dialogs().shown().size(), 1);
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("Não há registros que atendam\n")));
}

void TestFrmRetorno::printsToTheChosenPrinter() {
    TestEnv env;
    critiqueDatabase(env);
    writeNumberedLines(env, QStringLiteral("LONG.Rel"), 200);
    const QString pdf = env.path(QStringLiteral("out.pdf"));
    auto window = openCritique(env, requestFor(QStringLiteral("LONG.Rel")));
    QVERIFY(window);
    const QImage preview = window->previewImage();
    {
        // Cancelled in the print dialog: nothing printed, nothing said.
        PdfPrinting printing(pdf, false);
        QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
        // Exactly one question shows that the button reached the print dialog, so the missing file
        // comes from the refusal.
        QCOMPARE(printing.asked, 1);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(env.dialogs().shown().isEmpty());
    }
    // The first hook's object has gone with its block. If both lived at once, the end of the first
    // would take away the hook of the second.
    PdfPrinting printing(pdf);
    QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
    QCOMPARE(printing.asked, 1);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Fim da Impressão...")});
    // All four pages of the 200 lines are printed, not just the one in the preview.
    QCOMPARE(pdfPages(pdf), 4);
    // The preview stays as it was, and the window open.
    QCOMPARE(window->previewImage(), preview);
    QVERIFY(window->isVisible());
}

void TestFrmRetorno::visualizarOpensTheReport() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("CLIENTE")));
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 2, QStringLiteral("OUTRO")),
                  QStringLiteral("RET0078.Dbt"));
    // The printable critique, once it has read its rows: its title and rows, then it closes.
    QString seen;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    // The report is modal, so the click below does not return until it closes. This timer runs
    // inside that wait and is what reads the report and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* report = qobject_cast<reports::ui::ReportViewer*>(QApplication::activeModalWidget());
        const bool ready = report && report->document() && report->pageCount() > 0;
        // Rows may take a while to load, so the timer keeps asking until there are pages or ten
        // seconds have passed since the clock was started.
        if (!ready && waited.elapsed() < 10000) return;
        poll.stop();
        if (ready)
            seen = report->windowTitle() +
                   QStringLiteral(": %1 rows").arg(report->document()->rowCount());
        // Whatever modal window is up gets closed, even after the time limit, so the test cannot
        // hang. In that case seen stays empty and the comparison fails.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    auto window = openCritique(env, requestFor(QStringLiteral("RET0077.Dbt")));
    QVERIFY(window);
    // The timer starts only once the window is open, so it cannot close a modal window that
    // appears during the opening.
    poll.start(10);
    QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
    // Return 77's rows only, not 78's.
    QCOMPARE(seen, QStringLiteral("Crítica de Retorno: 3 rows"));
    // The critique window does not come back after its report has been closed.
    QVERIFY(!window->isVisible());
}

// The file chooser reaches this window through its registered opener, which gives back the
// window's result.
void TestFrmRetorno::theChooserOpensItOnItsRequest() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    // With no rows for return 77 the call comes back by itself; nothing in this test would click a
    // window shut.
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("OUTRO")));
    ui::ZavDialog chooser(env.windowParent());
    const std::optional<bankfiles::CritiqueResult> result =
        ui::showCritique(requestFor(QStringLiteral("RET0077.Dbt")), chooser);
    // The optional must hold a result before hadRows can be read from it.
    QVERIFY(result);
    QVERIFY(!result->hadRows);
    QVERIFY(
        env.dialogs().lastText().startsWith(QStringLiteral("Não há registros que atendam\n")));
}

QTEST_MAIN(TestFrmRetorno)
#include "tst_frmretorno.moc"
