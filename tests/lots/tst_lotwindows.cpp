/*
 * Drives the lot windows through QtTest, one test per behaviour. Each test builds its own TestEnv
 * and database, adds companies, clients and lot rows, opens a window, and sends it real keys and
 * clicks. It then compares what the window shows with what the tables hold. Windows that open from
 * other windows are handled by callbacks queued with whenModal before the key that opens them, and
 * message boxes take answers queued on env.dialogs(). Two things outlive a window and are checked
 * or reset on purpose: the clock, and the sort column kept in state().
 */
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <functional>

#include "LotFixture.h"
#include "LotWindowSupport.h"
#include "lots/Clock.h"
#include "lots/ui/ListaLote.h"
#include "lots/ui/ListaRegLote.h"
#include "lots/ui/RegisterModes.h"
#include "lots/ui/SelecionaClientes.h"
#include "lots/ui/TipoSelecao.h"
#include "registers/ui/Form2.h"
#include "services/State.h"
#include "support/TestEnv.h"
#include "widgets/ListModel.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using namespace zav::test;
using zav::ui::ZavDialog;

namespace {

// A lot window from the catalog, as the menu opens it; the register to consult, the editor on
// lot 1.
ZavDialog* lotWindow(ui::WindowId window, QWidget* parent) {
    // These two windows cannot be created from their id alone: the register needs an action and
    // the editor needs a lot number. Lot 1 is fixed here, so the editor has rows to show only if
    // the test has added rows for lot 1, as gridLayout does.
    if (window == ui::WindowId::Lista_Reg_Lote)
        return ui::WindowCatalog::create(lots::RegisterAction::Consult, parent);
    if (window == ui::WindowId::Lista_Lote)
        return ui::WindowCatalog::create(lots::EditedLot{1}, parent);
    // The other ids need no argument. Callers put the result in a unique_ptr declared after their
    // TestEnv, so the window is destroyed before the environment that holds its parent.
    return ui::WindowCatalog::create(window, parent);
}

}  // namespace

// QtTest finds the tests through the private slots, so a new test must be declared here as well as
// defined. A slot ending in _data supplies the rows for the slot of the same name, which then runs
// once per row with its own init and cleanup.
class TestLotWindows : public QObject {
    Q_OBJECT
private slots:
    // With the clock frozen at kNow, results that carry the time can be compared as fixed text,
    // such as the creation time in the editor's caption.
    void init() { lots::setClock([] { return kNow; }); }
    // An empty function takes the place of the fixed clock, so the frozen time does not reach code
    // that runs after the test.
    void cleanup() { lots::setClock({}); }

    void allClientsMakesTheLotAndOpensIt();
    void selectionChainKeepsTheTypeFormOpen();
    void presentAgainFromAReturn();
    void numberRefusals_data();
    void numberRefusals();
    void numberBoxFiltersTypedAndPasted_data();
    void numberBoxFiltersTypedAndPasted();
    void registerRefusesOnEmptyGrid_data();
    void registerRefusesOnEmptyGrid();
    void registerDeletesTheLine();
    void repeatFromTheRegister();
    void selectionTogglesAndRefuses();
    void selectionRowStaysUnderTheCursor();
    void sortingByHeading();
    void registerPagesHighestLotFirst();
    void registerTakesAModeFromOutside();
    void redLabelsKeepTheWindowFont_data();
    void redLabelsKeepTheWindowFont();
    void proposalLongerThanTheBoxIsShownWhole();
    void optionsChosenByKeyboard();
    void gridLayout_data();
    void gridLayout();
    void noEmptyLineAtTheBottom_data();
    void noEmptyLineAtTheBottom();
};

