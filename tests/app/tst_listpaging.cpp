/*
 * Pages the program's list windows down to their last row and back up, first with the scroll bar
 * and then with the keys, while the model is allowed to hold only part of the rows. The table is
 * filled once per data row, the model's limits are set before the window is shown, and the first
 * and last keys are remembered as landmarks. Rows are compared by key because a row's number
 * changes when the model drops rows at one end.
 */
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "FakeHost.h"
#include "services/State.h"
#include "services/RunContext.h"
#include "support/TestEnv.h"
#include "widgets/ListModel.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;

namespace {

// 120 rows make seven and a half pages of 16, while the model may hold two and a half, so the
// first rows are surely dropped on the way down.
constexpr int kRows = 120;
constexpr int kPage = 16;
constexpr int kHeld = 40;  // fewer than the rows: the model drops rows at the other end

// The padding makes text order equal to number order: 7 gives 1.000007 and 119 gives 1.000119.
QString account(int i) { return QStringLiteral("1.%1").arg(i, 6, 10, QLatin1Char('0')); }

// kRows companies, clients, one lot of kRows rows (lot 1) and kRows - 1 lots of one row, all of
// the current company.
void fill(store::Database& db) {
    store::Transaction tx(db);
    store::Statement company = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (?1, ?2, ?3)"));
    store::Statement client = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado) "
        "VALUES (?1, ?2, ?3, 'NAO')"));
    store::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento, "
        "RM_Dta_Criacao, RM_Hra_Criacao) VALUES (1, ?1, ?2, 0, '2024-03-10', '09:30:00')"));
    for (int i = 0; i < kRows; ++i) {
        // Two letters counted in base 26, so each company gets its own: 0 is AA, 26 is BA and 119
        // is EP.
        const QString sigla = QString(QChar('A' + i / 26)) + QChar('A' + i % 26);
        company.reset();
        QVERIFY(company.bindAll(QStringLiteral("EMPRESA %1").arg(i, 3, 10, QLatin1Char('0')),
                                QString::number(1000 + i), sigla).exec());
        client.reset();
        QVERIFY(client.bindAll(account(i), QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')),
                               QString::number(i)).exec());
        row.reset();
        QVERIFY(row.bindAll(1, account(i)).exec());
        // Lots 2 to 120 get one row each. Row 0 is left out because it would go into lot 1 a
        // second time.
        if (i > 0) {
            row.reset();
            QVERIFY(row.bindAll(i + 1, account(i)).exec());
        }
    }
    QVERIFY(tx.commit());
}

QVariant currentKey(QTableView* grid, ui::ListModel* model) {
    return model->key(grid->currentIndex().row());
}

}  // namespace

// Every list window over the list model reaches its first rows again after paging down past
// what the model holds: by the scroll bar and by the keys.
class TestListPaging : public QObject {
    Q_OBJECT
private slots:
    void pagesBothWays_data();
    void pagesBothWays();
};

void TestListPaging::pagesBothWays_data() {
    QTest::addColumn<Opening>("window");
    using ui::WindowId;
    QTest::newRow("company list") << Opening{registers::CompanyListMode::Browse};
    QTest::newRow("client list") << Opening{WindowId::Lista_Clientes};
    QTest::newRow("client picker") << Opening{WindowId::Form2};
    QTest::newRow("client selection") << Opening{WindowId::Seleciona_Clientes};
    QTest::newRow("lot register") << Opening{lots::RegisterAction::Consult};
    // Lot 1 is the one lot with kRows rows; the others are too short to page.
    QTest::newRow("lot editor") << Opening{lots::EditedLot{1}};
}

void TestListPaging::pagesBothWays() {
    QFETCH(Opening, window);
    test::TestEnv env;
    fill(env.withDatabase());
    // The first company that fill inserts, and the one its lots belong to.
    env.context().selectCompany(Company{1, QStringLiteral("AA"), QStringLiteral("1000"), {}});
    std::unique_ptr<ui::ZavDialog> w(test::createWindow(window, env.windowParent()));
    QVERIFY(w);
    auto* model = w->findChild<ui::ListModel*>();
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DbGrid1"));
    QVERIFY(model && grid);
    model->setPageSize(kPage);
    model->setMaxRows(kHeld);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_VERIFY(model->rowCount() > 0);
    QVERIFY(model->atStart());
    QVERIFY(!model->atEnd());
    const QVariant first = model->key(0);

    QScrollBar* bar = grid->verticalScrollBar();
    // The bound only ends the loop if the list never reaches its end; about eight pages are
    // enough.
    for (int i = 0; i < 2 * kRows && !model->atEnd(); ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    QVERIFY(model->atEnd());
    // Shows that the first rows really were dropped, without which the way back would prove
    // nothing.
    QVERIFY(!model->atStart());
    const QVariant last = model->key(model->rowCount() - 1);
    for (int i = 0; i < 2 * kRows && !model->atStart(); ++i) {
        bar->setValue(bar->minimum());
        QTest::qWait(1);
    }
    QVERIFY2(model->atStart(), "the scroll bar does not reach the first rows again");
    QCOMPARE(model->key(0), first);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(currentKey(grid, model), last);
    for (int i = 0; i < kRows && currentKey(grid, model) != first; ++i) QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(currentKey(grid, model), first);
    // One row at a time takes 119 steps, just within the bound of 120.
    for (int i = 0; i < kRows && currentKey(grid, model) != last; ++i) QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(currentKey(grid, model), last);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(currentKey(grid, model), first);
    w->done(0);
}

QTEST_MAIN(TestListPaging)
#include "tst_listpaging.moc"
