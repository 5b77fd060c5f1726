/*
 * Opens the windows one after another on a simulated 1024x768 screen and measures whether
 * everything in them fits. The main function describes that screen to Qt's offscreen platform
 * before the application exists. For each data row a database is filled with wide values, a
 * company is selected and the window is created, shown and activated. Only then are its frame,
 * buttons, grids and window flags compared with the row.
 */
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "FakeHost.h"
#include "services/State.h"
#include "services/RunContext.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;

namespace {

// Rows with long names and large amounts, so that every column has something to show.
void fill(store::Database& db) {
    // One transaction covers all the inserts, and the rows are there for the windows only after
    // the commit at the end.
    store::Transaction tx(db);
    store::Statement company = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (?1, ?2, ?3)"));
    QVERIFY(company.bindAll(QStringLiteral("EMPRESA DE NOME LONGO"), QStringLiteral("4321"),
                            QStringLiteral("AB")).exec());
    store::Statement client = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado) "
        "VALUES (?1, 'CLIENTE DE NOME BEM LONGO MESMO', '1234567890123456789012345', 'NAO')"));
    // The company number is fixed at 1, the same number the test selects, so the windows find
    // these rows under the chosen company.
    store::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento, "
        "RM_Dta_Criacao, RM_Hra_Criacao, RM_Vlr_Debito, RM_Dta_Vencimento) "
        "VALUES (1, ?1, ?2, 0, '2024-03-10', '09:30:00', 99999999, '2024-04-01')"));
    // Each pass adds one client and two remittance rows. For i = 7 the account is 12.007.007, with
    // one row under number 1 and one under 123463. Number 1 so collects 30 rows, while the
    // six-digit numbers test the width of the column.
    for (int i = 0; i < 30; ++i) {
        const QString account = QStringLiteral("12.%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0'));
        client.reset();
        QVERIFY(client.bindAll(account).exec());
        row.reset();
        QVERIFY(row.bindAll(1, account).exec());
        row.reset();
        QVERIFY(row.bindAll(123456 + i, account).exec());
    }
    QVERIFY(tx.commit());
}

}  // namespace

// On a 1024x768 screen every window opens with each grid column and each button whole, inside
// the screen, with the frame its description gives it.
class TestWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void opensWholeWithItsBoxes_data();
    void opensWholeWithItsBoxes();
    void minimisedWindowComesBack();
};

void TestWindowSizes::opensWholeWithItsBoxes_data() {
    QTest::addColumn<Opening>("window");
    QTest::addColumn<bool>("resizable");
    using ui::WindowId;
    using lots::RegisterAction;
    using bankfiles::ChooserMode;
    // The second value says whether the user may resize the window. It is true for the company
    // list in both modes, the client list and the report viewer.
    QTest::newRow("company list") << Opening{registers::CompanyListMode::Browse} << true;
    QTest::newRow("company list, first start")
        << Opening{registers::CompanyListMode::MustChoose} << true;
    QTest::newRow("company form") << Opening{WindowId::Cadastrar_Empresa} << false;
    QTest::newRow("client list") << Opening{WindowId::Lista_Clientes} << true;
    QTest::newRow("client form") << Opening{WindowId::Cadastra_Clientes} << false;
    QTest::newRow("client picker") << Opening{WindowId::Form2} << false;
    QTest::newRow("lot type") << Opening{WindowId::Tipo_Selecao} << false;
    QTest::newRow("client selection") << Opening{WindowId::Seleciona_Clientes} << false;
    // One row for each mode, with the mode's number in the row name so that a failure can be told
    // apart.
    for (RegisterAction action : {RegisterAction::Consult, RegisterAction::Delete,
                                  RegisterAction::Repeat, RegisterAction::Remittance})
        QTest::addRow("lot register, mode %d", int(action)) << Opening{action} << false;
    // Lot 1 is the one for which fill adds 30 rows, so the editor opens with content.
    QTest::newRow("lot editor") << Opening{lots::EditedLot{1}} << false;
    QTest::newRow("record editor") << Opening{WindowId::Consulta_Reg_Lote} << false;
    QTest::newRow("parameters") << Opening{WindowId::Parametros} << false;
    QTest::newRow("folder picker") << Opening{settings::PickedParameter::Arquivo} << false;
    QTest::newRow("return processing") << Opening{bankfiles::IncomingFile::Return} << false;
    QTest::newRow("closing window") << Opening{WindowId::Tela_Final} << false;
    for (ChooserMode mode : {ChooserMode::Remittance, ChooserMode::Return, ChooserMode::Bordero,
                             ChooserMode::Critique, ChooserMode::Reprint})
        QTest::addRow("file chooser, mode %d", int(mode)) << Opening{mode} << false;
    QTest::newRow("record viewer") << Opening{WindowId::Form3} << false;
    QTest::newRow("client import") << Opening{bankfiles::IncomingFile::ClientList} << false;
    QTest::newRow("critique window") << Opening{WindowId::frmRetorno} << false;
    QTest::newRow("report viewer") << Opening{WindowId::DataReport10} << true;
    QTest::newRow("backup") << Opening{BackupMode::Backup} << false;
    QTest::newRow("restore") << Opening{BackupMode::Restore} << false;
}