// The default choice takes every client: three clients go in and three rows must come out, all
// with the movement picked by the lot type button. The type form closes here, unlike in
// selectionChainKeepsTheTypeFormOpen.
void TestLotWindows::allClientsMakesTheLotAndOpensIt() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA");
    addClient(db, validAccount(3), "CAIO");
    // An existing lot 6 makes the form propose 6 + 1 = 7, the number used in the checks below.
    addRow(db, {6, company, validAccount(1)});

    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    shoot(&form, "Tipo_Selecao");
    auto* nsa = form.findChild<QLineEdit*>("txtNSA");
    QCOMPARE(nsa->text(), QStringLiteral("7"));
    form.findChild<QRadioButton*>("OptLote1")->click();  // cancellation

    QString caption, shownCount;
    // Queued before F10 because the editor opens and closes within that key press. The values are
    // copied out here and compared afterwards, since the editor is finished by then.
    whenModal("Lista_Lote", [&](QWidget* editor) {
        shoot(editor, "Lista_Lote");
        caption = editor->windowTitle();
        // The count may be filled in after the window appears, so the test waits for the text
        // instead of reading it at once.
        QTRY_VERIFY(!editor->findChild<QLabel*>("Label4")->text().isEmpty());
        shownCount = editor->findChild<QLabel*>("Label4")->text();
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(caption, QStringLiteral("LOTE = 000007 CRIADO EM: 13/03/2024 ÀS 10:00:00"));
    QCOMPARE(shownCount, QStringLiteral("3 "));
    QVERIFY(!form.isVisible());  // closed once the editor closed
    // Checks both the number and the movement: OptLote1 must end up as movement 1 in every row of
    // the new lot, not only in the caption.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 7 AND RM_Cod_Movimento = 1"), 3);
}

void TestLotWindows::selectionChainKeepsTheTypeFormOpen() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    // The last argument is the client's mark. Only ANA has SIM, so the lot made from the selection
    // must hold exactly one row although the company has two clients.
    addClient(db, validAccount(1), "ANA", "1", "SIM");
    addClient(db, validAccount(2), "BIA", "1", "NAO");

    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    form.findChild<QRadioButton*>("Option2")->click();  // Selecionar
    bool editorOpened = false;
    // The callbacks are nested in the order the windows open. Escape in the selection asks whether
    // to create the lot; on Yes the editor opens while that Escape is still being handled, so the
    // editor's callback and the answer must both be queued before it.
    whenModal("Seleciona_Clientes", [&](QWidget* selection) {
        whenModal("Lista_Lote", [&](QWidget* editor) {
            editorOpened = true;
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        env.dialogs().answer(Answer::Yes);
        QTest::keyClick(selection, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(editorOpened);
    // The table starts without lots, so the first number is 1; once it is used, the form proposes
    // 2.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 1"), 1);
    // The type form stays and proposes the next number.
    QVERIFY(form.isVisible());
    QCOMPARE(form.findChild<QLineEdit*>("txtNSA")->text(), QStringLiteral("2"));
    // The sort column is shared state, so it must be empty again after the chain, or the next list
    // would start with an order nobody chose there.
    QCOMPARE(state().sortColumn, QString());
}

// The fourth choice: the refused debits of a return, presented again on the date typed; the lot
// type does not apply, and a return the company has not is refused.
void TestLotWindows::presentAgainFromAReturn() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA");
    // Two debits of lot 6 with different amounts, so that the update below can tell them apart and
    // the final count shows which one was taken.
    addRow(db, {6, company, validAccount(1), 1500});
    addRow(db, {6, company, validAccount(2), 2500});
    // Both rows join return 3, but 1500 gets code '01' and 2500 gets '02'. Only the '01' row is
    // expected in the new lot.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_NSA_Ret = 3, RM_Cod_Retorno = "
                                   "CASE WHEN RM_Vlr_Debito = 1500 THEN '01' ELSE '02' END")));

    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    auto* returnBox = form.findChild<QLineEdit*>("txtRetorno");
    auto* dueBox = form.findChild<QLineEdit*>("txtVencimento");
    QVERIFY(!returnBox->isEnabled());
    form.findChild<QRadioButton*>("Option3")->click();
    QVERIFY(returnBox->isEnabled() && dueBox->isEnabled());
    // The lot type buttons are switched off together with enabling the return and date boxes.
    QVERIFY(!form.findChild<QRadioButton*>("OptLote1")->isEnabled());
    // Return 9 does not exist, since the rows above belong to return 3. The refusal leaves the
    // form open, so the second attempt only has to correct the number and the date typed here is
    // reused.
    returnBox->setText("9");
    dueBox->setText("20/03/2024");
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Retorno 9 não encontrado para a empresa.")});
    QVERIFY(form.isVisible());

    returnBox->setText("3");
    bool editorOpened = false;
    whenModal("Lista_Lote", [&](QWidget* editor) {
        editorOpened = true;
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(editorOpened);
    // The new row keeps the amount, takes the typed date 20/03/2024 as 2024-03-20, and has an
    // origin id set, which tells it from a debit made directly from a client.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 7 AND RM_Vlr_Debito = 1500 AND "
                       "RM_Dta_Vencimento = '2024-03-20' AND RM_Id_Origem IS NOT NULL"), 1);
    // Counting the whole lot as well proves that the 2500 debit was left out; the query above
    // would pass even if it had been added.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 7"), 1);
}

void TestLotWindows::numberRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("not numeric") << "12A" << "Próximo Nº Lote não é valido.";
    QTest::newRow("used by another company") << "12" << "Lote Solicitado já existe. Processo cancelado.";
}

