#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "services/State.h"
#include "store/RowCount.h"
#include "store/TableWriters.h"
#include "support/TestEnv.h"
#include "widgets/ListWindow.h"
#include "widgets/WindowContext.h"

using namespace zav;
using namespace zav::ui;

namespace {

// 60 clients: accounts 1.000.000 .. 1.000.059, names repeating every 7 with every fifth name
// null, so that both duplicate sort values and the null run are crossed while paging.
void addClients(store::Database& db, int n = 60) {
    store::Statement ins = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp) VALUES (?, ?, ?)"));
    for (int i = 0; i < n; ++i) {
        ins.reset();
        const QVariant name = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("NOME %1").arg(i % 7));
        ins.bindAll(QStringLiteral("1.000.%1").arg(i, 3, 10, QLatin1Char('0')), name,
                    QStringLiteral("ID%1").arg(59 - i));
        QVERIFY(ins.exec());
    }
}

ListQuery clientsQuery() {
    ListQuery q;
    q.columns = {{QStringLiteral("CL_Cta_Corrente"), QStringLiteral("C. Corrente"), 2000},
                 {QStringLiteral("CL_Nome"), QStringLiteral("Nome"), 5000},
                 {QStringLiteral("CL_Id_Emp"), QStringLiteral("Id. Na Empresa"), 3500}};
    q.from = QStringLiteral("ZAV_Clientes");
    q.keyField = QStringLiteral("CL_Cta_Corrente");
    q.defaultSort = QStringLiteral("CL_Cta_Corrente");
    return q;
}

QStringList expectedOrder(store::Database& db, const QString& sort) {
    QStringList keys;
    store::Statement st = db.prepare(
        QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes ORDER BY %1, CL_Cta_Corrente").arg(sort));
    while (st.next()) keys << st.text(0);
    return keys;
}

QStringList heldKeys(const ListModel& m) {
    QStringList keys;
    for (int r = 0; r < m.rowCount(); ++r) keys << m.key(r).toString();
    return keys;
}

class Window : public ListWindow {
public:
    QStringList clicked;
    Window() {
        setWindowTitle(QStringLiteral("CLIENTES"));
        for (int i : {4, 2, 1, 3})
            addButton(i, QStringLiteral("B%1").arg(i), [this, i] { clicked << QString::number(i); });
        addExitButton(0, QStringLiteral("Sai&r(Esc)"));
        bindStandardKeys();
        setTotalCaption(QStringLiteral("Total de Clientes:"));
        setListQuery(clientsQuery());
    }
};

// A list that sets its query when activated instead of when built.
class LateWindow : public Window {
public:
    explicit LateWindow(bool late) : m_late(late) {
        if (late) setListQuery(ListQuery{});
    }

protected:
    void activate() override {
        if (m_late) setListQuery(clientsQuery());
        Window::activate();
    }

private:
    bool m_late;
};

}  // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void pagingWalksTheWholeOrder_data();
    void pagingWalksTheWholeOrder();
    void backwardPagingAndTrimming();
    void locateMovesTheWindow();
    void reloadAfterDelete();
    void namesShownWithoutTrailingBlanks();
    void rowCounterFollowsInsertsAndDeletes();
    void countLabelAndHeaderSort();
    void centredAtItsFilledSize_data();
    void centredAtItsFilledSize();
    void gridScrollsThroughALongList();
    void repositionKey();
    void keysClickTheirButtons_data();
    void keysClickTheirButtons();
    void disabledExitIgnoresEscape();
    void keysBelongToTheActiveWindow();
};

void TestListWindow::pagingWalksTheWholeOrder_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("order");  // the column's own order expression; empty: the field
    QTest::newRow("account") << "CL_Cta_Corrente" << "";
    QTest::newRow("name with nulls and duplicates") << "CL_Nome" << "";
    QTest::newRow("id") << "CL_Id_Emp" << "";
    QTest::newRow("name by its order key") << "CL_Nome" << "CL_Nome_Ordem";
    QTest::newRow("by an expression") << "CL_Id_Emp" << "length(CL_Id_Emp)";
}

