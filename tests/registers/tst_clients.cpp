/*
 * Drives the client register through its two windows, the form CadastraClientes and the list
 * ListaClientes, with keys and clicks, then reads the widgets, the dialogs shown and the rows of
 * ZAV_Clientes. Every test builds its own environment and database, so none relies on another's
 * clients. Dialogs are answered by env.dialogs(), which must hold the answer before the key that
 * raises the question is sent, and which keeps the dialogs shown for the test to read. The agency
 * bank, too, is put in the run context before a window is built.
 */
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "RegistersFixture.h"
#include "registers/Clients.h"
#include "registers/ui/CadastraClientes.h"
#include "registers/ui/ListaClientes.h"
#include "services/State.h"
#include "store/AccountRule.h"
#include "store/FolderBank.h"

using namespace zav;
using namespace zav::ui;
using zav::test::addNamedClients;
using zav::test::countOf;
using zav::test::validClientAccount;

namespace {

// Sends key events rather than setting the text, so the box's own filters and length limit act on
// it. The selection makes the typed text replace the old; an empty text sends no key and leaves
// the box as it was. Moving the focus here also counts as leaving the box that had it.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Shows the caller's form, empty for a new client or filled with the given account's. The form
// stays the caller's; the pointer only tells success, null when the form is not ready in time, so
// that a test can put the call inside QVERIFY.
CadastraClientes* openForm(CadastraClientes& form, const QString& account = QString()) {
    if (account.isEmpty())
        form.prepareInclude();
    else
        form.prepareConsult(account);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitFor([&] { return form.button(1)->text().contains("F10"); })) return nullptr;
    return &form;
}

// Compared whole with the text shown, so the line break and the blank at the end count.
const QString kInvalid = QString::fromUtf8("Conta corrente inválida...\r\nDeseja Corrigir ? ");

}  // namespace

class TestClients : public QObject {
    Q_OBJECT
private slots:
    void formBoxes_data();
    void formBoxes();
    void focusedBoxHighlighted();
    void accountFormattedOnLeavingTheBox();
    void includeSavesAndStartsANewClient();
    void invalidAccount_data();
    void invalidAccount();
    void duplicateAccountRefused();
    void consultEditsAndCloses();
    void search_data();
    void search();
    void nameSearch_data();
    void nameSearch();
    void nameHeadingOrdersAsADictionary();
    void deleteGuards();
    void emptyRegister();
    void listLayout();
    void agencyBankClients();
};

// index is the number in the box's object name, so Tx5 is the CPF box though it stands fourth.
// trailing is the text of a further label on the form, and an empty one is not checked.
void TestClients::formBoxes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("Tx0") << 0 << "Nome:" << 30 << true << "";
    QTest::newRow("Tx1") << 1 << "Conta Corrente:" << 14 << true << "";
    QTest::newRow("Tx2") << 2 << "Id. cliente:" << 25 << true << "";
    QTest::newRow("Tx5") << 5 << "CPF/CNPF:" << 25 << true << "(SOMENTE NUMEROS)";
    QTest::newRow("Tx4") << 4 << "Tipo:" << 1 << false << QString::fromUtf8("(1-Exclusão | 2-Inclusão) ");
    QTest::newRow("Tx3") << 3 << "Data:" << 10 << false << "";
}

// Each box with its label and length; the authorisation fields, in their frame, are shown only.
void TestClients::formBoxes() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(int, maxLength);
    QFETCH(bool, editable);
    QFETCH(QString, trailing);
    test::TestEnv env;
    test::upgradedDatabase(env);
    CadastraClientes form(env.windowParent());
    QLineEdit* box = form.findChild<QLineEdit*>(QStringLiteral("Tx%1").arg(index));
    QVERIFY(box);
    QStringList labels, others;
    // A label belongs to the box if it is its buddy; the captions of the other boxes land in
    // others with the hints. The list of labels must then hold exactly one.
    for (QLabel* l : form.findChildren<QLabel*>()) (l->buddy() == box ? labels : others) << l->text();
    QCOMPARE(labels, QStringList{label});
    QCOMPARE(box->maxLength(), maxLength);
    QCOMPARE(!box->isReadOnly(), editable);
    QCOMPARE(bool(box->focusPolicy() & Qt::TabFocus), editable);
    if (!trailing.isEmpty()) QVERIFY(others.contains(trailing));
    // The cast gives null for a box outside a group box, which then compares as an empty title.
    auto* frame = qobject_cast<QGroupBox*>(box->parentWidget());
    QCOMPARE(frame ? frame->title() : QString(),
             editable ? QString() : QString::fromUtf8("Opção pelo Débito Automático"));
    QCOMPARE(form.windowTitle(), QStringLiteral("CLIENTES"));
}

