/*
 * Drives the lot editor and its record editor as a user would, with keys and button clicks, then
 * checks the questions asked, the widget texts and the rows left in ZAV_Remessas. Each test builds
 * its own environment, company, clients and rows; one of them reads the lot query through a bare
 * model, without a window. Replies to message and input boxes are queued, and whenModal callbacks
 * registered, before the key that opens the dialog, because that key click returns only once the
 * dialog is finished. The clock is fixed, so date limits can be tested with literal dates.
 */
#include <QApplication>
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
#include "support/TestEnv.h"
#include "widgets/ListModel.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using namespace zav::test;
using zav::ui::ZavDialog;

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestLotEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. With the time held at
    // 13/03/2024 10:00:00, 12/03/2024 is always yesterday and 11/06/2024 is always exactly 90 days
    // ahead, whatever day the tests run.
    void init() { lots::setClock([] { return kNow; }); }
    void cleanup() { lots::setClock({}); }

    void editorSameDueDateAndAmount();
    void editorLockedByTheTransferFile();
    void recordEditorByKeyboard();
    void includeClientThroughThePicker();
    void editorQueryLeavesOutRowsWithoutClient();
    void recordEditorSaveOrder_data();
    void recordEditorSaveOrder();
    void recordEditorReturnFrame_data();
    void recordEditorReturnFrame();
};