void TestLotWindows::numberRefusals() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 other = addCompany(env.context(), "ZZ", "9999", "OUTRA", false);
    addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    // Lot 12 belongs to the other company, yet the form for AB must propose 13 and refuse 12:
    // numbers are shared by all companies and not counted per company.
    addRow(db, {12, other, validAccount(1)});

    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    auto* nsa = form.findChild<QLineEdit*>("txtNSA");
    QCOMPARE(nsa->text(), QStringLiteral("13"));
    nsa->setFocus();
    // Selecting the whole proposal makes the typed text replace it; without this, typing 12 would
    // be added to the 13 already there.
    nsa->selectAll();
    QTest::keyClicks(nsa, typed);
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(env.dialogs().shown().first().message.title, kAppTitle);
    QVERIFY(form.isVisible());
    // The only row is the one added above, so a refusal must not have written any part of a lot.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 1);
}

void TestLotWindows::numberBoxFiltersTypedAndPasted_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("Ctrl+V") << "Ctrl+V";
    QTest::newRow("context menu's paste") << "paste";
}

// "Próximo Nº Lote" drops quotes and raises letters, whichever way the text arrives.
void TestLotWindows::numberBoxFiltersTypedAndPasted() {
    QFETCH(QString, how);
    TestEnv env;
    env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    auto* nsa = form.findChild<QLineEdit*>("txtNSA");
    nsa->setFocus();
    nsa->clear();
    // The expected 12AB still holds letters: the box only cleans the text, and a value that is not
    // a number is refused later, on F10, as numberRefusals checks.
    const QString arriving = QStringLiteral("12ab'");
    if (how == QLatin1String("typed")) {
        QTest::keyClicks(nsa, arriving);
    } else {
        // The pasted text also carries a double quote, so both kinds of quote are covered. Calling
        // paste() sends no key at all, so a filter that looked only at key presses would fail on
        // that row.
        QGuiApplication::clipboard()->setText(arriving + QLatin1Char('"'));
        if (how == QLatin1String("paste"))
            nsa->paste();
        else
            QTest::keyClick(nsa, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(nsa->text(), QStringLiteral("12AB"));
}

void TestLotWindows::registerRefusesOnEmptyGrid_data() {
    QTest::addColumn<lots::RegisterAction>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("consult") << lots::RegisterAction::Consult << "Não há lote a consultar...";
    QTest::newRow("delete") << lots::RegisterAction::Delete << "Não há lote a excluir...";
}

void TestLotWindows::registerRefusesOnEmptyGrid() {
    QFETCH(lots::RegisterAction, action);
    QFETCH(QString, message);
    TestEnv env;
    env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    // The company exists but has no lots, so the grid has no current line. F10 must then answer
    // with a message that depends on the action instead of acting on a line.
    ui::ListaRegLote form(action, env.windowParent());
    showActive(&form);
    QTest::keyClick(&form, Qt::Key_F11);  // only mode 4 has Consultar
    QVERIFY(env.dialogs().shown().isEmpty());
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
}

void TestLotWindows::registerDeletesTheLine() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    // Lot 37 is on the first line because the register lists the highest number first, so F10 acts
    // on 37 without moving the cursor.
    addRow(db, {37, company, validAccount(1), 1500});
    addRow(db, {36, company, validAccount(1), 700});
    // The remittance file of lot 37: company code 4321 padded to six digits in the folder name,
    // then AB and the lot padded to four digits in the file name. Deleting the lot must find and
    // remove exactly this file.
    const QString file = env.path("Remessas/CV004321/DAAB0037.txt");
    touch(file);

    ui::ListaRegLote form(lots::RegisterAction::Delete, env.windowParent());
    showActive(&form);
    shoot(&form, "Lista_Reg_Lote");
    // The button's caption comes from the action, with the key added on a second line.
    QCOMPARE(bt(&form, 1)->text(), QStringLiteral("&Excluir\r\n< F10 >"));
    auto* grid = form.findChild<QTableView*>("DbGrid1");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("000037"));
    // Amounts are stored in cents, so 1500 is shown as 15,00. The character after R$ is a no-break
    // space, and a plain space would not compare equal.
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("R$\u00a015,00"));

    // On No, neither the rows nor the file may be touched; the same key is then pressed again with
    // Yes, which also shows that the refusal left the line current.
    env.dialogs().answer(Answer::No);
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("Confirma a exclusão do lote: 000037"));
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 2);
    QVERIFY(QFile::exists(file));

    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 37"), 0);
    QVERIFY(!QFile::exists(file));
    // The grid is read again after the deletion, leaving lot 36 alone, and the window stays open
    // for further work.
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(form.isVisible());
}