// The box with the focus takes the tooltip background; the one it left, the window's again.
void TestClients::focusedBoxHighlighted() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form));
    // A widget has the focus only while its window is active, so the checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QColor tip = form.palette().color(QPalette::ToolTipBase);
    const QColor window = form.palette().color(QPalette::Window);
    // With equal colours the comparisons below could not tell a highlighted box from a plain one.
    QVERIFY(tip != window);
    QTRY_VERIFY(form.box(0)->hasFocus());
    QCOMPARE(form.box(0)->palette().color(QPalette::Base), tip);
    QCOMPARE(form.box(1)->palette().color(QPalette::Base), window);
    QTest::keyClick(form.box(0), Qt::Key_Return);
    QVERIFY(form.box(1)->hasFocus());
    QCOMPARE(form.box(1)->palette().color(QPalette::Base), tip);
    QCOMPARE(form.box(0)->palette().color(QPalette::Base), window);
}

void TestClients::accountFormattedOnLeavingTheBox() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form));
    typeInto(form.box(1), "12a34567");  // the letter is dropped
    QCOMPARE(form.box(1)->text(), QStringLiteral("1234567"));
    // Grouping is done without checking the number: 1234567 becomes 1.234.567 although
    // invalidAccount has it refused for its last digit.
    QTest::keyClick(form.box(1), Qt::Key_Return);  // Enter moves on
    QCOMPARE(form.box(1)->text(), QStringLiteral("1.234.567"));
    QVERIFY(form.box(2)->hasFocus());
    typeInto(form.box(1), "12345674");
    // Focus taken away by other means than Enter formats the account too; eight digits are grouped
    // as two, three and three.
    form.box(0)->setFocus();
    QCOMPARE(form.box(1)->text(), QStringLiteral("12.345.674"));
}

void TestClients::includeSavesAndStartsANewClient() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form));
    // Saved as MARIA DSOUZA: the letters become capitals and the apostrophe is dropped.
    typeInto(form.box(0), "maria d'souza");
    typeInto(form.box(1), "1234566");
    typeInto(form.box(2), "c-1");
    typeInto(form.box(5), "12345678901");
    QTest::keyClick(form.box(5), Qt::Key_F10);  // formats the account, then saves
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = '1.234.566' "
                         "AND CL_Nome = 'MARIA DSOUZA' AND CL_Id_Emp = 'C-1' AND "
                         "CL_CNPJ_CPF = '12345678901'"),
             1);
    // In include mode a save leaves the form open, emptied, with the focus back on the name for
    // the next client.
    QVERIFY(form.isVisible());
    QCOMPARE(form.box(1)->text(), QString());
    QCOMPARE(form.box(0)->text(), QString());
    QVERIFY(form.box(0)->hasFocus());

    // A client with no name is accepted. click() does not move the focus, so the account is still
    // unformatted in its box and the save itself has to group it.
    typeInto(form.box(1), "12345674");
    form.button(1)->click();
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = '12.345.674'"), 1);
}

// The last digit is the check digit: 1234566 and 12345674 are accepted elsewhere in these tests,
// 1234567 and 12345675 are not. correct is the answer to the question whether to correct the
// account.
void TestClients::invalidAccount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("correct");
    QTest::newRow("wrong digit, correct it") << "1234567" << true;
    QTest::newRow("wrong digit, leave") << "1234567" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("eight digits of a bad account") << "12345675" << true;
}

void TestClients::invalidAccount() {
    QFETCH(QString, typed);
    QFETCH(bool, correct);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form));
    typeInto(form.box(0), "JOSE");
    typeInto(form.box(1), typed);
    env.dialogs().answer(correct ? Answer::Yes : Answer::No);
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{kInvalid});
    const Message shown = env.dialogs().shown().first().message;
    QCOMPARE(shown.icon, Icon::Critical);
    QCOMPARE(shown.defaultButton, 2);
    // Neither answer saves: Yes returns to the account box, No closes the form.
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes"), 0);
    QCOMPARE(form.isVisible(), correct);
    if (correct) QVERIFY(form.box(1)->hasFocus());
}

