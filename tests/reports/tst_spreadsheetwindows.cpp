/*
 * Saves lists and reports as CSV or XLSX through the real windows and compares the files' text
 * with known database rows. Each test fills a fresh TestEnv with the same small register, installs
 * a chooser that answers in place of the file dialog, opens a window and triggers the save by key
 * or by call. It then reads the file back and checks the dialogs that were recorded. The home
 * folder and its settings are shared by the whole run, so the folder last saved in carries over
 * from one test to the next.
 */
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QtTest>

#include <QPushButton>
#include <QTableView>

#include "lots/LotFixture.h"
#include "lots/WindowModes.h"
#include "registers/WindowModes.h"
#include "reports/Canvas.h"
#include "reports/ui/DataReports.h"
#include "reports/ui/ReportViewer.h"
#include "support/TestEnv.h"
#include "widgets/ListWindow.h"
#include "widgets/TableSave.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

// For .xlsx the sheet's XML is printed by the external unzip program, which must be installed;
// only the first sheet is read. If unzip or the file is missing the result is an empty string, and
// the caller's search for expected text then fails.
QString fileText(const QString& file) {
    if (file.endsWith(QLatin1String(".xlsx"))) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(20000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The test's register with company AB (the context's), three clients, lot 37 of two of them
// with due dates and amounts; the company's code.
qint16 fill(test::TestEnv& env) {
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("ACME"));
    // The company must also be selected in the run context, since the windows take their company
    // from there and not from the row just inserted.
    env.context().selectCompany(Company{company, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("ACME")});
    // The accented name shows whether text survives the trip into the file as UTF-8. Client 3 gets
    // no debit here, so it appears in the client list but not in lot 37.
    test::addClient(db, test::validAccount(1), QStringLiteral("JOÃO CONCEIÇÃO"));
    test::addClient(db, test::validAccount(2), QStringLiteral("ANA"));
    test::addClient(db, test::validAccount(3), QStringLiteral("ZECA"));
    // Amounts are whole cents: 123456 is saved as 1234,56 and 990 as 9,90, which makes the lot's
    // total 1244,46. The first date is the one the lot register lists, the last is the debit's due
    // date.
    test::addRow(db, {37, company, test::validAccount(1), qlonglong(123456), QDate(2024, 3, 10), 0, QStringLiteral("1"),
                      QDate(2024, 4, 5)});
    test::addRow(db, {37, company, test::validAccount(2), qlonglong(990), QDate(2024, 3, 10), 0, QStringLiteral("1"),
                      QDate(2024, 4, 5)});
    return company;
}

// A window from the catalog, as the menu opens it: the company list to browse, the lot register
// to consult, the lot editor on lot 37 (the lot of fillLot).
ui::ZavDialog* createWindow(ui::WindowId window, QWidget* parent) {
    // Three windows need to know how they are opened. For them the type of the argument selects
    // the window, so no id is passed on; the others are made from the id alone.
    switch (window) {
        case ui::WindowId::Lista_Empresas:
            return ui::WindowCatalog::create(registers::CompanyListMode::Browse, parent);
        case ui::WindowId::Lista_Reg_Lote:
            return ui::WindowCatalog::create(lots::RegisterAction::Consult, parent);
        case ui::WindowId::Lista_Lote:
            return ui::WindowCatalog::create(lots::EditedLot{37}, parent);
        default:
            return ui::WindowCatalog::create(window, parent);
    }
}

// The window, on a parent that carries the test's run context.
std::unique_ptr<ui::ZavDialog> openWindow(test::TestEnv& env, ui::WindowId name) {
    // The pointer owns the window despite its parent. Tests declare it after their TestEnv, so it
    // is destroyed before the parent and the context it uses.
    std::unique_ptr<ui::ZavDialog> w(createWindow(name, env.windowParent()));
    w->show();
    w->activateWindow();
    // Gives the window time to become active and to handle its queued events before a test sends
    // it keys.
    QTest::qWaitForWindowActive(w.get());
    QTest::qWait(20);
    return w;
}

}  // namespace

