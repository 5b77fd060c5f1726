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
#include "registers/ui/Form2.h"
#include "registers/ui/ListaClientes.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/Suporte.h"

using namespace zav;
using namespace zav::ui;
using zav::test::countOf;

namespace {

// A formatted account with a right check digit, from six leading digits.
QString validAccount(int six) {
    const QString prefix = QStringLiteral("%1").arg(six, 6, 10, QLatin1Char('0'));
    for (int d = 0; d < 10; ++d) {
        const QString account = Formata_Conta(prefix + QString::number(d));
        if (Valida_Conta(account)) return account;
    }
    return {};
}

void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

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
    void pickerSearchesByName_data();
    void pickerSearchesByName();
    void deleteGuards();
    void emptyRegister();
    void listLayout();
    void pickerListsClientsOutsideTheLot();
    void pickerFromTheKeyboard();
};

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
    CadastraClientes form;
    QLineEdit* box = form.findChild<QLineEdit*>(QStringLiteral("Tx%1").arg(index));
    QVERIFY(box);
    QStringList labels, others;
    for (QLabel* l : form.findChildren<QLabel*>()) (l->buddy() == box ? labels : others) << l->text();
    QCOMPARE(labels, QStringList{label});
    QCOMPARE(box->maxLength(), maxLength);
    QCOMPARE(!box->isReadOnly(), editable);
    QCOMPARE(bool(box->focusPolicy() & Qt::TabFocus), editable);
    if (!trailing.isEmpty()) QVERIFY(others.contains(trailing));
    auto* frame = qobject_cast<QGroupBox*>(box->parentWidget());
    QCOMPARE(frame ? frame->title() : QString(),
             editable ? QString() : QString::fromUtf8("Opção pelo Débito Automático"));
    QCOMPARE(form.windowTitle(), QStringLiteral("CLIENTES"));
}

// The box with the focus takes the tooltip background; the one it left, the window's again.
void TestClients::focusedBoxHighlighted() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    CadastraClientes form;
    QVERIFY(openForm(form));
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QColor tip = form.palette().color(QPalette::ToolTipBase);
    const QColor window = form.palette().color(QPalette::Window);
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
    CadastraClientes form;
    QVERIFY(openForm(form));
    typeInto(form.box(1), "12a34567");  // the letter is dropped
    QCOMPARE(form.box(1)->text(), QStringLiteral("1234567"));
    QTest::keyClick(form.box(1), Qt::Key_Return);  // Enter moves on
    QCOMPARE(form.box(1)->text(), QStringLiteral("1.234.567"));
    QVERIFY(form.box(2)->hasFocus());
    typeInto(form.box(1), "12345674");
    form.box(0)->setFocus();
    QCOMPARE(form.box(1)->text(), QStringLiteral("12.345.674"));
}

void TestClients::includeSavesAndStartsANewClient() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    CadastraClientes form;
    QVERIFY(openForm(form));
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
    QVERIFY(form.isVisible());
    QCOMPARE(form.box(1)->text(), QString());
    QCOMPARE(form.box(0)->text(), QString());
    QVERIFY(form.box(0)->hasFocus());

    typeInto(form.box(1), "12345674");
    form.button(1)->click();
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = '12.345.674'"), 1);
}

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
    CadastraClientes form;
    QVERIFY(openForm(form));
    typeInto(form.box(0), "JOSE");
    typeInto(form.box(1), typed);
    env.dialogs().answer(correct ? Answer::Yes : Answer::No);
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{kInvalid});
    const Message shown = env.dialogs().shown().first().message;
    QCOMPARE(shown.icon, Icon::Critical);
    QCOMPARE(shown.defaultButton, 2);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes"), 0);
    QCOMPARE(form.isVisible(), correct);
    if (correct) QVERIFY(form.box(1)->hasFocus());
}