void TestClients::duplicateAccountRefused() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "PRIMEIRO");
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form));
    typeInto(form.box(0), "SEGUNDO");
    // Typed without dots, yet it meets the stored 1.234.566, because the account is formatted
    // before it is compared.
    typeInto(form.box(1), "1234566");
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{QString::fromUtf8("Conta corrente já cadastrada...")});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
    QVERIFY(form.isVisible());
    QCOMPARE(form.box(0)->text(), QStringLiteral("SEGUNDO"));
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes"), 1);
    QCOMPARE(store::queryValue(db, "SELECT CL_Nome FROM ZAV_Clientes").toString(), QStringLiteral("PRIMEIRO"));
}

void TestClients::consultEditsAndCloses() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "ANTIGO", "X1");
    QVERIFY(db.exec("UPDATE ZAV_Clientes SET CL_Dta_Opcao = '2024-03-05', CL_Tp_Opcao = 2"));
    CadastraClientes form(env.windowParent());
    QVERIFY(openForm(form, "1.234.566"));
    QVERIFY(!form.includeMode());
    QCOMPARE(form.box(0)->text(), QStringLiteral("ANTIGO"));
    QCOMPARE(form.box(4)->text(), QStringLiteral("2"));
    QCOMPARE(form.box(3)->text(), QStringLiteral("05/03/2024"));
    QVERIFY(form.box(3)->isReadOnly() && form.box(4)->isReadOnly());
    typeInto(form.box(0), "NOVO");
    QTest::keyClick(form.box(0), Qt::Key_F10);
    // A consult ends with its save, unlike an include, which goes on to the next client.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The date is shown as 05/03/2024 but has to remain 2024-03-05 in the table, and the type 2:
    // saving the name must not touch the fields the form only shows.
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Nome = 'NOVO' AND "
                         "CL_Tp_Opcao = 2 AND CL_Dta_Opcao = '2024-03-05'"),
             1);
}

// current is the account the list stands on afterwards. The test starts on the second row,
// validClientAccount(2), so that value means the search did not move.
void TestClients::search_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("current");
    QTest::newRow("bare digits found") << "1234566" << "" << "1.234.566";
    QTest::newRow("formatted found") << "12.345.674" << "" << "12.345.674";
    QTest::newRow("bad check digit") << "1234567" << QString::fromUtf8("A conta informada é inválida...")
                                     << validClientAccount(2);
    // 0000000 passes the check digit, but the accounts made here start at 000001, so no client has
    // it.
    QTest::newRow("valid, not registered") << "0000000" << QString::fromUtf8("Cliente não cadastrado...")
                                           << validClientAccount(2);
    QTest::newRow("empty") << "" << "" << validClientAccount(2);
}

void TestClients::search() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, current);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    {
        store::Transaction tx(db);
        // Three hundred rows are more than a page of the list holds, so a hit may lie outside the
        // rows loaded at first. One transaction spares a commit for each insert.
        for (int i = 1; i <= 300; ++i) test::addClient(db, validClientAccount(i), QStringLiteral("C%1").arg(i));
        QVERIFY(tx.commit());
    }
    test::addClient(db, "1.234.566", "ALVO");
    test::addClient(db, "12.345.674", "OUTRO");
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("302 "));
    list.setCurrentRow(1);
    QCOMPARE(list.currentKey().toString(), validClientAccount(2));
    env.dialogs().answerInput(answer);
    QTest::keyClick(list.grid(), Qt::Key_F4);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().request.prompt, QString::fromUtf8("Informe o número da Conta Corrente"));
    QCOMPARE(shown.first().request.title, QStringLiteral("PESQUISA DE CLIENTE"));
    // The first dialog shown is the question itself; only a second one is a message, and without
    // it the expected text is empty.
    QCOMPARE(shown.size() > 1 ? shown.last().message.text : QString(), message);
    QCOMPARE(list.currentKey().toString(), current);
}

