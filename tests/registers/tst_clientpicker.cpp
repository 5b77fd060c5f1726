#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "RegistersFixture.h"
#include "registers/ui/Form2.h"
#include "services/RunContext.h"
#include "widgets/ListModel.h"
#include "widgets/ListWindow.h"

using namespace zav;
using namespace zav::ui;
using zav::test::addNamedClients;
using zav::test::validClientAccount;

// The client picker Form2: the clients outside the lot it is opened for, chosen by a double
// click or from the keyboard, found by name.
class TestClientPicker : public QObject {
    Q_OBJECT
private slots:
    void searchesByName_data();
    void searchesByName();
    void listsClientsOutsideTheLot();
    void fromTheKeyboard();
};

void TestClientPicker::searchesByName_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("chosen");  // empty: "Cliente não cadastrado..."
    QTest::newRow("outside the lot") << "BEA" << validClientAccount(902);
    QTest::newRow("the lot's client skipped") << QString::fromUtf8("alvaro") << validClientAccount(900);
    QTest::newRow("only the lot's client so named") << "CONCEI" << "";
    QTest::newRow("nobody") << "XAVIER" << "";
}

// The picker finds only clients it lists: those without a row in the lot.
void TestClientPicker::searchesByName() {
    QFETCH(QString, answer);
    QFETCH(QString, chosen);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    addNamedClients(db);
    test::addDebit(db, 2, 37, validClientAccount(901));  // ALVARO SANTOS
    test::addDebit(db, 2, 37, validClientAccount(904));  // CONCEIÇÃO
    env.context().selectCompany(Company{2, "AB", "4321", "ACME"});
    ZavDialog editor(env.windowParent());
    Form2 picker(37, &editor);
    picker.show();
    QTRY_VERIFY(picker.model()->rowCount() > 0);
    auto* byName = picker.findChild<QPushButton*>("Command2");
    QVERIFY(byName);
    QCOMPARE(byName->text(), QStringLiteral("&Nome (F3)"));
    env.dialogs().answerInput(answer);
    QTest::keyClick(picker.grid(), Qt::Key_F3);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().request.prompt, QString::fromUtf8("Informe o início do nome do cliente"));
    if (chosen.isEmpty()) {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().message.text, QString::fromUtf8("Cliente não cadastrado..."));
        return;
    }
    QCOMPARE(shown.size(), 1);
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    QCOMPARE(picker.chosenAccount(), chosen);
}

// Lot 37 of company 2: a client with a row in it is left out; rows in other lots, in the same
// lot number of another company, or a debit row without an account hide nobody.
void TestClientPicker::listsClientsOutsideTheLot() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.000.001", "NO LOTE");
    test::addClient(db, "1.000.002", "OUTRO LOTE");
    test::addClient(db, "1.000.003", "OUTRA EMPRESA");
    test::addClient(db, "1.000.004", "SEM LINHAS");
    test::addDebit(db, 2, 37, "1.000.001");
    test::addDebit(db, 2, 38, "1.000.002");
    test::addDebit(db, 1, 37, "1.000.003");
    QVERIFY(db.exec("INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem) VALUES (2, 37)"));
    env.context().selectCompany(Company{2, "AB", "4321", "ACME"});

    // The picker hands its choice back itself, and keeps the lot it was opened for.
    ZavDialog editor(env.windowParent());
    Form2 picker(37, &editor);
    picker.show();
    QTRY_COMPARE(picker.model()->rowCount(), 3);
    QStringList accounts;
    for (int r = 0; r < 3; ++r) accounts << picker.model()->value(r, 1).toString();
    QCOMPARE(accounts, (QStringList{"1.000.002", "1.000.003", "1.000.004"}));
    QCOMPARE(picker.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));

    QTableView* grid = picker.grid();
    const QRect cell = grid->visualRect(picker.model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(picker.chosenAccount(), QStringLiteral("1.000.003"));
    QCOMPARE(picker.lot(), 37);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(!picker.isVisible());

    Form2 closed(37, &editor);
    closed.show();
    QTRY_COMPARE(closed.model()->rowCount(), 3);
    closed.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(closed.result(), int(QDialog::Rejected));
    QCOMPARE(closed.chosenAccount(), QString());
    QCOMPARE(closed.lot(), 37);
}

// Enter chooses the current row as a double click does, Home and End go to the first and last
// client; the picker, sized for its rows and its names, stays centred over its opener.
void TestClientPicker::fromTheKeyboard() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    // Names alike up to their last characters, of the form's full 30.
    for (int i = 1; i <= 6; ++i)
        test::addClient(db, QStringLiteral("1.000.00%1").arg(i),
                        QStringLiteral("MARIA APARECIDA DOS SANTOS WW%1").arg(i));
    env.context().selectCompany(Company{1, "AB", "4321", "ACME"});
    ZavDialog editor(env.windowParent());
    editor.setGeometry(100, 100, 600, 400);
    Form2 picker(5, &editor);
    picker.show();
    QTRY_COMPARE(picker.model()->rowCount(), 6);
    QCoreApplication::processEvents();
    QCOMPARE(picker.windowTitle(), QStringLiteral("Clientes"));
    QCOMPARE(picker.findChild<QLabel*>("Label1")->text(), QStringLiteral("Dois cliques para selecionar"));
    QCOMPARE(picker.findChild<QPushButton*>("Command1")->text(), QStringLiteral("&Fechar"));
    QCOMPARE(picker.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Conta Corrente"));
    // "Nome" left-aligned and wide enough for the whole of each name; the account as before.
    const QModelIndex name = picker.model()->index(0, 0);
    QCOMPARE(picker.model()->data(name, Qt::DisplayRole).toString().size(), 30);
    QCOMPARE(Qt::Alignment(picker.model()->data(name, Qt::TextAlignmentRole).toInt()) &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QVERIFY(picker.grid()->columnWidth(0) >
            picker.grid()->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('W'))));
    QCOMPARE(picker.grid()->columnWidth(1), twipsToPixels(2300));
    QVERIFY(picker.width() >= picker.grid()->columnWidth(0) + picker.grid()->columnWidth(1));
    QCOMPARE(picker.grid()->verticalHeader()->defaultSectionSize(), twipsToPixels(261));
    QVERIFY(picker.grid()->viewport()->height() >= 6 * picker.grid()->rowHeight(0));  // none cut off
    QVERIFY(qAbs(picker.geometry().center().y() - editor.geometry().center().y()) <= 2);
    QVERIFY(qAbs(picker.geometry().center().x() - editor.geometry().center().x()) <= 2);
    // End and Home go to the last and the first client.
    QTest::keyClick(picker.grid(), Qt::Key_End);
    QCOMPARE(picker.grid()->currentIndex().row(), 5);
    QTest::keyClick(picker.grid(), Qt::Key_Home);
    QCOMPARE(picker.grid()->currentIndex().row(), 0);
    QTest::keyClick(picker.grid(), Qt::Key_End);
    QTest::keyClick(picker.grid(), Qt::Key_Up);
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    QCOMPARE(picker.chosenAccount(), QStringLiteral("1.000.005"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestClientPicker)
#include "tst_clientpicker.moc"