void TestLotWindows::repeatFromTheRegister() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA");
    addRow(db, {5, company, validAccount(1), 1500});
    // The second debit has a different amount and date and a null as its last value, so the repeat
    // is tried on a row that is not complete.
    addRow(db, {5, company, validAccount(2), 700, QDate(2024, 3, 10), 0, QVariant()});

    ui::ListaRegLote form(lots::RegisterAction::Repeat, env.windowParent());
    // The new lot's number is handed over before the window is shown. It is 9 and not 6, so the
    // checks below prove that the given number is used and not the next free one.
    form.setNewLot({9, company, 0});
    showActive(&form);
    bool opened = false;
    whenModal("Lista_Lote", [&](QWidget* editor) {
        opened = editor->windowTitle().startsWith("LOTE = 000009");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    env.dialogs().answer(Answer::Yes);  // the same values
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(opened);
    QCOMPARE(env.dialogs().shown().first().message.text,
             QStringLiteral("Deseja repetir no novo lote,\ros mesmos valores do lote anterior?"));
    // The second button is the default, so pressing Enter without reading does not choose the
    // first one.
    QCOMPARE(env.dialogs().shown().first().message.defaultButton, 2);
    // Answering Yes copies the amounts: 1500 + 700 = 2200.
    QCOMPARE(count(db, "SELECT sum(RM_Vlr_Debito) FROM ZAV_Remessas WHERE RM_NSA_Rem = 9"), 2200);
    // Exactly one of the two repeated rows must carry '0' as its document number.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 9 AND RM_CNPJ_CPF = '0'"), 1);
    QVERIFY(!form.isVisible());
}

void TestLotWindows::selectionTogglesAndRefuses() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    // The clients are added in reverse order of account, so finding account 1 on the first line
    // proves that the list sorts by account and not by insertion.
    addClient(db, validAccount(2), "BIA", "1", "SIM");
    addClient(db, validAccount(1), "ANA", "1", "NAO");

    ui::SelecionaClientes form(env.windowParent());
    form.setNewLot({3, company, 0});
    showActive(&form);
    shoot(&form, "Seleciona_Clientes");
    QTableView* grid = form.grid();
    QCOMPARE(grid->model()->index(0, 0).data().toString(), validAccount(1));  // by account
    QCOMPARE(form.findChild<QLabel*>("Label4")->text(), QStringLiteral("2 "));
    // Reads the mark from the table and not from the grid, so the checks can show the moment when
    // the two differ.
    auto flag = [&] {
        return store::queryValue(db, "SELECT CL_Selecionado FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1",
                                 {validAccount(1)}).toString();
    };
    // The click lands on the name column, not on the mark: clicking elsewhere on the row toggles
    // it too. Mouse events go to the viewport because that is the widget that receives them in a
    // table view.
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("SIM"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("NAO"));
    // ANA is NAO after two clicks, so Space turns her to SIM in the grid while the table still
    // says NAO. Moving down leaves the row and writes SIM.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(flag(), QStringLiteral("NAO"));  // stored once the cursor leaves the row
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(flag(), QStringLiteral("SIM"));

    // Clears every client, including BIA, who started as SIM, which sets up the refusal that
    // follows.
    bt(&form, 1)->click();  // NÃO <Todos>
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Selecionado = 'NAO'"), 2);
    // Yes asks for a lot with nobody marked: the question is followed by the critical message, no
    // row is written, and the window stays open so that clients can still be marked.
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(env.dialogs().texts(),
             (QStringList{"Deseja criar um novo lote agora?\r\nUsando os clientes selecionados.",
                          "Não há clientes selecionados parageração de lote..."}));
    QCOMPARE(env.dialogs().shown().at(1).message.icon, Icon::Critical);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 0);
    QVERIFY(form.isVisible());

    // On No the window closes without trying to create a lot, so the empty selection does not hold
    // the user in it.
    env.dialogs().answer(Answer::No);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// Sorted by the mark, a click does not move the row: a second click on it turns the same client