void TestClients::nameSearch_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("current");  // empty: the list stays where it was
    QTest::addColumn<bool>("notFound");
    // Account 901, ALVARO SANTOS, comes before 900, ÁLVARO SOUZA, by name, so the lower account is
    // not the one found; adding "so" in the next row passes over SANTOS.
    QTest::newRow("first in name order") << "ALVARO" << validClientAccount(901) << false;
    QTest::newRow("accents and case ignored") << QString::fromUtf8("álvaro so") << validClientAccount(900) << false;
    QTest::newRow("accent not typed") << "eri" << validClientAccount(903) << false;
    QTest::newRow("cedilla") << "CONCEIC" << validClientAccount(904) << false;
    QTest::newRow("blanks before the name") << "  bea" << validClientAccount(902) << false;
    QTest::newRow("last of the register") << "zul" << validClientAccount(905) << false;
    // ALVES would fall between ÁLVARO SOUZA and BEATRIZ; the search reports nobody instead of
    // stopping at the next name.
    QTest::newRow("none begins so") << "ALVES" << "" << true;
    QTest::newRow("middle of a name is no beginning") << "VARO" << "" << true;
    QTest::newRow("empty") << "" << "" << false;
}

// F3 asks for the beginning of a name and moves to the first client, in name order, so named,
// in whatever order the list is; F4 stays the account search.
void TestClients::nameSearch() {
    QFETCH(QString, answer);
    QFETCH(QString, current);
    QFETCH(bool, notFound);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    addNamedClients(db);
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("256 "));
    QCOMPARE(list.button(5)->text(), QStringLiteral("&Nome\r\n< F3 >"));
    list.setCurrentRow(1);
    const QString before = list.currentKey().toString();
    env.dialogs().answerInput(answer);
    QTest::keyClick(list.grid(), Qt::Key_F3);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().request.prompt, QString::fromUtf8("Informe o início do nome do cliente"));
    QCOMPARE(shown.first().request.title, QStringLiteral("PESQUISA DE CLIENTE"));
    // An empty answer gives up without a message, so like a hit it leaves only the question.
    QCOMPARE(shown.size(), notFound ? 2 : 1);
    if (notFound) QCOMPARE(shown.last().message.text, QString::fromUtf8("Cliente não cadastrado..."));
    QCOMPARE(list.currentKey().toString(), current.isEmpty() ? before : current);
}

void TestClients::nameHeadingOrdersAsADictionary() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    addNamedClients(db);
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("256 "));
    QHeaderView* header = list.grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(state().sortColumn, QStringLiteral("CL_Nome"));
    QStringList first;
    for (int r = 0; r < 5; ++r) first << list.model()->value(r, 1).toString();
    // Ordered by character code, ÁLVARO and ÉRICA would come after ZULMIRA; here the accents do
    // not count, and SANTOS and SOUZA decide between the first two.
    QCOMPARE(first, (QStringList{"ALVARO SANTOS", QString::fromUtf8("ÁLVARO SOUZA"), "BEATRIZ",
                                 QString::fromUtf8("CONCEIÇÃO"), QString::fromUtf8("ÉRICA")}));
    // The model holds a window of the rows, so it is moved to the end before the last name is
    // read.
    QVERIFY(list.model()->toEnd());
    QCOMPARE(list.model()->value(list.model()->rowCount() - 1, 1).toString(), QStringLiteral("ZULMIRA"));
}

void TestClients::deleteGuards() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "COM LOTE");
    test::addClient(db, "12.345.674", "SEM LOTE");
    // The refusal does not depend on the company, so a debit of company 9 is enough to keep the
    // client.
    test::addDebit(db, 9, 500, "1.234.566");  // a lot of another company
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("2 "));
    QCOMPARE(list.currentKey().toString(), QStringLiteral("1.234.566"));
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QString::fromUtf8("Não é possivel a exclusão do cliente.\r\n"
                                           "Há registro de movimentação para esta Conta Corrente.")});
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes"), 2);

    env.dialogs().clear();
    list.setCurrentRow(1);
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(env.dialogs().texts(), QStringList{QString::fromUtf8("Confirma a exclusão do registro marcado?")});
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = '12.345.674'"), 0);
    QCOMPARE(list.countLabel()->text(), QStringLiteral("1 "));
}