void TestWindowSizes::opensWholeWithItsBoxes() {
    QFETCH(Opening, window);
    QFETCH(bool, resizable);
    test::TestEnv env;
    fill(env.withDatabase());
    // Selected before the window is created, so that the window finds a company in place while it
    // is being set up.
    env.context().selectCompany(Company{1, QStringLiteral("AB"), QStringLiteral("4321"), {}});
    // Declared after env and therefore destroyed first, while its parent still exists.
    std::unique_ptr<ui::ZavDialog> w(test::createWindow(window, env.windowParent()));
    QVERIFY(w);
    w->show();
    w->activateWindow();
    // Sizes are final only after the first activation, so measuring right after show would be too
    // early.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::qWait(50);  // the first activation and the sizing after it

    const QRect screen = w->screen()->availableGeometry();
    // Confirms that the screen described in main is in use. On a larger one the checks below could
    // pass without proving anything.
    QCOMPARE(screen.size(), QSize(1024, 768));
    // The frame geometry includes title bar and borders, so these must fit on the screen too.
    QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
        .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
        .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())));
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        // Leaves out buttons that stay hidden even with the window shown, since their place and
        // width do not matter.
        if (!b->isVisibleTo(w.get())) continue;
        // A button may sit inside a frame or page, so its corner is converted to window
        // coordinates before the comparison.
        const QRect at(b->mapTo(w.get(), QPoint(0, 0)), b->size());
        QVERIFY2(w->rect().contains(at), qPrintable(b->objectName() + QStringLiteral(" outside")));
        int text = 0;  // the widest line of the caption
        for (QString line : b->text().split(QLatin1Char('\n'))) {
            // Captions may break their lines with \r\n, and the split leaves the \r behind. The &
            // marks the shortcut letter and is not drawn. Neither may count towards the width:
            // "&Um\r\nDois" is measured as "Um" and "Dois".
            line.remove(QLatin1Char('\r'));
            line.remove(QLatin1Char('&'));
            text = qMax(text, b->fontMetrics().horizontalAdvance(line));
        }
        // Asks for at least 4 pixels more than the widest line, to leave room for the button's
        // edges.
        QVERIFY2(b->width() >= text + 4, qPrintable(b->objectName() + QStringLiteral(" cut")));
    }
    for (QTableView* grid : w->findChildren<QTableView*>()) {
        const QRect at(grid->mapTo(w.get(), QPoint(0, 0)), grid->size());
        QVERIFY(w->rect().contains(at));
        // The header length is the sum of the column widths, and the viewport is the grid without
        // its frame and scroll bars. If the sum is no larger, every column is in view without
        // scrolling sideways. A grid without columns has length 0 and passes.
        QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("columns %1 px in %2 px").arg(grid->horizontalHeader()->length())
                                .arg(grid->viewport()->width())));
    }

    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    // The maximise button must go with the resizable windows only.
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), resizable);
    // Equal minimum and maximum sizes are how Qt fixes a window's size, so they must be equal
    // exactly when the row says it is not resizable.
    QCOMPARE(w->minimumSize() == w->maximumSize(), !resizable);
    // Ends the dialog the regular way before the pointer deletes it.
    w->done(0);
}

// A window that gets minimised although it has no minimise button must return by itself, or the
// user could lose sight of it.
void TestWindowSizes::minimisedWindowComesBack() {
    test::TestEnv env;
    env.withDatabase();
    std::unique_ptr<ui::ZavDialog> w(ui::WindowCatalog::create(ui::WindowId::Parametros, env.windowParent()));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setWindowState(Qt::WindowMinimized);
    // The return may take a few turns of the event loop, so the state is polled until it changes
    // or the time allowed by Qt Test runs out.
    QTRY_VERIFY(!(w->windowState() & Qt::WindowMinimized));
    w->done(0);
}

// A 1024x768 screen, the smallest the program is made for.
int main(int argc, char* argv[]) {
    // This main is written out because the usual Qt Test macro creates the application at once,
    // leaving no moment to describe the screen.
    const QString config = QDir::tempPath() + QStringLiteral("/zav-screen-1024x768.json");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Writes out the buffered text, so the description is complete when the platform plugin reads
    // it.
    file.close();
    // Must be set before the QApplication is constructed, because the platform is chosen there and
    // cannot be changed later. It also replaces a platform set in the environment, so the sizes do
    // not depend on the desktop of the machine.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowSizes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsizes.moc"