// back, another client is never changed, and a heading click leaves "Selecionado" current.
void TestLotWindows::selectionRowStaysUnderTheCursor() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA", "1", "NAO");
    addClient(db, validAccount(2), "BIA", "1", "NAO");
    addClient(db, validAccount(3), "CAIO", "1", "SIM");
    // Reads the stored marks in account order, so the list always means ANA, BIA, CAIO however the
    // grid is sorted.
    auto marks = [&] {
        QStringList out;
        store::Statement st = db.prepare("SELECT CL_Selecionado FROM ZAV_Clientes ORDER BY CL_Cta_Corrente");
        while (st.next()) out << st.text(0);
        return out;
    };

    ui::SelecionaClientes form(env.windowParent());
    form.setNewLot({3, company, 0});
    showActive(&form);
    QTableView* grid = form.grid();
    QHeaderView* header = grid->horizontalHeader();
    // The click goes 5 pixels inside the section, clear of the edge, where a press would start
    // resizing the column instead of sorting.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ui::SelecionaClientes::Selected) + 5,
                             header->height() / 2));
    QCOMPARE(state().sortColumn, QStringLiteral("CL_Selecionado"));
    QCOMPARE(grid->currentIndex().column(), int(ui::SelecionaClientes::Selected));
    QCOMPARE(grid->currentIndex().row(), 0);

    // Sorted by mark, the rows are ANA NAO, BIA NAO, CAIO SIM. The point is computed once and used
    // three times; if ANA's change to SIM moved her down, the second click would hit another
    // client.
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("ANA"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("SIM"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("ANA"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("NAO"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);  // ANA marked, cursor stays
    QCOMPARE(marks(), (QStringList{"NAO", "NAO", "SIM"}));
    // Leaving the row stores the mark; the rows stay where they were until the list is read again.
    const QPoint second = grid->visualRect(grid->model()->index(1, 1)).center();
    // This click does two things: it leaves ANA's row, which stores her SIM, and it marks BIA in
    // the grid only. The table therefore reads SIM, NAO, SIM.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(marks(), (QStringList{"SIM", "NAO", "SIM"}));
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("BIA"));
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("SIM"));
    // A heading click reads the list again: the pending mark is stored first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ui::SelecionaClientes::Name) + 5,
                             header->height() / 2));
    QCOMPARE(marks(), (QStringList{"SIM", "SIM", "SIM"}));
    QCOMPARE(grid->currentIndex().column(), int(ui::SelecionaClientes::Selected));
    // The window asks its question on Escape, and No lets it close without making a lot.
    env.dialogs().answer(Answer::No);
    QTest::keyClick(&form, Qt::Key_Escape);
}