// F6 and F5 write one due date or amount to the whole lot. The third row has no client, so the
// grid cannot show it, yet it must be counted and updated with the others; that is why the grid is
// compared with 2 and the table with 3.
void TestLotEditor::editorSameDueDateAndAmount() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addClient(db, validAccount(2), "BIA");
    addRow(db, {4, company, validAccount(1)});
    addRow(db, {4, company, validAccount(2)});
    addRow(db, {4, company, validAccount(3)});  // its client left the register

    ui::ListaLote form(4, env.windowParent());
    showActive(&form);
    QCOMPARE(form.grid()->model()->rowCount(), 2);
    // The count may reach the label after the window is shown, so QTRY_COMPARE keeps the event
    // loop running until the text matches or the time runs out.
    QTRY_COMPARE(form.findChild<QLabel*>("Label4")->text(), QStringLiteral("3 "));
    // The lot's total value beside its count: no amount yet.
    QCOMPARE(form.findChild<QLabel*>("lblValorTotal")->text(), QStringLiteral("Valor total: 0,00"));

    // The queue must follow the order of the boxes: first date, Yes to retype, second date, then
    // one Yes for the 90-day question and one for the Saturday. A reply too few or out of place
    // would change every later step.
    ScriptedDialogs& d = env.dialogs();
    // Yesterday: retype; then a Saturday 100 days ahead: two confirmations.
    d.answerInput(QStringLiteral("12/03/2024"));
    d.answer(Answer::Yes);
    d.answerInput(QStringLiteral("22/06/2024"));
    d.answer(Answer::Yes);
    d.answer(Answer::Yes);
    QTest::keyClick(&form, Qt::Key_F6);
    QCOMPARE(d.texts(), (QStringList{"Informe a data no formato (dd/mm/aaaa)",
                                     "Você informou uma data inferior a atual. ( 12/03/2024 )\rDeseja redigitar?",
                                     "Informe a data no formato (dd/mm/aaaa)",
                                     "Você informou uma data superior a 90 dias. ( 22/06/2024 )\rConfirma esta data?",
                                     "A data informada é sábado. ( 22/06/2024 )\rConfirma esta data?"}));
    // All 3 rows are expected here, so the update must select by lot and not through the join that
    // fills the grid.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_Dta_Vencimento = '2024-06-22'"), 3);
    // Reading the cell through the model shows that the grid was refreshed after the update, not
    // just the table.
    QCOMPARE(form.grid()->model()->index(0, ui::ListaLote::DueDate).data().toString(),
             QStringLiteral("22/06/2024"));

    // Zero: retype refused with No; nothing written.
    d.clear();
    d.answerInput(QStringLiteral("0"));
    d.answer(Answer::No);
    QTest::keyClick(&form, Qt::Key_F5);
    QCOMPARE(d.lastText(), QStringLiteral("Você informou um valor menor ou igual a zero. ( 0 )\rDeseja redigitar?"));
    // No amount has been written up to this point, so a single non-null value would mean that the
    // refused zero, or some other value, had been stored.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_Vlr_Debito IS NOT NULL"), 0);

    // 5000 writes without a question.
    d.clear();
    // The dot is a thousands separator: "5.000" is 5000,00 and is stored as 500000 centavos. Read
    // as a decimal point it would give 5,00. Three rows then add up to 15.000,00 in the total
    // label.
    d.answerInput(QStringLiteral("5.000"));
    QTest::keyClick(&form, Qt::Key_F5);
    // The prompt of the input box is itself one of the recorded texts, so a size of 1 means that
    // no question followed it.
    QCOMPARE(d.texts().size(), 1);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_Vlr_Debito = 500000"), 3);
    QTRY_COMPARE(form.findChild<QLabel*>("lblValorTotal")->text(), QStringLiteral("Valor total: 15.000,00"));
    QCOMPARE(form.grid()->model()->index(0, ui::ListaLote::Amount).data().toString(),
             QStringLiteral("5.000,00"));

    // A cancelled box.
    d.clear();
    // Nothing is queued for this input box, which the scripted dialogs treat as a cancel. The
    // editor then reports the invalid parameter with the critical icon.
    QTest::keyClick(&form, Qt::Key_F5);
    QCOMPARE(d.lastText(), QStringLiteral("Procedimento não realizado. \rParâmetro inválido..."));
    QCOMPARE(d.shown().last().message.icon, Icon::Critical);

    // Excluir Cliente: the row under the cursor, after the question.
    d.clear();
    d.answer(Answer::Yes);
    // The cursor starts on ANA, the first row in account order, so one step down selects BIA,
    // whose name and account the question must quote.
    QTest::keyClick(form.grid(), Qt::Key_Down);
    QTest::keyClick(&form, Qt::Key_Delete);
    QCOMPARE(d.lastText(), "Confirma a exclusão do cliente neste lote?\r\rNome : BIA\rConta: " + validAccount(2));
    // Two rows remain, ANA's and the one without a client, so the label says 2 while the grid
    // holds 1.
    QTRY_COMPARE(form.findChild<QLabel*>("Label4")->text(), QStringLiteral("2 "));
    QCOMPARE(form.grid()->model()->rowCount(), 1);
}

// A lot is locked while its file lies in the transfer folder. The lock must hold for the buttons
// and for the shortcut keys alike, while searching and closing go on working.
void TestLotEditor::editorLockedByTheTransferFile() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addRow(db, {37, company, validAccount(1)});
    // The name is made of DA, the company's AB and the lot padded to four digits, 37 giving 0037.
    // The ending .Txt also checks that letter case does not matter.
    const QString lockFile = env.context().params.remessa + "/DAAB0037.Txt";
    touch(lockFile);

    {
        // The inner block destroys this window before the file is removed, so the second half
        // starts with a new editor and depends on nothing held by the first.
        ui::ListaLote form(37, env.windowParent());
        showActive(&form);
        QVERIFY(form.isLocked());
        for (int i : {4, 2, 1, 5, 0}) QVERIFY(!bt(&form, i)->isEnabled());
        QVERIFY(bt(&form, 6)->isEnabled());
        // A disabled button does not by itself stop a shortcut handled by the window, so the keys
        // are tried separately. None of them may bring up a question.
        for (Qt::Key key : {Qt::Key_F12, Qt::Key_F5, Qt::Key_F6, Qt::Key_Insert, Qt::Key_Delete})
            QTest::keyClick(&form, key);
        QVERIFY(env.dialogs().shown().isEmpty());
        // Pesquisa still works.
        env.dialogs().answerInput(QStringLiteral("1234567"));  // fails the check digit: silent
        QTest::keyClick(&form, Qt::Key_F4);
        // Only the input box was shown: an account with a wrong check digit ends the search
        // without a message.
        QCOMPARE(env.dialogs().shown().size(), 1);
        // Typed without its dots, this account passes the check digit, but no client has it, so
        // the search gets as far as the message.
        env.dialogs().answerInput(validAccount(2).remove('.'));
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(env.dialogs().lastText(), QStringLiteral("Cliente não cadastrado..."));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }
    QVERIFY(QFile::remove(lockFile));
    ui::ListaLote form(37, env.windowParent());
    showActive(&form);
    QVERIFY(!form.isLocked());
    QVERIFY(bt(&form, 4)->isEnabled());
}