// Reading forward page by page gives exactly the rows of ORDER BY sort, key: none skipped at a
// page edge inside a run of equal or null sort values, none twice.
void TestListWindow::pagingWalksTheWholeOrder() {
    QFETCH(QString, sort);
    QFETCH(QString, order);
    test::TestEnv env;
    addClients(env.withDatabase());
    ListModel m(env.db());
    m.setPageSize(8);
    m.setMaxRows(1000);
    ListQuery q = clientsQuery();
    for (ListColumn& c : q.columns)
        if (c.field == sort) c.order = order;
    QVERIFY(m.setQuery(q, sort));
    QCOMPARE(m.sortField(), sort);
    QCOMPARE(m.total(), 60);
    QCOMPARE(m.rowCount(), 8);
    QVERIFY(m.atStart());
    while (m.canFetchMore()) m.fetchMore();
    QVERIFY(m.atEnd());
    QCOMPARE(heldKeys(m), expectedOrder(env.db(), order.isEmpty() ? sort : order));
}

void TestListWindow::backwardPagingAndTrimming() {
    test::TestEnv env;
    addClients(env.withDatabase());
    ListModel m(env.db());
    m.setPageSize(8);
    m.setMaxRows(16);
    QVERIFY(m.setQuery(clientsQuery(), QStringLiteral("CL_Nome")));
    const QStringList all = expectedOrder(env.db(), QStringLiteral("CL_Nome"));

    while (m.canFetchMore()) {
        m.fetchMore();
        QVERIFY(m.rowCount() <= 16);
    }
    QVERIFY(!m.atStart());
    QCOMPARE(heldKeys(m), all.mid(all.size() - m.rowCount()));

    QStringList walked = heldKeys(m);
    while (!m.atStart()) {
        const int added = m.fetchBefore();
        QVERIFY(m.rowCount() <= 16);
        walked = heldKeys(m).mid(0, added) + walked;
    }
    QCOMPARE(walked, all);
    QCOMPARE(m.fetchBefore(), 0);

    QVERIFY(m.toEnd());
    QVERIFY(m.atEnd());
    QCOMPARE(m.key(m.rowCount() - 1).toString(), all.last());
    QVERIFY(m.toStart());
    QCOMPARE(m.key(0).toString(), all.first());
}

void TestListWindow::locateMovesTheWindow() {
    test::TestEnv env;
    addClients(env.withDatabase());
    ListModel m(env.db());
    m.setPageSize(8);
    QVERIFY(m.setQuery(clientsQuery(), QStringLiteral("CL_Nome")));
    const QStringList all = expectedOrder(env.db(), QStringLiteral("CL_Nome"));

    // A row far outside the first page: the window moves there, rows before it readable.
    const QString far = all.at(45);
    const int row = m.locateKey(far);
    QVERIFY(row > 0);
    QCOMPARE(m.key(row).toString(), far);
    QVERIFY(!m.atStart());
    QCOMPARE(heldKeys(m), all.mid(45 - row, m.rowCount()));

    // By another column: the first in grid order among equal values.
    const int byName = m.locate(QStringLiteral("CL_Nome"), QStringLiteral("NOME 3"));
    QVERIFY(byName >= 0);
    QCOMPARE(m.key(byName).toString(), all.at(all.indexOf(QStringLiteral("1.000.003"))));

    // None: -1 and the window stays.
    const QStringList before = heldKeys(m);
    QCOMPARE(m.locateKey(QStringLiteral("9.999.999")), -1);
    QCOMPARE(m.locate(QStringLiteral("CL_CNPJ_CPF"), QStringLiteral("1")), -1);  // not a column
    QCOMPARE(heldKeys(m), before);
}

void TestListWindow::reloadAfterDelete() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    addClients(db);
    ListModel m(env.db());
    m.setPageSize(8);
    QVERIFY(m.setQuery(clientsQuery(), QString()));
    QCOMPARE(m.sortField(), QStringLiteral("CL_Cta_Corrente"));
    m.locateKey(QStringLiteral("1.000.040"));
    const QString first = m.key(0).toString();
    store::Statement del =
        db.prepare(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?"));
    QVERIFY(del.bindAll(first).exec());
    QVERIFY(m.reload());
    QCOMPARE(m.total(), 59);
    QVERIFY(!heldKeys(m).contains(first));
    QVERIFY(m.key(0).toString() > first);
}