void TestLotWindows::sortingByHeading() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    // By account ZECA comes first and by name ANA does, so the first line alone tells which order
    // is in force.
    addClient(db, validAccount(1), "ZECA");
    addClient(db, validAccount(2), "ANA");
    addRow(db, {4, company, validAccount(1)});
    addRow(db, {4, company, validAccount(2)});
    {
        // The block destroys the editor before the last check, which looks at what is left in the
        // shared state without it.
        ui::ListaLote form(4, env.windowParent());
        showActive(&form);
        QTableView* grid = form.grid();
        QCOMPARE(grid->model()->index(0, ui::ListaLote::Name).data().toString(), QStringLiteral("ZECA"));
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ui::ListaLote::Name) + 5, header->height() / 2));
        QCOMPARE(state().sortColumn, QStringLiteral("CL_Nome"));
        QCOMPARE(grid->model()->index(0, ui::ListaLote::Name).data().toString(), QStringLiteral("ANA"));
        QCOMPARE(grid->currentIndex().column(), int(ui::ListaLote::Name));
        QCOMPARE(form.findChild<QLabel*>("Label4")->text(), QStringLiteral("2 "));
        // The order stays after the record editor.
        whenModal("Consulta_Reg_Lote", [&](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        QTest::keyClick(&form, Qt::Key_F12);
        QCOMPARE(grid->model()->index(0, ui::ListaLote::Name).data().toString(), QStringLiteral("ANA"));
        QCOMPARE(grid->currentIndex().column(), int(ui::ListaLote::Name));
        QTest::keyClick(&form, Qt::Key_Escape);
    }
    QCOMPARE(state().sortColumn, QString());  // forgotten once the editor closed
}

void TestLotWindows::registerPagesHighestLotFirst() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    {
        // All the inserts share one transaction, so they are committed once and not row by row.
        store::Transaction tx(db);
        for (int lot = 1; lot <= 60; ++lot) {
            addRow(db, {lot, company, validAccount(lot), 100});
            // Lots 7, 14, up to 56 get a second debit with another date. The register has one line
            // per lot and date, so these 8 lots take two lines each.
            if (lot % 7 == 0) addRow(db, {lot, company, validAccount(lot + 100), 5, QDate(2024, 3, 12)});
        }
        QVERIFY(tx.commit());
    }
    ui::ListModel model(db);
    // A page of 8 is far smaller than the 68 lines, so the list has to be put together from many
    // fetches, and a line lost or repeated between pages would show in the count.
    model.setPageSize(8);
    QVERIFY(model.setQuery(ui::ListaRegLote::registerQuery(company), QString()));
    while (model.canFetchMore()) model.fetchMore();
    QCOMPARE(model.rowCount(), 60 + 8);
    // rowCount() is what has been loaded and total() is what the query holds; they must agree once
    // nothing is left to fetch.
    QCOMPARE(model.total(), 68);
    QList<QPair<qint64, QString>> lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines.append({model.value(row, 0).toLongLong(), model.value(row, 1).toString()});
    QCOMPARE(lines.first(), (QPair<qint64, QString>(60, "2024-03-10")));
    QCOMPARE(lines.at(4), (QPair<qint64, QString>(56, "2024-03-10")));
    QCOMPARE(lines.at(5), (QPair<qint64, QString>(56, "2024-03-12")));
    QCOMPARE(lines.last().first, 1);
    // Equal neighbours are allowed because a lot with two dates fills two lines; a number that
    // rises means a page was joined in the wrong place.
    for (int i = 1; i < lines.size(); ++i) QVERIFY(lines.at(i - 1).first >= lines.at(i).first);
}

void TestLotWindows::registerTakesAModeFromOutside() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addRow(db, {8, company, validAccount(1)});
    qint32 actedOn = 0;
    // An action the register's own file does not know, as the remittance's is to it.
    const auto outside = lots::RegisterAction(9);
    // The mode is registered before the window is built with that action, since the window takes
    // its button and its behaviour from it. The callback stores -1 when there is no current line,
    // which differs from both 0, meaning never called, and the expected 8.
    ui::registerLotRegisterMode(outside, {QStringLiteral("&Teste"), true, [&](ui::ListaRegLote& form) {
                                        actedOn = form.currentLine() ? form.currentLine()->lot : -1;
                                    }});
    ui::ListaRegLote form(outside, env.windowParent());
    showActive(&form);
    QCOMPARE(bt(&form, 1)->text(), QStringLiteral("&Teste\r\n< F10 >"));
    // This mode also shows the second button, so F11 opens the current lot in the editor, while
    // F10 runs the registered callback.
    QVERIFY(bt(&form, 2)->isVisible());
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(actedOn, 8);
    bool consulted = false;
    whenModal("Lista_Lote", [&](QWidget* editor) {
        consulted = editor->windowTitle().startsWith("LOTE = 000008");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F11);
    QVERIFY(consulted);
    QVERIFY(form.isVisible());
}