void TestClients::emptyRegister() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("0 "));
    QTest::keyClick(list.grid(), Qt::Key_F12);
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(env.dialogs().texts(), (QStringList{QString::fromUtf8("Não há registro a ser consultado..."),
                                                 QString::fromUtf8("Não há registro a ser excluído...")}));
    // Ins opens the form in include mode over the list.
    test::whenModalOpens(&list, [](QWidget* modal) {
        auto* form = qobject_cast<CadastraClientes*>(modal);
        QVERIFY(form && form->includeMode());
        form->reject();
    });
    // Sent after the step above is in place, as the form has to be met while it is open.
    QTest::keyClick(list.grid(), Qt::Key_Insert);
    QVERIFY(list.isVisible());
}

void TestClients::listLayout() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "MARIA");
    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("1 "));
    QCOMPARE(list.windowTitle(), QStringLiteral("CLIENTES"));
    QStringList headings;
    QList<int> widths;
    for (int c = 0; c < list.model()->columnCount(); ++c) {
        headings << list.model()->headerData(c, Qt::Horizontal).toString();
        widths << list.grid()->columnWidth(c);
    }
    QCOMPARE(headings, (QStringList{"C. Corrente", "Nome", "Id. Na Empresa"}));
    QCOMPARE(widths, (QList<int>{twipsToPixels(2000), twipsToPixels(5000), twipsToPixels(3500)}));
    QStringList captions;
    // Buttons are taken by index in the order of the captions expected below, 4 for the account
    // search and 0 for leaving; index 6 has no button and gives null.
    for (int b : {4, 5, 2, 1, 3, 0}) captions << list.button(b)->text();
    QCOMPARE(captions, (QStringList{"&Pesquisa(F4)", "&Nome\r\n< F3 >", "&Excluir\r\n< Del >",
                                    "&Consultar\r\n< F12 >", "&Incluir\r\n< Ins >",
                                    "Sai&r\r\n< Esc >"}));
    QVERIFY(!list.button(6));
    QStringList texts;
    for (QLabel* l : list.findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains(QString::fromUtf8("Ordenar: Clique sobre o título da coluna.")));
    QVERIFY(texts.contains(QStringLiteral("Total de Clientes:")));
}

// A folder whose bank's clients carry an agency (the run context's bank): the form asks for the
// agency before the account and keeps the account's check digit, a consult finds the client at
// its agency, and the list shows the agency first and finds an account as the bank writes it.
void TestClients::agencyBankClients() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    const store::FolderBank bank = test::agencyBank();
    // The bank is declared before the windows, so it is destroyed after them, and is set before
    // the first is built.
    env.context().setBank(bank);
    // The digit is worked out from agency and account with the bank's own rule instead of being
    // written here; an empty one would mean there is none to test with.
    const QString digit = store::checkDigitOf(bank.account.digit, u"1487", u"10532");
    QVERIFY(!digit.isEmpty());
    const QString stored = QStringLiteral("10532-") + digit;
    {
        CadastraClientes form(env.windowParent());
        QVERIFY(openForm(form));
        QVERIFY(form.box(6));
        // Two characters more than the 14 of formBoxes, whose environment sets no agency bank.
        QCOMPARE(form.box(1)->maxLength(), 16);
        typeInto(form.box(0), "ANA");
        typeInto(form.box(6), "1487");
        typeInto(form.box(1), QStringLiteral("10532") + digit);
        QTest::keyClick(form.box(0), Qt::Key_F10);
        QCOMPARE(env.dialogs().texts(), QStringList());
    }
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = ? AND "
                         "CL_Agencia = '1487' AND CL_Nome = 'ANA'", {stored}),
             1);
    {
        CadastraClientes form(env.windowParent());
        QVERIFY(openForm(form, stored));
        QVERIFY(!form.includeMode());
        QCOMPARE(form.box(6)->text(), QStringLiteral("1487"));
        QCOMPARE(form.box(0)->text(), QStringLiteral("ANA"));
        form.reject();
    }

    ListaClientes list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("1 "));
    QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Agência"));
    // Typed without the dash, as on the form; the search has to bring it to the stored form,
    // 10532, a dash and the digit.
    env.dialogs().answerInput(QStringLiteral("10532") + digit);
    QTest::keyClick(list.grid(), Qt::Key_F4);
    QCOMPARE(env.dialogs().texts().size(), 1);  // the question only: the account was found
    QCOMPARE(list.currentKey().toString(), stored);
}

QTEST_MAIN(TestClients)
#include "tst_clients.moc"
