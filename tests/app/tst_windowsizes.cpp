#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "services/State.h"
#include "services/RunContext.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;

namespace {

// Rows with long names and large amounts, so that every column has something to show.
void fill(store::Database& db) {
    store::Transaction tx(db);
    store::Statement company = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (?1, ?2, ?3)"));
    QVERIFY(company.bindAll(QStringLiteral("EMPRESA DE NOME LONGO"), QStringLiteral("4321"),
                            QStringLiteral("AB")).exec());
    store::Statement client = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado) "
        "VALUES (?1, 'CLIENTE DE NOME BEM LONGO MESMO', '1234567890123456789012345', 'NAO')"));
    store::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento, "
        "RM_Dta_Criacao, RM_Hra_Criacao, RM_Vlr_Debito, RM_Dta_Vencimento) "
        "VALUES (1, ?1, ?2, 0, '2024-03-10', '09:30:00', 99999999, '2024-04-01')"));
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
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("company list") << "Lista_Empresas" << "0" << true;
    QTest::newRow("company form") << "Cadastrar_Empresa" << "0" << false;
    QTest::newRow("client list") << "Lista_Clientes" << "0" << true;
    QTest::newRow("client form") << "Cadastra_Clientes" << "0" << false;
    QTest::newRow("client picker") << "Form2" << "999" << false;
    QTest::newRow("lot type") << "Tipo_Selecao" << "0" << false;
    QTest::newRow("client selection") << "Seleciona_Clientes" << "1" << false;
    for (const char* mode : {"1", "2", "3", "4"})
        QTest::newRow(qPrintable(QStringLiteral("lot register, mode %1").arg(mode)))
            << "Lista_Reg_Lote" << mode << false;
    QTest::newRow("lot editor") << "Lista_Lote" << "1" << false;
    QTest::newRow("record editor") << "Consulta_Reg_Lote" << "0" << false;
    QTest::newRow("parameters") << "Parametros" << "0" << false;
    QTest::newRow("folder picker") << "Selecionar_Caminho" << "4" << false;
    QTest::newRow("return processing") << "Processar_Retorno" << "0" << false;
    QTest::newRow("closing window") << "Tela_Final" << "0" << false;
    for (const char* mode : {"1", "2", "3", "4", "5"})
        QTest::newRow(qPrintable(QStringLiteral("file chooser, mode %1").arg(mode)))
            << "Editar_Remessa_Retorno" << mode << false;
    QTest::newRow("record viewer") << "Form3" << "1" << false;
    QTest::newRow("client import") << "Processar_Retorno" << "2" << false;
    QTest::newRow("critique window") << "frmRetorno" << "4" << false;
    QTest::newRow("report viewer") << "DataReport10" << "" << true;
}

void TestWindowSizes::opensWholeWithItsBoxes() {
    QFETCH(QString, window);
    QFETCH(QString, tag);
    QFETCH(bool, resizable);
    test::TestEnv env;
    fill(env.withDatabase());
    env.context().selectCompany(Company{1, QStringLiteral("AB"), QStringLiteral("4321"), {}});
    std::unique_ptr<ui::ZavDialog> w(ui::WindowCatalog::create(window, env.windowParent()));
    QVERIFY(w);
    w->setTag(tag);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::qWait(50);  // the first activation and the sizing after it

    const QRect screen = w->screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1024, 768));
    QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
        .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
        .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())));
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(w.get())) continue;
        const QRect at(b->mapTo(w.get(), QPoint(0, 0)), b->size());
        QVERIFY2(w->rect().contains(at), qPrintable(b->objectName() + QStringLiteral(" outside")));
        int text = 0;  // the widest line of the caption
        for (QString line : b->text().split(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            line.remove(QLatin1Char('&'));
            text = qMax(text, b->fontMetrics().horizontalAdvance(line));
        }
        QVERIFY2(b->width() >= text + 4, qPrintable(b->objectName() + QStringLiteral(" cut")));
    }
    for (QTableView* grid : w->findChildren<QTableView*>()) {
        const QRect at(grid->mapTo(w.get(), QPoint(0, 0)), grid->size());
        QVERIFY(w->rect().contains(at));
        QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("columns %1 px in %2 px").arg(grid->horizontalHeader()->length())
                                .arg(grid->viewport()->width())));
    }

    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), resizable);
    QCOMPARE(w->minimumSize() == w->maximumSize(), !resizable);
    w->done(0);
}

void TestWindowSizes::minimisedWindowComesBack() {
    test::TestEnv env;
    env.withDatabase();
    std::unique_ptr<ui::ZavDialog> w(ui::WindowCatalog::create(QStringLiteral("Parametros"), env.windowParent()));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!(w->windowState() & Qt::WindowMinimized));
    w->done(0);
}

// A 1024x768 screen, the smallest the program is made for.
int main(int argc, char* argv[]) {
    const QString config = QDir::tempPath() + QStringLiteral("/zav-screen-1024x768.json");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowSizes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsizes.moc"