void TestLotEditor::recordEditorByKeyboard() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA", "111");
    addClient(db, validAccount(2), "BIA", "22233344455");
    addClient(db, validAccount(3), "CAIO", "333");
    addRow(db, {4, company, validAccount(1)});
    // BIA's row is stored with neither amount nor CNPJ, so whatever the record holds after saving
    // must have come from the editor.
    addRow(db, {4, company, validAccount(2), QVariant(), QDate(2024, 3, 10), 0, QVariant()});
    addRow(db, {4, company, validAccount(3)});

    ui::ListaLote form(4, env.windowParent());
    showActive(&form);
    QTest::keyClick(form.grid(), Qt::Key_Down);

    // The callback copies values out for comparison after the editor has closed, because a failing
    // QCOMPARE only returns from the function it stands in, here the lambda.
    QString normalised, cnpj;
    // This only registers the callback. It runs when F12 below opens the editor, and it has to
    // close the editor itself, or that key click would never return.
    whenModal("Consulta_Reg_Lote", [&](QWidget* editor) {
        shoot(editor, "Consulta_Reg_Lote");
        cnpj = editor->findChild<QLineEdit*>("Tx5")->text();
        auto* due = editor->findChild<QLineEdit*>("Tx15");
        auto* amount = editor->findChild<QLineEdit*>("Tx16");
        due->setFocus();
        QTest::keyClicks(due, "150324");
        QTest::keyClick(due, Qt::Key_Return);  // Enter moves on and normalises the date
        normalised = due->text();
        QTest::keyClicks(amount, "150");
        QTest::keyClick(editor, Qt::Key_F10);
    });
    QTest::keyClick(&form, Qt::Key_F12);
    // The row has no CNPJ of its own, so the box must have been filled from the client register.
    // The query below shows that saving copies it into the row.
    QCOMPARE(cnpj, QStringLiteral("22233344455"));
    QCOMPARE(normalised, QStringLiteral("15/03/2024"));
    QVERIFY(env.dialogs().shown().isEmpty());  // a weekday and 150: no question
    // In SQL, joining text with a NULL gives NULL, so this string can match only if all three
    // columns were written. The typed 150 is stored as 15000 centavos.
    QCOMPARE(zav::store::queryValue(db, "SELECT RM_Dta_Vencimento || '|' || RM_Vlr_Debito || '|' || RM_CNPJ_CPF"
                                        " FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1", {validAccount(2)})
                 .toString(),
             QStringLiteral("2024-03-15|15000|22233344455"));
    QCOMPARE(form.grid()->currentIndex().row(), 1);  // back on the edited row

    // Esc leaves the stored amount as it was.
    whenModal("Consulta_Reg_Lote", [&](QWidget* editor) {
        auto* amount = editor->findChild<QLineEdit*>("Tx16");
        QCOMPARE(amount->text(), QStringLiteral("150,00"));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "999");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F12);
    QCOMPARE(count(db, "SELECT RM_Vlr_Debito FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1", {validAccount(2)}),
             15000);
}