// A name imported from a client file keeps its field's blanks in the register; the grid and the
// list's saved spreadsheet show it without them.
void TestListWindow::namesShownWithoutTrailingBlanks() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const QString stored = QStringLiteral("MARIA  DA SILVA                         ");
    QVERIFY(db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?, ?)"))
                .bindAll(QStringLiteral("1.000.001"), stored)
                .exec());
    ListModel m(env.db());
    QVERIFY(m.setQuery(clientsQuery(), QString()));
    QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("MARIA  DA SILVA"));
    QCOMPARE(m.value(0, 1).toString(), stored);
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    QVERIFY(store::writeCsv(*m.table(QStringLiteral("Clientes")), csv).ok());
    QVERIFY2(csv.data().contains("\"MARIA  DA SILVA\";"), csv.data().constData());
}

void TestListWindow::rowCounterFollowsInsertsAndDeletes() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    addClients(db, 5);  // rows from before the counter existed
    QCOMPARE(countedRows(db, QStringLiteral("ZAV_Clientes")), 5);
    addClients(db, 0);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente) VALUES ('9.999.999')")));
    QCOMPARE(countedRows(db, QStringLiteral("ZAV_Clientes")), 6);
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente < '1.000.002'")));
    QCOMPARE(countedRows(db, QStringLiteral("ZAV_Clientes")), 4);
    // A lost trigger is noticed and the counter built again from a real count.
    QVERIFY(db.exec(QStringLiteral("DROP TRIGGER TG_ZAV_Clientes_CONTA_DEL")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente = '9.999.999'")));
    QCOMPARE(countedRows(db, QStringLiteral("ZAV_Clientes")), 3);
    QCOMPARE(countedRows(db, QStringLiteral("ZAV_Clientes; DROP TABLE x")), -1);

    // A list over the whole table takes its total from the register's counter, not a count.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Contagem SET Linhas = 99 WHERE Tabela = 'ZAV_Clientes'")));
    ListQuery q = clientsQuery();
    q.count = store::rowCounter(db, QStringLiteral("ZAV_Clientes"));
    ListModel m(db);
    QVERIFY(m.setQuery(q, QString()));
    QCOMPARE(m.total(), 99);
    QCOMPARE(m.rowCount(), 3);
}

void TestListWindow::countLabelAndHeaderSort() {
    test::TestEnv env;
    addClients(env.withDatabase(), 12);
    Window w;
    setRunContext(&w, &env.context());
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("12 "));
    QCOMPARE(w.currentKey().toString(), QStringLiteral("1.000.000"));
    QCOMPARE(w.grid()->objectName(), QStringLiteral("DbGrid1"));
    QCOMPARE(w.grid()->columnWidth(1), 333);  // 5000 twips

    // Clicking "Nome": ordered by name (nulls first), held in the shared sort column, and kept
    // when the window is filled again (a child window closing).
    QHeaderView* header = w.grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(state().sortColumn, QStringLiteral("CL_Nome"));
    QCOMPARE(heldKeys(*w.model()), expectedOrder(env.db(), QStringLiteral("CL_Nome")));
    w.refill();
    QCOMPARE(heldKeys(*w.model()), expectedOrder(env.db(), QStringLiteral("CL_Nome")));

    w.reject();
    QCOMPARE(state().sortColumn, QString());
    QCOMPARE(state().repositionKey, QStringLiteral("0"));
}

void TestListWindow::centredAtItsFilledSize_data() {
    QTest::addColumn<bool>("queryOnActivation");
    QTest::newRow("columns known when shown") << false;
    QTest::newRow("columns set by the activation") << true;
}

// Filling the grid widens the window to its columns; it stays centred on the screen, also when
// the list learns its columns only when it is activated.
void TestListWindow::centredAtItsFilledSize() {
    QFETCH(bool, queryOnActivation);
    test::TestEnv env;
    addClients(env.withDatabase(), 3);
    LateWindow w(queryOnActivation);
    setRunContext(&w, &env.context());
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("3 "));
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(qAbs(w.geometry().center().x() - screen.center().x()) <= 2,
             qPrintable(QStringLiteral("window %1..%2, screen centre %3")
                            .arg(w.geometry().left()).arg(w.geometry().right())
                            .arg(screen.center().x())));
    QVERIFY(w.grid()->viewport()->width() >= twipsToPixels(2000 + 5000 + 3500));
}

