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
#include "reports/PainterSurface.h"
#include "reports/Twips.h"
#include "store/Connection.h"
#include "reports/ui/FrmRetorno.h"
#include "reports/ui/PrinterChoice.h"
#include "widgets/WindowCatalog.h"

using namespace zav;
using namespace zav::test;

namespace {

// Opens the window as the file chooser does: the shared values set, the mode in its tag.
std::unique_ptr<ui::FrmRetorno> openCritique(const QString& name, const QString& tag = QStringLiteral("4")) {
    state().nmArquivo = name;
    ui::ZavDialog* created = ui::WindowCatalog::create(QStringLiteral("frmRetorno"), nullptr);
    auto* window = qobject_cast<ui::FrmRetorno*>(created);
    if (!window) {
        delete created;
        return nullptr;
    }
    window->setTag(tag);
    window->show();
    QCoreApplication::processEvents();  // the first activation runs after the window is shown
    QCoreApplication::processEvents();
    return std::unique_ptr<ui::FrmRetorno>(window);
}

QPushButton* cmd(ui::FrmRetorno& w, int index) {
    return w.findChild<QPushButton*>(QStringLiteral("Cmd%1").arg(index));
}

// "page, '<<' enabled, '>>' enabled" as "2 +-".
QString arrowState(ui::FrmRetorno& w) {
    return QStringLiteral("%1 %2%3")
        .arg(w.Pagina_Atual())
        .arg(cmd(w, 0)->isEnabled() ? '+' : '-')
        .arg(cmd(w, 1)->isEnabled() ? '+' : '-');
}

// Page 1 of the critique of the file in the shared state, drawn by its kind's routine on the
// surface: what the window is to show.
void drawFirstPage(reports::DrawingSurface& surface, const QString& name) {
    const QString kind = name.right(3).toLower();
    if (kind == QLatin1String("dbt"))
        reports::Imprimir_Retorno_aux(surface, state().nrRemessa, name, 1, store::mainDb());
    else if (kind == QLatin1String("rap"))
        reports::Imprimir_Retorno_rap(surface, name, reports::Preview, state().sta);
    else
        reports::Imprimir_Retorno_rel(surface, name, reports::Preview, state().sta);
}

// The texts of page 1 as the routine draws them, each as "x,y text".
QStringList firstPageTexts(const QString& name) {
    reports::RecordingSurface recording;
    drawFirstPage(recording, name);
    QStringList texts;
    for (const auto& d : recording.texts(1)) texts << QStringLiteral("%1,%2 %3").arg(d.x).arg(d.y).arg(d.text);
    return texts;
}

// The same page drawn on an image like the window's own (size, resolution, pixel ratio).
QImage firstPageImage(const QString& name, const QImage& like) {
    QImage image(like.size(), like.format());
    image.setDotsPerMeterX(like.dotsPerMeterX());
    image.setDotsPerMeterY(like.dotsPerMeterY());
    image.setDevicePixelRatio(like.devicePixelRatio());
    image.fill(Qt::white);
    {
        reports::PainterSurface surface(image, 1);
        drawFirstPage(surface, name);
    }
    return image;
}

int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// Prints to a PDF file in place of the print dialog.
class PdfPrinting {
public:
    explicit PdfPrinting(const QString& file, bool accept = true) {
        ui::setPrintDialogHook([file, accept, this](QPrinter& printer, QWidget*) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return accept;
        });
    }
    ~PdfPrinting() { ui::setPrintDialogHook({}); }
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
    void debitReturnWithoutRows();
    void printsToTheChosenPrinter();
    void visualizarOpensTheReport();
};

void TestFrmRetorno::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("says");  // texts of the page shown, as "x,y text"
    const QString dbtTitle = QStringLiteral("800,1000 ") + QString(13, QLatin1Char(' ')) +
                             QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL");
    const QString fileTitle =
        QStringLiteral("800,1000 ") + QString(21, QLatin1Char(' ')) + QStringLiteral("CRÍTICA DE RETORNO");
    QTest::newRow("dbt in capitals") << "RET0077.DBT" << "Visualizar Retorno" << "Visualizar"
                                     << QStringList{dbtTitle, "2000,2900 RET0077.DBT", "780,4400 CLIENTE 00",
                                                    "780,4900 CLIENTE 02"};
    QTest::newRow("dbt") << "RET0077.Dbt" << "Visualizar Retorno" << "Visualizar"
                         << QStringList{dbtTitle, "2000,2900 RET0077.Dbt", "780,4400 CLIENTE 00",
                                        "780,4900 CLIENTE 02"};
    QTest::newRow("rel") << "RET0077.Rel" << "Imprimir Retorno" << "Imprimir"
                         << QStringList{fileTitle, "2000,1800 RET0077.Rel", "780,2300 LINHA 001",
                                        "780,3100 LINHA 005"};
    QTest::newRow("rap") << "RET0077.rAP" << "Imprimir Retorno" << "Imprimir"
                         << QStringList{fileTitle, "2000,1800 RET0077.rAP"};
}