// Insert opens a picker with the clients not yet in the lot, and the choice becomes a new row. ANA
// is already there, so BIA is the only one offered.
void TestLotEditor::includeClientThroughThePicker() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA", "111");
    addClient(db, validAccount(2), "BIA", "222");
    addRow(db, {4, company, validAccount(1), QVariant(), QDate(2024, 3, 10), 1});

    ui::ListaLote form(4, env.windowParent());
    showActive(&form);
    // Both start at -1, a value the picker cannot give, so the comparisons fail if the callback
    // never ran.
    int offered = -1;
    qint32 asked = -1;
    whenModal("zav::ui::Form2", [&](QWidget* w) {
        auto* picker = static_cast<ui::Form2*>(w);
        asked = picker->lot();
        offered = picker->grid()->model()->rowCount();  // the lot's own client is not offered
        picker->choose(0);
    });
    QTest::keyClick(&form, Qt::Key_Insert);
    QCOMPARE(asked, 4);
    QCOMPARE(offered, 1);
    QCOMPARE(form.lot(), 4);
    QCOMPARE(form.grid()->model()->rowCount(), 2);
    QTRY_COMPARE(form.findChild<QLabel*>("Label4")->text(), QStringLiteral("2 "));
    // The new row has movement 1, like the row already in the lot, and the fixed clock's date and
    // time, not the lot's earlier 10/03. The CNPJ stays null, hence the coalesce, without which
    // the whole text would be NULL.
    QCOMPARE(zav::store::queryValue(db, "SELECT RM_Cod_Movimento || '|' || RM_Dta_Criacao || '|' ||"
                                        " RM_Hra_Criacao || '|' || coalesce(RM_CNPJ_CPF, 'null')"
                                        " FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1", {validAccount(2)})
                 .toString(),
             QStringLiteral("1|2024-03-13|10:00:00|null"));

    // Closed without a choice: nothing is added.
    whenModal("zav::ui::Form2", [&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::keyClick(&form, Qt::Key_Insert);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 2);
}

// The query joins rows to clients and is limited to one lot and one company. The row without a
// client and the other company's row in lot 5 must both stay out.
void TestLotEditor::editorQueryLeavesOutRowsWithoutClient() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    const qint16 other = addCompany(env.context(), "ZZ", "9999", "OUTRA", false);
    addClient(db, validAccount(1), "ZECA");
    addClient(db, validAccount(2), "ANA");
    addRow(db, {4, company, validAccount(1)});
    addRow(db, {4, company, validAccount(2)});
    addRow(db, {4, company, validAccount(3)});  // no client
    addRow(db, {5, other, validAccount(2)});
    // Builds a new model for each sort text, so no rows or order carry over from the call before.
    auto names = [&](const QString& sort) {
        ui::ListModel model(db);
        model.setQuery(ui::ListaLote::lotQuery(4, company), sort);
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) out << model.value(row, ui::ListaLote::Name).toString();
        return out;
    };
    QCOMPARE(names(QString()), (QStringList{"ZECA", "ANA"}));  // by account
    // The lower-case name is accepted, so sort fields are matched without regard to letter case.
    QCOMPARE(names("cl_nome"), (QStringList{"ANA", "ZECA"}));
    // A sort text that is no field of the grid never reaches the SQL.
    QCOMPARE(names("CL_Nome; DROP TABLE ZAV_Remessas"), (QStringList{"ZECA", "ANA"}));
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas"), 4);
}