// The slots run in the order declared, and a _data slot supplies the rows for the slot it is named
// after. The chooser lambdas refer to locals of the running test.
class TestSpreadsheetWindows : public QObject {
    Q_OBJECT
private slots:
    // The user's home and settings (the folder last saved in) are the test's own.
    void initTestCase() {
        // Runs once before the other slots, so no window has yet looked up a path or setting.
        // Without it the tests would read and write the real user's settings.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
        // The documents folder has to exist, because the first save of a test is expected to
        // propose it.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("Documents"))));
    }
    // QtTest calls this after each test and each data row, even when a check failed midway, so no
    // chooser outlives the locals it refers to.
    void cleanup() { ui::setTableFileChooser({}); }
    void listsSaveTheirRows_data();
    void listsSaveTheirRows();
    void viewerSavesTheReportsTable();
    void lotAndReturnViewers_data();
    void lotAndReturnViewers();
    void existingFileAskedFirst();

private:
    // A member and not a local, so the folder exists for the whole run and is removed together
    // with the test object.
    QTemporaryDir m_home;
};

// Each row gives the window, the key, the file name to be proposed and pieces of text the file
// must contain. The CSV pieces fix the format: semicolons between fields, quotes around text but
// not around numbers or dates, a decimal comma and CRLF line ends.
void TestSpreadsheetWindows::listsSaveTheirRows_data() {
    QTest::addColumn<ui::WindowId>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QStringList>("texts");
    const QString a1 = test::validAccount(1);
    QTest::newRow("companies, XLSX") << ui::WindowId::Lista_Empresas << int(Qt::Key_F8) << "Empresas.xlsx"
                                     << QStringList{"<t>Código</t>", "<t>4321</t>", "<t>ACME</t>", "<t>AB</t>"};
    QTest::newRow("clients, CSV") << ui::WindowId::Lista_Clientes << int(Qt::Key_F7) << "Clientes.csv"
                                  << QStringList{"\"C. Corrente\"", "\"" + a1 + "\";\"JOÃO CONCEIÇÃO\"", "\"ZECA\""};
    // The register holds one line per lot, so the two debits of lot 37 appear as one total:
    // 1234,56 + 9,90 = 1244,46.
    QTest::newRow("lot register, CSV") << ui::WindowId::Lista_Reg_Lote << int(Qt::Key_F7) << "Registro_de_Lotes.csv"
                                       << QStringList{"\"Nr. do Lote\";\"Data de Geração\";\"Tipo\";\"Total\"\r\n"
                                                      "37;10/03/2024;0;1244,46\r\n"};
    // The proposed name carries the lot number padded to six digits: 37 becomes 000037.
    QTest::newRow("lot contents, CSV") << ui::WindowId::Lista_Lote << int(Qt::Key_F7) << "Lote_000037.csv"
                                       << QStringList{"\"Nome\";\"C.Corrente\";\"Id. Na Empresa\";\"Vencimento\";\"Valor\";\"Tipo\"",
                                                      "\"JOÃO CONCEIÇÃO\";\"" + a1 + "\";\"ID\";05/04/2024;1234,56;0"};
    // In XLSX the amounts are numeric cells with a decimal point and no trailing zero (9.9), while
    // the account stays a text cell.
    QTest::newRow("lot contents, XLSX") << ui::WindowId::Lista_Lote << int(Qt::Key_F8) << "Lote_000037.xlsx"
                                        << QStringList{"<v>1234.56</v>", "<v>9.9</v>", "<t>" + a1 + "</t>"};
}