// The grid holds a few pages only; scrolling and the navigation keys read the rest.
void TestListWindow::gridScrollsThroughALongList() {
    test::TestEnv env;
    addClients(env.withDatabase());
    Window w;
    setRunContext(&w, &env.context());
    w.model()->setPageSize(8);
    w.model()->setMaxRows(40);  // more than a screen, fewer than the rows
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("60 "));
    const QStringList all = expectedOrder(env.db(), QStringLiteral("CL_Cta_Corrente"));
    QScrollBar* bar = w.grid()->verticalScrollBar();
    auto topKey = [&] { return w.model()->key(w.grid()->rowAt(0)).toString(); };

    for (int i = 0; i < 20 && !w.model()->atEnd(); ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    QVERIFY(w.model()->atEnd());
    QVERIFY(!w.model()->atStart());
    QVERIFY(w.model()->rowCount() <= 40);
    QCOMPARE(w.model()->key(w.model()->rowCount() - 1).toString(), all.last());

    // Back at the top of the held rows: the earlier page is read and the same row stays on top.
    const QString before = [&] {
        bar->setValue(bar->minimum());
        return topKey();
    }();
    QTRY_VERIFY(bar->value() > bar->minimum());
    QCOMPARE(topKey(), before);

    QTest::keyClick(w.grid(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.currentKey().toString(), all.first());
    QTest::keyClick(w.grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.currentKey().toString(), all.last());
    // Home and End alone do the same across pages.
    QTest::keyClick(w.grid(), Qt::Key_Home);
    QCOMPARE(w.currentKey().toString(), all.first());
    QTest::keyClick(w.grid(), Qt::Key_End);
    QCOMPARE(w.currentKey().toString(), all.last());
    // Up from the first held row goes on into the rows before it.
    w.setCurrentRow(0);
    const QString first = w.currentKey().toString();
    QTest::keyClick(w.grid(), Qt::Key_Up);
    QCOMPARE(w.currentKey().toString(), all.at(all.indexOf(first) - 1));
}

void TestListWindow::repositionKey() {
    test::TestEnv env;
    addClients(env.withDatabase());
    Window w;
    setRunContext(&w, &env.context());
    w.model()->setPageSize(8);
    state().repositionKey = QStringLiteral("1.000.050");
    w.show();
    QTRY_COMPARE(w.currentKey().toString(), QStringLiteral("1.000.050"));
    QCOMPARE(state().repositionKey, QStringLiteral("0"));
    QVERIFY(w.grid()->hasFocus() || !w.isActiveWindow());

    // A key of no row leaves the grid on its first row; the key is spent all the same.
    state().repositionKey = QStringLiteral("7.777.777");
    w.refill();
    w.applyRepositionKey();
    QCOMPARE(w.currentKey().toString(), QStringLiteral("1.000.000"));
    QCOMPARE(state().repositionKey, QStringLiteral("0"));
}

void TestListWindow::keysClickTheirButtons_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("F12 consult") << int(Qt::Key_F12) << "1";
    QTest::newRow("Ins include") << int(Qt::Key_Insert) << "3";
    QTest::newRow("Del delete") << int(Qt::Key_Delete) << "2";
    QTest::newRow("F4 search") << int(Qt::Key_F4) << "4";
}

void TestListWindow::keysClickTheirButtons() {
    QFETCH(int, key);
    QFETCH(QString, button);
    test::TestEnv env;
    addClients(env.withDatabase(), 3);
    Window w;
    setRunContext(&w, &env.context());
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("3 "));
    QTest::keyClick(w.grid(), Qt::Key(key));
    QCOMPARE(w.clicked, QStringList{button});
    QCOMPARE(w.currentKey().toString(), QStringLiteral("1.000.000"));  // the grid did not move
}

void TestListWindow::disabledExitIgnoresEscape() {
    test::TestEnv env;
    addClients(env.withDatabase(), 3);
    Window w;
    setRunContext(&w, &env.context());
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("3 "));
    w.button(0)->setEnabled(false);
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    w.reject();
    QVERIFY(w.isVisible());
    w.button(0)->setEnabled(true);
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

// While another window is over the list, the list's keys do nothing.
void TestListWindow::keysBelongToTheActiveWindow() {
    test::TestEnv env;
    addClients(env.withDatabase(), 3);
    Window w;
    setRunContext(&w, &env.context());
    w.show();
    QTRY_COMPARE(w.countLabel()->text(), QStringLiteral("3 "));
    QDialog child(&w);
    child.setModal(true);
    child.show();
    QTest::keyClick(&child, Qt::Key_Insert);
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QVERIFY(w.clicked.isEmpty());
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