// Salvar tests the date before the amount and stops at the first refusal or No.
void TestLotEditor::recordEditorSaveOrder_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("focus");  // the box given the focus after a Yes to retype
    QTest::addColumn<QString>("stored"); // RM_Dta_Vencimento|RM_Vlr_Debito, empty: nothing saved
    // The two endings mark opposite meanings of Yes: after r it goes back to the box to retype and
    // nothing is saved, after c it accepts the date and the checks go on.
    const QString r = QStringLiteral("\rDeseja redigitar?");
    const QString c = QStringLiteral("\rConfirma esta data?");
    QTest::newRow("bad date before bad amount")
        << "31/02/2024" << "0" << QList<Answer>{Answer::Yes}
        << QStringList{"Você informou uma data inválida. ( 31/02/2024 )" + r} << "Tx15" << "";
    QTest::newRow("past date, no retype")
        << "12/03/2024" << "150" << QList<Answer>{Answer::No}
        << QStringList{"Você informou uma data inferior a atual. ( 12/03/2024 )" + r} << "" << "";
    // From 13/03 to 16/06 is 18 + 30 + 31 + 16 = 95 days. The amount is one centavo above the
    // limit. Each of the three warnings needs its own Yes before the record is saved as 500001
    // centavos.
    QTest::newRow("sunday 95 days ahead, then the amount warning")
        << "16/06/2024" << "5000,01" << QList<Answer>{Answer::Yes, Answer::Yes, Answer::Yes}
        << QStringList{"Você informou uma data superior a 90 dias. ( 16/06/2024 )" + c,
                       "A data informada é domingo. ( 16/06/2024 )" + c,
                       "Você informou um valor superior a 5.000,00 ( 5000,01 )"}
        << "" << "2024-06-16|500001";
    QTest::newRow("no to the saturday")
        << "16/03/2024" << "150" << QList<Answer>{Answer::No}
        << QStringList{"A data informada é sábado. ( 16/03/2024 )" + c} << "" << "";
    // 13/03/2024 is the fixed today, so it passes without a question and the amount is the first
    // thing refused.
    QTest::newRow("invalid amount after a good date")
        << "13/03/2024" << "1,2,3" << QList<Answer>{Answer::Yes}
        << QStringList{"Você informou um valor inválido. ( 1,2,3 )" + r} << "Tx16" << "";
    QTest::newRow("no to the amount warning")
        << "13/03/2024" << "5000,01" << QList<Answer>{Answer::No}
        << QStringList{"Você informou um valor superior a 5.000,00 ( 5000,01 )"} << "" << "";
    // Salvar (F10) while the digits are still in the box: a date that exists is normalised and
    // saved, one that does not is asked about and never becomes today's date.
    QTest::newRow("digits of a date, saved from the box")
        << "01042024" << "150" << QList<Answer>{} << QStringList{} << "" << "2024-04-01|15000";
    QTest::newRow("digits of no date, saved from the box")
        << "31042024" << "150" << QList<Answer>{Answer::Yes}
        << QStringList{"Você informou uma data inválida. ( 31042024 )" + r} << "Tx15" << "";
    // Both limits are inclusive: 11/06 is exactly 90 days ahead and 5.000,00 is exactly the limit,
    // so neither is questioned.
    QTest::newRow("today, 90 days, 5000: no question")
        << "11/06/2024" << "5.000,00" << QList<Answer>{} << QStringList{} << "" << "2024-06-11|500000";
}