// The red hints and the progress label are labels of the window like the others: same font.
void TestLotWindows::redLabelsKeepTheWindowFont_data() {
    QTest::addColumn<ui::WindowId>("window");
    QTest::addColumn<QString>("label");
    QTest::newRow("lot editor legend") << ui::WindowId::Lista_Lote << "Label2";
    QTest::newRow("selection hint") << ui::WindowId::Seleciona_Clientes << "Label2";
    QTest::newRow("selection progress") << ui::WindowId::Seleciona_Clientes << "Lb";
    QTest::newRow("lot type progress") << ui::WindowId::Tipo_Selecao << "Lb";
}

void TestLotWindows::redLabelsKeepTheWindowFont() {
    QFETCH(ui::WindowId, window);
    QFETCH(QString, label);
    TestEnv env;
    env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    std::unique_ptr<ZavDialog> w(lotWindow(window, env.windowParent()));
    QVERIFY(w);
    showActive(w.get());
    auto* red = w->findChild<QLabel*>(label);
    QVERIFY(red);
    // The progress label is empty until a lot is being written, so a text is set to check it in
    // the state in which it is seen.
    red->setText("Gerando... Reg: 1 de 1");
    // QFontInfo gives the font really in use, so the comparison holds even where the system
    // replaces the requested family by another one.
    QCOMPARE(QFontInfo(red->font()).family(), QFontInfo(ui::windowFont()).family());
    QCOMPARE(red->font().pointSize(), ui::windowFont().pointSize());
    QCOMPARE(red->palette().color(QPalette::WindowText), QColor(0xc0, 0x00, 0x00));
}

// Lot numbers go beyond the box's five characters; the proposal is shown whole.
void TestLotWindows::proposalLongerThanTheBoxIsShownWhole() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    // The higher number is added first: a proposal based on the last row added would give 10001,
    // while one based on the highest number gives 99999 + 1 = 100000, six characters in a box for
    // five.
    addRow(db, {99999, company, validAccount(1)});
    addRow(db, {10000, company, validAccount(1)});

    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    auto* nsa = form.findChild<QLineEdit*>("txtNSA");
    QCOMPARE(nsa->text(), QStringLiteral("100000"));
    whenModal("Lista_Lote", [&](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Escape); });
    // The proposal is accepted without editing. If the box had cut it to five characters, F10
    // would have worked with 10000, which is already in use.
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(env.dialogs().texts().isEmpty());
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 100000"), 1);
}