void TestFrmRetorno::kinds() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QStringList, says);
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("CLIENTE")));
    writeNumberedLines(env, name, 5);
    state().nrRemessa = 77;

    auto window = openCritique(name);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(cmd(*window, 2)->text(), caption);
    QCOMPARE(cmd(*window, 3)->text(), QStringLiteral("&Sair"));
    QCOMPARE(arrowState(*window), QStringLiteral("1 --"));
    QVERIFY(env.dialogs().shown().isEmpty());
    // The window shows page 1 of its kind's critique of that file: what that page says, read
    // from the routine on a recording, and the window's image is exactly that page drawn.
    const QStringList texts = firstPageTexts(name);
    for (const QString& text : says) QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + texts.join('\n')));
    const QImage& page = window->previewImage();
    QVERIFY(!page.isNull());
    QVERIFY(page == firstPageImage(name, page));
    QCOMPARE(state().semDados, 0);

    QTest::mouseClick(cmd(*window, 3), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestFrmRetorno::arrows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");      // rows of the debit return, or lines of the file
    QTest::addColumn<QString>("clicks");  // '<' and '>' in turn
    QTest::addColumn<QStringList>("states");  // at the start, then after each click
    QTest::newRow("11 rows") << "R.Dbt" << 11 << "><" << QStringList{"1 --", "1 --", "1 --"};
    QTest::newRow("22 rows") << "R.Dbt" << 22 << ">>" << QStringList{"1 -+", "2 +-", "2 +-"};
    QTest::newRow("23 rows") << "R.Dbt" << 23 << ">><<<"
                             << QStringList{"1 -+", "2 ++", "3 +-", "2 ++", "1 -+", "1 -+"};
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
    state().nrRemessa = 77;

    auto window = openCritique(name);
    QVERIFY(window);
    QStringList seen{arrowState(*window)};
    QImage previous = window->previewImage();
    for (QChar click : clicks) {
        const int before = window->Pagina_Atual();
        QTest::mouseClick(cmd(*window, click == QLatin1Char('<') ? 0 : 1), Qt::LeftButton);
        seen << arrowState(*window);
        // A page turn draws the new page.
        if (window->Pagina_Atual() != before) QVERIFY2(window->previewImage() != previous, qPrintable(seen.join(",")));
        previous = window->previewImage();
    }
    QCOMPARE(seen, states);
}

void TestFrmRetorno::debitReturnWithoutRows() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 78, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("OUTRO")));
    state().nrRemessa = 77;
    auto window = openCritique(QStringLiteral("RET0077.Dbt"));
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QCOMPARE(state().semDados, 1);
    QCOMPARE(env.dialogs().shown().size(), 1);
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("Não há registros que atendam\n")));
}

void TestFrmRetorno::printsToTheChosenPrinter() {
    TestEnv env;
    critiqueDatabase(env);
    writeNumberedLines(env, QStringLiteral("LONG.Rel"), 200);
    const QString pdf = env.path(QStringLiteral("out.pdf"));
    auto window = openCritique(QStringLiteral("LONG.Rel"), QStringLiteral("5"));
    QVERIFY(window);
    const QImage preview = window->previewImage();
    {
        // Cancelled in the print dialog: nothing printed, nothing said.
        PdfPrinting printing(pdf, false);
        QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
        QCOMPARE(printing.asked, 1);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(env.dialogs().shown().isEmpty());
    }
    PdfPrinting printing(pdf);
    QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
    QCOMPARE(printing.asked, 1);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Fim da Impressão...")});
    QCOMPARE(pdfPages(pdf), 4);
    // The preview stays as it was, and the window open.
    QCOMPARE(window->previewImage(), preview);
    QVERIFY(window->isVisible());
}

void TestFrmRetorno::visualizarOpensTheReport() {
    TestEnv env;
    store::Database& db = critiqueDatabase(env);
    addReturnRows(db, 77, rowsOfCode(QStringLiteral("00"), 3, QStringLiteral("CLIENTE")));
    state().nrRemessa = 77;
    qint32 reportFor = -1;
    // A stand-in for the designer report: notes the return it is shown for and closes.
    ui::WindowCatalog::add(QStringLiteral("DataReport3"), [&reportFor](QWidget* parent) {
        auto* report = new ui::ZavDialog(parent);
        QTimer::singleShot(0, report, [report, &reportFor] {
            reportFor = state().nrRemessa;
            report->reject();
        });
        return report;
    });
    auto window = openCritique(QStringLiteral("RET0077.Dbt"));
    QVERIFY(window);
    QTest::mouseClick(cmd(*window, 2), Qt::LeftButton);
    QCOMPARE(reportFor, 77);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TestFrmRetorno)
#include "tst_frmretorno.moc"