void TestLotEditor::recordEditorSaveOrder() {
    QFETCH(QString, due);
    QFETCH(QString, amount);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addRow(db, {4, company, validAccount(1)});

    ui::ListaLote form(4, env.windowParent());
    showActive(&form);
    bool closed = false;
    QString focused;
    whenModal("Consulta_Reg_Lote", [&](QWidget* editor) {
        // setText puts the raw text in the box without any key presses, so Salvar meets it just as
        // it stands in the table.
        editor->findChild<QLineEdit*>("Tx15")->setText(due);
        editor->findChild<QLineEdit*>("Tx16")->setText(amount);
        for (Answer a : answers) env.dialogs().answer(a);
        bt(editor, 1)->click();  // Salvar
        closed = !editor->isVisible();
        // The focus must be read now, while the editor is still open; the Escape below would move
        // it.
        if (QWidget* w = QApplication::focusWidget()) focused = w->objectName();
        // A refused save leaves the editor open. It must be closed here, or its modal loop would
        // keep the F12 key click from returning.
        if (!closed) QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F12);
    QCOMPARE(env.dialogs().texts(), questions);
    QCOMPARE(closed, !stored.isEmpty());
    if (!focus.isEmpty()) QCOMPARE(focused, focus);
    // The row starts with both columns null. Coalesce turns them into empty texts, so "nothing
    // saved" reads as "|" and not as a NULL result.
    const QString row = zav::store::queryValue(
        db, "SELECT coalesce(RM_Dta_Vencimento, '') || '|' || coalesce(RM_Vlr_Debito, '')"
            " FROM ZAV_Remessas").toString();
    QCOMPARE(row, stored.isEmpty() ? QStringLiteral("|") : stored);
}

// The "Retorno" frame shows the bank's answer as return processing left it in the row.
void TestLotEditor::recordEditorReturnFrame_data() {
    QTest::addColumn<QString>("update");  // applied to the row before the editor opens
    QTest::addColumn<QStringList>("shown");  // code | description | date | file | sequence
    QTest::newRow("no answer yet") << QString() << QStringList{"", "", "", "", ""};
    QTest::newRow("unknown code") << "RM_Cod_Retorno = 'ZZ'" << QStringList{"ZZ", "", "", "", ""};
    QTest::newRow("debited")
        << "RM_Cod_Retorno = '01', RM_Dta_Processamento = '2024-03-20', RM_Nm_Arq_Ret = 'DBT0007.Dbt',"
           " RM_NSA_Ret = 7"
        << QStringList{"01", "Débito não efetuado - Insuficiência de fundos", "20/03/2024", "DBT0007.Dbt",
                       "000007"};
}

void TestLotEditor::recordEditorReturnFrame() {
    QFETCH(QString, update);
    QFETCH(QStringList, shown);
    TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = addCompany(env.context(), "AB", "4321");
    addClient(db, validAccount(1), "ANA");
    addRow(db, {4, company, validAccount(1), 1500, QDate(2024, 3, 10), 1});
    // The case without an answer has no assignments, and an UPDATE with an empty SET would be a
    // syntax error.
    if (!update.isEmpty()) QVERIFY(db.exec("UPDATE ZAV_Remessas SET " + update));

    ui::ListaLote form(4, env.windowParent());
    showActive(&form);
    QStringList got;
    QString lot, movement, amount;
    whenModal("Consulta_Reg_Lote", [&](QWidget* editor) {
        // The names follow the order of the shown column: code, description, date, file, sequence.
        for (const char* name : {"txtFields7", "Tx4", "txtFields9", "txtFields0", "Tx10"}) {
            QWidget* box = editor->findChild<QWidget*>(name);
            // The boxes are of different classes, so the text is read by property name: "text" for
            // a line edit, "plainText" for the others. A box that is not found adds a marker,
            // which fails the comparison without a null pointer being used.
            got << (box ? box->property(box->inherits("QLineEdit") ? "text" : "plainText").toString()
                        : QStringLiteral("<missing>"));
        }
        lot = editor->findChild<QLineEdit*>("Tx1")->text();
        movement = editor->findChild<QLineEdit*>("Tx6")->text();
        amount = editor->findChild<QLineEdit*>("Tx16")->text();
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    QTest::keyClick(&form, Qt::Key_F12);
    QCOMPARE(got, shown);
    // The fields are formatted from the row: lot 4 is padded to six digits, movement 1 is shown in
    // words, and 1500 centavos read 15,00.
    QCOMPARE(lot, QStringLiteral("000004"));
    QCOMPARE(movement, QStringLiteral("CANCELAMENTO DE DÉBITO"));
    QCOMPARE(amount, QStringLiteral("15,00"));
}

QTEST_MAIN(TestLotEditor)
#include "tst_loteditor.moc"