// Shift+Tab from the number goes into each frame on its chosen option; the arrows then choose.
void TestLotWindows::optionsChosenByKeyboard() {
    TestEnv env;
    env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    ui::TipoSelecao form(env.windowParent());
    showActive(&form);
    // The focused widget is looked up again for each key, because the previous key has usually
    // moved the focus.
    auto focusName = [] { return QApplication::focusWidget()->objectName(); };
    form.findChild<QLineEdit*>("txtNSA")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Focus moves are waited for, since the next key is sent to whichever widget has the focus at
    // that moment.
    QTRY_COMPARE(focusName(), QStringLiteral("OptLote0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(form.findChild<QRadioButton*>("OptLote1")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focusName(), QStringLiteral("Option0"));
    // From Option0 two steps down reach Option2, and the buttons exclude each other, so Option0
    // must be off afterwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(form.findChild<QRadioButton*>("Option2")->isChecked());
    QVERIFY(!form.findChild<QRadioButton*>("Option0")->isChecked());
}

// Creates the application and runs the slots. The moc file has to be included because the Q_OBJECT
// class is defined in a source file. The tests that follow can stand after this point since the
// class already declares them.
QTEST_MAIN(TestLotWindows)
#include "tst_lotwindows.moc"

// The lot lists' grids: each heading stands where its cells stand, and the columns cover the
// grid's width (the button bar may be wider than the columns) without going under their widths.
void TestLotWindows::gridLayout_data() {
    QTest::addColumn<ui::WindowId>("window");
    QTest::newRow("lot register") << ui::WindowId::Lista_Reg_Lote;
    QTest::newRow("lot editor") << ui::WindowId::Lista_Lote;
    QTest::newRow("client selection") << ui::WindowId::Seleciona_Clientes;
}

void TestLotWindows::gridLayout() {
    QFETCH(ui::WindowId, window);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA");
    // Belongs to lot 1, the lot that lotWindow opens the editor on. The clients and this row
    // together give all three windows at least one line, which the alignment check below reads.
    addRow(db, {1, company, validAccount(1), 1500, QDate(2024, 3, 10), 0, "111", QDate(2024, 4, 1)});
    addRow(db, {1, company, validAccount(2)});
    std::unique_ptr<ZavDialog> w(lotWindow(window, env.windowParent()));
    QVERIFY(w);
    showActive(w.get());
    shoot(w.get(), w->objectName() + "-grid");
    auto* grid = w->findChild<QTableView*>("DbGrid1");
    QVERIFY(grid && grid->model()->rowCount() > 0);
    // The cast must succeed because the column widths come from the model's own query; it would
    // return null if another model stood between the list and the grid.
    const auto* model = qobject_cast<const ui::ListModel*>(grid->model());
    QVERIFY(model);
    int covered = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column)) continue;
        // Only the horizontal part is compared, so a heading and its cells may differ in vertical
        // alignment.
        const auto horizontal = [](const QVariant& v) {
            return Qt::Alignment(v.toInt()) & Qt::AlignHorizontal_Mask;
        };
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(horizontal(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)),
                 horizontal(model->index(0, column).data(Qt::TextAlignmentRole)));
        // The width in the query is a minimum in twips, converted to pixels; columns may be
        // stretched to fill the grid but not squeezed. The caption names the column that failed.
        QVERIFY2(grid->columnWidth(column) >= ui::twipsToPixels(model->query().columns.at(column).widthTwips),
                 qPrintable(caption));
        covered += grid->columnWidth(column);
    }
    if (window != ui::WindowId::Lista_Reg_Lote)  // the register's bar is narrower than its columns
        QCOMPARE(covered, grid->viewport()->width());
}

// The windows end with their last line of content: the progress label, empty until a lot is
// written, has no line of its own.
void TestLotWindows::noEmptyLineAtTheBottom_data() {
    QTest::addColumn<ui::WindowId>("window");
    QTest::newRow("lot type") << ui::WindowId::Tipo_Selecao;
    QTest::newRow("client selection") << ui::WindowId::Seleciona_Clientes;
}

void TestLotWindows::noEmptyLineAtTheBottom() {
    QFETCH(ui::WindowId, window);
    TestEnv env;
    store::Database& db = env.withDatabase();
    addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    std::unique_ptr<ZavDialog> w(lotWindow(window, env.windowParent()));
    QVERIFY(w);
    showActive(w.get());
    int bottom = 0;
    for (QWidget* child : w->findChildren<QWidget*>()) {
        // Only direct children count, since a child's geometry is relative to its own parent and
        // deeper ones could not be compared with the window's height.
        if (!child->isVisible() || child->parentWidget() != w.get()) continue;
        if (auto* label = qobject_cast<QLabel*>(child); label && label->text().isEmpty()) continue;
        // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
        // edge: a child at y 10 with height 20 has bottom() 29 and ends at 30.
        bottom = qMax(bottom, child->geometry().bottom() + 1);
    }
    // Without this, a window with no visible child would be reported as having an empty line and
    // hide the real cause.
    QVERIFY(bottom > 0);
    QVERIFY2(w->height() - bottom <= w->layout()->contentsMargins().bottom(),
             qPrintable(QStringLiteral("%1 px under the last line").arg(w->height() - bottom)));
    // The progress shows whole where it stands.
    auto* progress = w->findChild<QLabel*>("Lb");
    QVERIFY(progress);
    progress->setText("Gerando... Reg: 1000 de 1000");
    // The layout gives the label its new width only after events are handled, so the check is
    // repeated until it is wide enough for the text.
    QTRY_VERIFY(progress->width() >= progress->sizeHint().width());
    // The label may sit inside another widget, so its corner is mapped to the window before
    // checking that all of it lies within.
    QVERIFY(w->rect().contains(QRect(progress->mapTo(w.get(), QPoint(0, 0)), progress->size())));
}