// F7 / F8 save every row of the list (not only those on screen), in the grid's order.
void TestSpreadsheetWindows::listsSaveTheirRows() {
    QFETCH(ui::WindowId, window);
    QFETCH(int, key);
    QFETCH(QString, suggested);
    QFETCH(QStringList, texts);
    test::TestEnv env;
    fill(env);
    QString offered;
    const QString file = env.path(QStringLiteral("saida"));  // the extension is added
    // The name is recorded on every call, even when the save is then declined; the last check of
    // this test relies on that.
    ui::setTableFileChooser([&](QWidget*, const QString& name, store::SheetFormat) {
        offered = name;
        return file;
    });
    auto w = openWindow(env, window);
    auto* list = qobject_cast<ui::ListWindow*>(w.get());
    QVERIFY(list);
    // Buttons 8 and 9 are the two save buttons; their captions must name the keys that the test
    // presses.
    QVERIFY(list->button(8) && list->button(9));
    QVERIFY(list->button(8)->text().contains(QStringLiteral("F7")));
    QVERIFY(list->button(9)->text().contains(QStringLiteral("F8")));
    QTest::keyClick(list->grid(), Qt::Key(key));
    // At first in the user's documents folder (the folder of the row before was removed).
    QCOMPARE(QFileInfo(offered).fileName(), suggested);
    QCOMPARE(QFileInfo(offered).absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    const QString written = file + (key == Qt::Key_F7 ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
    QVERIFY(QFile::exists(written));
    const QString text = fileText(written);
    for (const QString& t : texts) QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    // Where the file went and how many rows it holds.
    QCOMPARE(env.dialogs().texts().size(), 1);
    // The message has two lines parted by a carriage return. The path is escaped because its dots
    // would otherwise match any character, and the group captures the number of rows.
    const QRegularExpression said(QStringLiteral("^Planilha gravada em ") + QRegularExpression::escape(written) +
                                  QStringLiteral("\r(\\d+) linha\\(s\\)\\.$"));
    const QRegularExpressionMatch told = said.match(env.dialogs().lastText());
    QVERIFY2(told.hasMatch(), qPrintable(env.dialogs().lastText()));
    QVERIFY(told.captured(1).toInt() > 0);
    // Each CSV line ends in CRLF and the first is the header, so the rows are the line ends minus
    // one: the register's two lines give 1. For XLSX only a count above zero is checked.
    if (key == Qt::Key_F7) QCOMPARE(told.captured(1).toInt(), int(text.count(QStringLiteral("\r\n"))) - 1);
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Information);
    // The next save starts in the folder last used.
    env.dialogs().answer(Answer::No);
    // The file now exists, so the save asks before replacing it and the queued No stops it. The
    // chooser was called before that question, so the proposed folder is still recorded.
    QTest::keyClick(list->grid(), Qt::Key(key));
    QCOMPARE(QFileInfo(offered).absolutePath(), QFileInfo(env.folder()).absoluteFilePath());
}

void TestSpreadsheetWindows::viewerSavesTheReportsTable() {
    test::TestEnv env;
    fill(env);
    // The path already ends in .xlsx, so nothing is appended and the message must name exactly
    // this file.
    const QString file = env.path(QStringLiteral("clientes.xlsx"));
    QString offered;
    ui::setTableFileChooser([&](QWidget*, const QString& name, store::SheetFormat) {
        offered = name;
        return file;
    });
    auto w = openWindow(env, ui::WindowId::DataReport10);
    auto* viewer = qobject_cast<reports::ui::ReportViewer*>(w.get());
    QVERIFY(viewer);
    QStringList captions;
    for (QPushButton* b : viewer->findChildren<QPushButton*>()) captions << b->text();
    // The ampersand in a caption marks its access key, and the shortcut stands on a second line
    // after CRLF.
    QVERIFY2(captions.join(u'|').contains(QStringLiteral("Salvar CS&V\r\n< F7 >")), qPrintable(captions.join(u'|')));
    QVERIFY(captions.join(u'|').contains(QStringLiteral("Salvar &XLSX\r\n< F8 >")));
    QTest::keyClick(viewer->findChild<QWidget*>(QStringLiteral("areaPagina")), Qt::Key_F8);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Clientes_Cadastrados.xlsx"));
    QVERIFY2(env.dialogs().lastText().startsWith(QStringLiteral("Planilha gravada em ") + file + QStringLiteral("\r")),
             qPrintable(env.dialogs().lastText()));
    const QString text = fileText(file);
    QVERIFY2(text.contains(QStringLiteral("<t>JOÃO CONCEIÇÃO</t>")), qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("<t>ANA</t>")) < text.indexOf(QStringLiteral("<t>ZECA</t>")));
}

void TestSpreadsheetWindows::lotAndReturnViewers_data() {
    QTest::addColumn<bool>("bordero");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("header");  // drawn on page 1
    QTest::addColumn<QStringList>("texts");
    const QString a1 = test::validAccount(1), a2 = test::validAccount(2);
    // The borderô gets its header text from the caller. The critique below gets only the number 7,
    // so its header has to come from the file name stored with the return.
    QTest::newRow("borderô of lot 37")
        << true << 2 << "DAAB0037.txt"
        << QStringList{"\"ACME\";\"4321\";37;\"ANA\";\"" + a2 + "\";05/04/2024;9,90\r\n",
                       "\"ACME\";\"4321\";37;\"JOÃO CONCEIÇÃO\";\"" + a1 + "\";05/04/2024;1234,56\r\n"};
    QTest::newRow("critique of return 7")
        << false << 1 << "RET0007.Dbt"
        << QStringList{"\"ACME\";\"4321\";\"RET0007.Dbt\";\"00\";", "\"JOÃO CONCEIÇÃO\";\"" + a1 + "\""};
}