void TestClients::duplicateAccountRefused() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "PRIMEIRO");
    CadastraClientes form;
    QVERIFY(openForm(form));
    typeInto(form.box(0), "SEGUNDO");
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
    CadastraClientes form;
    QVERIFY(openForm(form, "1.234.566"));
    QVERIFY(!form.includeMode());
    QCOMPARE(form.box(0)->text(), QStringLiteral("ANTIGO"));
    QCOMPARE(form.box(4)->text(), QStringLiteral("2"));
    QCOMPARE(form.box(3)->text(), QStringLiteral("05/03/2024"));
    QVERIFY(form.box(3)->isReadOnly() && form.box(4)->isReadOnly());
    typeInto(form.box(0), "NOVO");
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Clientes WHERE CL_Nome = 'NOVO' AND "
                         "CL_Tp_Opcao = 2 AND CL_Dta_Opcao = '2024-03-05'"),
             1);
}

void TestClients::search_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("current");
    QTest::newRow("bare digits found") << "1234566" << "" << "1.234.566";
    QTest::newRow("formatted found") << "12.345.674" << "" << "12.345.674";
    QTest::newRow("bad check digit") << "1234567" << QString::fromUtf8("A conta informada é inválida...")
                                     << validAccount(2);
    QTest::newRow("valid, not registered") << "0000000" << QString::fromUtf8("Cliente não cadastrado...")
                                           << validAccount(2);
    QTest::newRow("empty") << "" << "" << validAccount(2);
}

void TestClients::search() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, current);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    {
        store::Transaction tx(db);
        for (int i = 1; i <= 300; ++i) test::addClient(db, validAccount(i), QStringLiteral("C%1").arg(i));
        QVERIFY(tx.commit());
    }
    test::addClient(db, "1.234.566", "ALVO");
    test::addClient(db, "12.345.674", "OUTRO");
    ListaClientes list;
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("302 "));
    list.setCurrentRow(1);
    QCOMPARE(list.currentKey().toString(), validAccount(2));
    env.dialogs().answerInput(answer);
    QTest::keyClick(list.grid(), Qt::Key_F4);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().request.prompt, QString::fromUtf8("Informe o número da Conta Corrente"));
    QCOMPARE(shown.first().request.title, QStringLiteral("PESQUISA DE CLIENTE"));
    QCOMPARE(shown.size() > 1 ? shown.last().message.text : QString(), message);
    QCOMPARE(list.currentKey().toString(), current);
}

namespace {

// A register whose name order differs from its account order, with more clients than a page
// of the list holds, so that a search moves the list's window of rows.
void addNamedClients(store::Database& db) {
    store::Transaction tx(db);
    for (int i = 1; i <= 250; ++i) test::addClient(db, validAccount(i), QStringLiteral("MARCOS %1").arg(i));
    test::addClient(db, validAccount(900), QString::fromUtf8("ÁLVARO SOUZA"));
    test::addClient(db, validAccount(901), QStringLiteral("ALVARO SANTOS"));
    test::addClient(db, validAccount(902), QStringLiteral("BEATRIZ"));
    test::addClient(db, validAccount(903), QString::fromUtf8("ÉRICA"));
    test::addClient(db, validAccount(904), QString::fromUtf8("CONCEIÇÃO"));
    test::addClient(db, validAccount(905), QStringLiteral("ZULMIRA"));
    QVERIFY(tx.commit());
}

}  // namespace

void TestClients::nameSearch_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("current");  // empty: the list stays where it was
    QTest::addColumn<bool>("notFound");
    QTest::newRow("first in name order") << "ALVARO" << validAccount(901) << false;
    QTest::newRow("accents and case ignored") << QString::fromUtf8("álvaro so") << validAccount(900) << false;
    QTest::newRow("accent not typed") << "eri" << validAccount(903) << false;
    QTest::newRow("cedilla") << "CONCEIC" << validAccount(904) << false;
    QTest::newRow("blanks before the name") << "  bea" << validAccount(902) << false;
    QTest::newRow("last of the register") << "zul" << validAccount(905) << false;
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
    ListaClientes list;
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
    QCOMPARE(shown.size(), notFound ? 2 : 1);
    if (notFound) QCOMPARE(shown.last().message.text, QString::fromUtf8("Cliente não cadastrado..."));
    QCOMPARE(list.currentKey().toString(), current.isEmpty() ? before : current);
}