// The borderô and the printed critique report on the lot or return their opener gives, read
// from the register of the context the window finds when it is shown (here given to it after
// it was made, as to a window without a parent).
void TestSpreadsheetWindows::lotAndReturnViewers() {
    QFETCH(bool, bordero);
    QFETCH(int, rows);
    QFETCH(QString, header);
    QFETCH(QStringList, texts);
    test::TestEnv env;
    const qint16 company = fill(env);
    store::Database& db = env.db();
    // Another lot, and another return, of client ZECA: never in these reports.
    test::addRow(db, {38, company, test::validAccount(3), qlonglong(500), QDate(2024, 3, 10), 0, QStringLiteral("1"),
                      QDate(2024, 4, 5)});
    // Client 1 has a single debit, in lot 37, so selecting by account marks just that row. Client
    // 2 is given no return, which leaves one row for the critique of return 7.
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 7, RM_Nm_Arq_Ret = 'RET0007.Dbt'"
                           " WHERE RM_Cta_Corrente = '") + test::validAccount(1) + QStringLiteral("'"));
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 8, RM_Nm_Arq_Ret = 'RET0008.Dbt'"
                           " WHERE RM_Cta_Corrente = '") + test::validAccount(3) + QStringLiteral("'"));
    std::unique_ptr<ui::ZavDialog> w(bordero ? reports::ui::borderoViewer(nullptr, 37, header)
                                             : reports::ui::critiqueViewer(nullptr, 7));
    // Must come before show(), because the viewer looks for its context when it is shown and here
    // has no parent to get one from.
    ui::setRunContext(w.get(), &env.context());
    auto* viewer = qobject_cast<reports::ui::ReportViewer*>(w.get());
    QVERIFY(viewer);
    viewer->show();
    // The document is built in the event loop after show(), so the test polls for it before using
    // it.
    QTRY_VERIFY(viewer->document());
    QCOMPARE(viewer->document()->rowCount(), rows);
    reports::RecordingCanvas canvas;
    viewer->document()->paintPage(canvas, 1);
    QVERIFY(canvas.find(header));

    const QString file = env.path(QStringLiteral("relatorio.csv"));
    ui::setTableFileChooser([&](QWidget*, const QString&, store::SheetFormat) { return file; });
    QCOMPARE(viewer->saveTable(store::SheetFormat::Csv), file);
    const QString text = fileText(file);
    for (const QString& t : texts) QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    // Client 3 belongs only to lot 38 and return 8; its name here would mean the report did not
    // filter by the requested number.
    QVERIFY2(!text.contains(QStringLiteral("ZECA")), qPrintable(text));
}

// An existing file is replaced only after Yes; the program's own files never.
void TestSpreadsheetWindows::existingFileAskedFirst() {
    test::TestEnv env;
    fill(env);
    const QString file = env.path(QStringLiteral("velha.csv"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antes");
    }
    // Captured by reference, so the one chooser gives a different path later when this variable
    // changes.
    QString target = file;
    ui::setTableFileChooser([&](QWidget*, const QString&, store::SheetFormat) { return target; });
    auto w = openWindow(env, ui::WindowId::Lista_Clientes);
    auto* list = qobject_cast<ui::ListWindow*>(w.get());
    env.dialogs().answer(Answer::No);
    // An empty result means that nothing was written; after Yes the same call returns the path.
    QVERIFY(list->exportList(store::SheetFormat::Csv).isEmpty());
    QVERIFY(env.dialogs().lastText().contains(QStringLiteral("já existe")));
    QCOMPARE(fileText(file), QStringLiteral("antes"));
    env.dialogs().answer(Answer::Yes);
    QCOMPARE(list->exportList(store::SheetFormat::Csv), file);
    QVERIFY(fileText(file).contains(QStringLiteral("ZECA")));
    // Drops the earlier questions, so the text checked below can only come from the next attempt.
    // No answer is queued for it: the refusal is a message and not a choice.
    env.dialogs().clear();
    target = env.path(QStringLiteral("Remessas/lista.csv"));
    QVERIFY(list->exportList(store::SheetFormat::Csv).isEmpty());
    QVERIFY2(env.dialogs().lastText().contains(QStringLiteral("próprio programa")), qPrintable(env.dialogs().lastText()));
    // The refusal has to come before the file is created, so not even an empty one may be left in
    // the folder.
    QVERIFY(!QFile::exists(target));
}

QTEST_MAIN(TestSpreadsheetWindows)
#include "tst_spreadsheetwindows.moc"