void TestClients::nameHeadingOrdersAsADictionary() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    addNamedClients(db);
    ListaClientes list;
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("256 "));
    QHeaderView* header = list.grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(state().sortColumn, QStringLiteral("CL_Nome"));
    QStringList first;
    for (int r = 0; r < 5; ++r) first << list.model()->value(r, 1).toString();
    QCOMPARE(first, (QStringList{"ALVARO SANTOS", QString::fromUtf8("ÁLVARO SOUZA"), "BEATRIZ",
                                 QString::fromUtf8("CONCEIÇÃO"), QString::fromUtf8("ÉRICA")}));
    QVERIFY(list.model()->toEnd());
    QCOMPARE(list.model()->value(list.model()->rowCount() - 1, 1).toString(), QStringLiteral("ZULMIRA"));
}

void TestClients::pickerSearchesByName_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("chosen");  // empty: "Cliente não cadastrado..."
    QTest::newRow("outside the lot") << "BEA" << validAccount(902);
    QTest::newRow("the lot's client skipped") << QString::fromUtf8("alvaro") << validAccount(900);
    QTest::newRow("only the lot's client so named") << "CONCEI" << "";
    QTest::newRow("nobody") << "XAVIER" << "";
}

// The picker finds only clients it lists: those without a row in the lot.
void TestClients::pickerSearchesByName() {
    QFETCH(QString, answer);
    QFETCH(QString, chosen);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    addNamedClients(db);
    test::addDebit(db, 2, 37, validAccount(901));  // ALVARO SANTOS
    test::addDebit(db, 2, 37, validAccount(904));  // CONCEIÇÃO
    state().companyCode = 2;
    ZavDialog editor;
    editor.setTag("37");
    Form2 picker(&editor);
    picker.setTag("37");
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

void TestClients::deleteGuards() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "COM LOTE");
    test::addClient(db, "12.345.674", "SEM LOTE");
    test::addDebit(db, 9, 500, "1.234.566");  // a lot of another company
    ListaClientes list;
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
    ListaClientes list;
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
    QTest::keyClick(list.grid(), Qt::Key_Insert);
    QVERIFY(list.isVisible());
}

void TestClients::listLayout() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addClient(db, "1.234.566", "MARIA");
    ListaClientes list;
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

// Lot 37 of company 2: a client with a row in it is left out; rows in other lots, in the same
// lot number of another company, or a debit row without an account hide nobody.
void TestClients::pickerListsClientsOutsideTheLot() {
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
    state().companyCode = 2;

    ZavDialog editor;
    editor.setTag("37");
    Form2 picker(&editor);
    picker.setTag("37");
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
    QCOMPARE(editor.tag(), QStringLiteral("1.000.003"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(!picker.isVisible());

    editor.setTag("37");
    Form2 closed(&editor);
    closed.setTag("37");
    closed.show();
    QTRY_COMPARE(closed.model()->rowCount(), 3);
    closed.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(closed.result(), int(QDialog::Rejected));
    QCOMPARE(closed.chosenAccount(), QString());
    QCOMPARE(editor.tag(), QStringLiteral("37"));
}

// Enter chooses the current row as a double click does, Home and End go to the first and last
// client; the picker, sized for its rows and its names, stays centred over its opener.
void TestClients::pickerFromTheKeyboard() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    // Names alike up to their last characters, of the form's full 30.
    for (int i = 1; i <= 6; ++i)
        test::addClient(db, QStringLiteral("1.000.00%1").arg(i),
                        QStringLiteral("MARIA APARECIDA DOS SANTOS WW%1").arg(i));
    state().companyCode = 1;
    ZavDialog editor;
    editor.setGeometry(100, 100, 600, 400);
    editor.setTag("5");
    Form2 picker(&editor);
    picker.setTag("5");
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
    QCOMPARE(editor.tag(), QStringLiteral("1.000.005"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestClients)
#include "tst_clients.moc"
