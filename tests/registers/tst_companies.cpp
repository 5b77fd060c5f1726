/*
 * Drives the company entry form and the company list with key and mouse events, then checks the
 * rows in ZAV_Empresa, the CV folders under Remessas and the dialogs that were asked for. Each
 * test body builds its own TestEnv and works on the upgraded database it gets from there. Dialogs
 * are scripted: a test queues an answer in env.dialogs() before the key that needs it and reads
 * the recorded texts afterwards. A bank set in the run context changes which boxes the form has
 * and what they accept, so it is set before the form is built.
 */
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "RegistersFixture.h"
#include "registers/Companies.h"
#include "registers/ui/CadastrarEmpresa.h"
#include "registers/ui/ListaEmpresas.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/FolderBank.h"
#include "widgets/WindowCatalog.h"

using namespace zav;
using namespace zav::ui;
using zav::test::countOf;

namespace {

// Selecting everything first makes the typed text replace what the box held. Real key events pass
// through the box's input filter, which setText() would bypass, so tests of the filters must type
// this way.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Reads the column from the model in its present row order, so the result also shows how the list
// is sorted.
QStringList gridColumn(const ListWindow& w, int column) {
    QStringList values;
    for (int r = 0; r < w.model()->rowCount(); ++r) values << w.model()->value(r, column).toString();
    return values;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot with the same base name, which then runs once per row.
class TestCompanies : public QObject {
    Q_OBJECT
private slots:
    void formBoxes_data();
    void formBoxes();
    void formShowsTheFolderBank();
    void includeWritesRowAndFolder();
    void includeAgainAfterSave();
    void includeWithExistingFolderSavesOnce();
    void saveRefusals_data();
    void saveRefusals();
    void agreementWithLetters();
    void commitmentFields_data();
    void commitmentFields();
    void consultWithExistingFolderStaysOpen();
    void refusedRowOrFolderWritesNothing_data();
    void refusedRowOrFolderWritesNothing();
    void emptyRegisterOpensTheFormOnce();
    void listLayout();
    void search_data();
    void search();
    void deleteGuards();
    void forcedMode();
    void selectSetsCurrentCompany();
    void sortAndRepositionSurviveTheForm();
};

// The index is the number in the box's object name, so 4 finds "Tx4". The trailing text is that of
// a label which is not the box's buddy; empty means there is none to check.
void TestCompanies::formBoxes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("Tx0") << 0 << "Empresa:" << 20 << true << "";
    QTest::newRow("Tx1") << 1 << QString::fromUtf8("Nº Convênio:") << 6 << true << "";
    QTest::newRow("Tx2") << 2 << "Sigla:" << 2 << true << "";
    QTest::newRow("Tx4") << 4 << QString::fromUtf8("Cód. Banco:") << 3 << false << "";
    QTest::newRow("Tx11") << 11 << "Nome do Banco:" << 15 << false << "";
    QTest::newRow("Tx5") << 5 << "Lay-Out:" << 2 << false << "";
    // 32767 is QLineEdit's own default, so this row says that the box has no length limit of its
    // own.
    QTest::newRow("Tx10") << 10 << QString::fromUtf8("Tipo de Serviço:") << 32767 << false << "";
    QTest::newRow("Tx7") << 7 << "Moeda:" << 2 << false << " - Real";
}

// Each box with its label and length; the bank fields are shown only, out of the Enter cycle.
void TestCompanies::formBoxes() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(int, maxLength);
    QFETCH(bool, editable);
    QFETCH(QString, trailing);
    test::TestEnv env;
    test::upgradedDatabase(env);
    CadastrarEmpresa form(env.windowParent());
    // findChild gives null when no box has that object name, so the pointer must be checked before
    // the comparisons below use it.
    QLineEdit* box = form.findChild<QLineEdit*>(QStringLiteral("Tx%1").arg(index));
    QVERIFY(box);
    QStringList labels, others;
    // The conditional picks the list that the text goes into. Comparing the first list with
    // exactly one label also catches a second label tied to the same box.
    for (QLabel* l : form.findChildren<QLabel*>()) (l->buddy() == box ? labels : others) << l->text();
    QCOMPARE(labels, QStringList{label});
    QCOMPARE(box->maxLength(), maxLength);
    QCOMPARE(!box->isReadOnly(), editable);
    // Only the Tab bit is tested, so a box that can still be clicked into counts as out of the
    // cycle as long as Tab skips it.
    QCOMPARE(bool(box->focusPolicy() & Qt::TabFocus), editable);
    if (!trailing.isEmpty()) QVERIFY(others.contains(trailing));
    QCOMPARE(form.windowTitle(), QStringLiteral("EMPRESA"));
    QCOMPARE(form.button(0)->text(), QStringLiteral("&Sair(Esc)"));
    // This form is never shown, so the caption has no key line yet. The F10 line comes after
    // show(), and the other tests wait for it before they use the form.
    QCOMPARE(form.button(1)->text(), QStringLiteral("&Salvar"));
}

// The folder's bank (the run context's) sets the agreement box's length and shows its own code,
// header name and version, whatever the table's defaults say.
void TestCompanies::formShowsTheFolderBank() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    const store::FolderBank bank = test::agencyBank();
    // Set before the form is constructed, so that the bank is in place for both the constructor
    // and prepareInclude().
    env.context().setBank(bank);
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    // The caption changes some time after show(), so it is polled while events are processed.
    // Checking or typing earlier could meet a form that is still being set up.
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    // The same box takes 6 characters in formBoxes, where no bank is set in the context.
    QCOMPARE(form.box(1)->maxLength(), 20);
    QStringList shown;
    for (int i : {4, 11, 5}) shown << form.box(i)->text();
    QCOMPARE(shown, (QStringList{"001", "BANCO DO BRASIL", "05"}));
    // box() gives null for a number the form did not create, which is how a missing field is told
    // from an empty one.
    QVERIFY(!form.box(12));  // the commitment fields are Caixa's alone
}

// Typed lower-case and with letters in the agreement box: the filters make it "AB" and 4321.
// F10 writes the row, creates CV004321 (and Remessas, which is missing here) and leaves the form
// empty and open for the next company.
void TestCompanies::includeWritesRowAndFolder() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    QVERIFY(QDir(env.path("Remessas")).removeRecursively());
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_COMPARE(form.button(1)->text(), QStringLiteral("&Salvar\r\n< F10 >"));
    typeInto(form.box(0), "acme ltda");
    // The x is dropped as it is typed and the digits after it still go in, so "43x21" ends as
    // "4321".
    typeInto(form.box(1), "43x21");
    typeInto(form.box(2), "ab");
    QCOMPARE(form.box(1)->text(), QStringLiteral("4321"));
    QTest::keyClick(form.box(2), Qt::Key_F10);

    // An empty list means that no dialog of any kind was asked for. The key click is handled
    // before it returns, so nothing needs to be awaited here.
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa WHERE EM_Nome = 'ACME LTDA' AND "
                         "EM_Cod_Convenio = '4321' AND EM_Sigla = 'AB'"),
             1);
    // The folder name pads a numeric agreement with zeros to six digits: 4321 becomes CV004321,
    // while the row keeps the unpadded "4321".
    QVERIFY(QFileInfo(env.path("Remessas/CV004321")).isDir());
    QVERIFY(form.isVisible());
    QCOMPARE(form.box(0)->text(), QString());
    QCOMPARE(form.box(1)->text(), QString());
    // Code 0 marks a form that holds no saved row, so the next save inserts one.
    QCOMPARE(form.companyCode(), 0);
    // Keyboard focus can only be relied on in an active window, and some platforms do not activate
    // a test's window. The check then passes without looking at focus.
    QVERIFY(form.box(0)->hasFocus() || !form.isActiveWindow());
    // The read-only fields took the table's defaults.
    QVERIFY(!store::queryValue(db, "SELECT EM_Cod_Banco FROM ZAV_Empresa").toString().isEmpty());
}

// After a save the include form holds a new row showing the table's bank defaults. One F10 is
// one save, even held down; F10 on the empty new row asks for the agreement code rather than
// writing anything, and the next company typed is a new row.
void TestCompanies::includeAgainAfterSave() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    QCOMPARE(form.box(4)->text(), QStringLiteral("857"));
    QCOMPARE(form.box(10)->text(), QStringLiteral("DEBITO AUTOMATICO"));
    typeInto(form.box(0), "acme");
    typeInto(form.box(1), "4321");
    typeInto(form.box(2), "ab");
    QTest::keyClick(form.box(2), Qt::Key_F10);
    // The last argument marks the press as an auto-repeat, which QTest::keyClick cannot produce.
    // sendEvent delivers it at once and does not take ownership, so the event may live on the
    // stack.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form.box(2), &repeat);
    // If the repeat had counted as a second save, the emptied form would have asked about the
    // agreement code and its text would be listed here.
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);
    // The values stand in the order of the boxes read below: 4, 11, 5, 10, 7.
    const QStringList bankDefaults{"857", "CORVELTA", "04", "DEBITO AUTOMATICO", "03"};
    QStringList shown;
    for (int i : {4, 11, 5, 10, 7}) shown << form.box(i)->text();
    QCOMPARE(shown, bankDefaults);

    // Yes means "correct it" and keeps the form open; No would close it, as saveRefusals checks.
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QString::fromUtf8("Nº de Convênio inválido...\r\nDeseja Corrigir ? ")});
    QVERIFY(form.isVisible());
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);

    typeInto(form.box(0), "beta");
    typeInto(form.box(1), "5555");
    typeInto(form.box(2), "bc");
    QTest::keyClick(form.box(2), Qt::Key_F10);
    // Recorded texts pile up until they are cleared. The one counted here is the earlier question,
    // so the second company was saved without any dialog.
    QCOMPARE(env.dialogs().texts().size(), 1);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa WHERE EM_Cod_Convenio IN ('4321', '5555')"), 2);
    QCOMPARE(form.box(1)->text(), QString());
    QVERIFY(form.isVisible());
}

// The agreement's folder is there already: the row is written and the form keeps it. F10 again
// with nothing changed writes no second row and reports nothing.
void TestCompanies::includeWithExistingFolderSavesOnce() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    // The folder is made before the save because its presence decides what follows: here the form
    // stays on the saved row instead of emptying itself for the next company.
    QVERIFY(QDir().mkpath(env.path("Remessas/CV004321")));
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    typeInto(form.box(0), "acme");
    typeInto(form.box(1), "4321");
    typeInto(form.box(2), "ab");
    QTest::keyClick(form.box(2), Qt::Key_F10);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);
    const qint64 code = form.companyCode();
    // A code above 0 ties the form to its row, which is why the second F10 updates that row and
    // does not insert another.
    QVERIFY(code > 0);
    QCOMPARE(form.box(1)->text(), QStringLiteral("4321"));

    QTest::keyClick(form.box(2), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa WHERE EM_Codigo = ? AND "
                         "EM_Nome = 'ACME' AND EM_Sigla = 'AB'", {code}),
             1);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);
    QVERIFY(form.isVisible());
}

// Blank and empty values are refused alike, for the agreement and for the acronym. The focus box
// is the one to correct, and it matters only in the rows that answer Yes.
void TestCompanies::saveRefusals_data() {
    QTest::addColumn<QString>("convenio");
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<int>("focusBox");
    const QString convenio = QString::fromUtf8("Nº de Convênio inválido...\r\nDeseja Corrigir ? ");
    const QString sigla = QString::fromUtf8("Sigla inválida...\r\nDeseja Corrigir ? ");
    QTest::newRow("no agreement, correct") << "   " << "AB" << convenio << true << 1;
    QTest::newRow("no agreement, leave") << "" << "AB" << convenio << false << 1;
    // The hyphen makes this no number. It can reach the save only because the test sets the text
    // directly; typing would filter it out.
    QTest::newRow("agreement no number") << "12-3" << "AB" << convenio << true << 1;
    QTest::newRow("no acronym, correct") << "4321" << " " << sigla << true << 2;
    QTest::newRow("no acronym, leave") << "4321" << "" << sigla << false << 2;
}

void TestCompanies::saveRefusals() {
    QFETCH(QString, convenio);
    QFETCH(QString, sigla);
    QFETCH(QString, question);
    QFETCH(bool, correct);
    QFETCH(int, focusBox);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    // setText() is used on purpose: it skips the input filter, so the save's own checks have to
    // refuse the value.
    form.box(0)->setText("ACME");
    form.box(1)->setText(convenio);
    form.box(2)->setText(sigla);
    env.dialogs().answer(correct ? Answer::Yes : Answer::No);
    QTest::keyClick(form.box(0), Qt::Key_F10);

    QCOMPARE(env.dialogs().texts(), QStringList{question});
    const Message shown = env.dialogs().shown().first().message;
    QCOMPARE(shown.icon, Icon::Critical);
    QCOMPARE(shown.title, QStringLiteral("Mensagem"));
    QCOMPARE(shown.buttons, Buttons::YesNo);
    QCOMPARE(shown.defaultButton, 2);
    // Neither answer writes a row. Yes returns to the box at fault, while No closes the form and
    // drops what was entered.
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 0);
    QCOMPARE(form.isVisible(), correct);
    if (correct && form.isActiveWindow()) QVERIFY(form.box(focusBox)->hasFocus());
}

// A bank that gives agreements with letters (Sicredi's "CW0"): typed as it is, kept as it is, and
// the company's folder named by it.
void TestCompanies::agreementWithLetters() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    const store::FolderBank bank = test::agencyBank();
    env.context().setBank(bank);
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    typeInto(form.box(0), "acme");
    // With this bank in the context letters pass the filter and are only raised to upper case;
    // without it the x in "43x21" is dropped.
    typeInto(form.box(1), "cw0");
    typeInto(form.box(2), "ab");
    QTest::keyClick(form.box(2), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(store::queryValue(db, "SELECT EM_Cod_Convenio FROM ZAV_Empresa").toString(), QStringLiteral("CW0"));
    // No zero padding here: "CW0" gives CVCW0, whereas the numeric 4321 gives CV004321.
    QVERIFY(QFileInfo(env.path("Remessas/CVCW0")).isDir());
}

// A Caixa folder's form: the agreement in its three parts (type 11), the commitment account of 16
// digits and the two environments, P or T, each refused with its own question.
void TestCompanies::commitmentFields_data() {
    QTest::addColumn<QString>("convenio");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("environments");
    QTest::addColumn<QString>("question");  // empty: saved
    QTest::addColumn<int>("focusBox");
    // The agreement splits as 432109, 11 and 0001. The account splits as 1487, 001, 00001234 and
    // 5, which makes 4 + 3 + 8 + 1 = 16 digits.
    QTest::newRow("saved") << "432109110001" << "1487001000012345" << "TP" << QString() << 0;
    QTest::newRow("saved, environments left empty") << "432109110001" << "1487001000012345" << "" << QString() << 0;
    // Digits seven and eight are 87 where 11 is required; the length of 12 is right, so only the
    // type can cause the refusal.
    QTest::newRow("commitment type 87") << "432109870001" << "1487001000012345" << "PP"
        << "Nº de Convênio inválido: código (6 algarismos), tipo de compromisso 11 e número do compromisso (4 algarismos)..." << 1;
    QTest::newRow("agreement of eight digits") << "43210987" << "1487001000012345" << "PP"
        << "Nº de Convênio inválido: código (6 algarismos), tipo de compromisso 11 e número do compromisso (4 algarismos)..." << 1;
    // Twelve digits: after the first 4 + 3 only five remain for the eight of the account and its
    // check digit.
    QTest::newRow("short account") << "432109110001" << "148700100001" << "PP"
        << "Conta do compromisso inválida: agência (4), operação (3), conta (8) e dígito (1)..." << 12;
    // P goes to box 13 and is valid, X goes to box 14 and is not, so the focus must land on 14.
    QTest::newRow("bank environment") << "432109110001" << "1487001000012345" << "PX"
        << "Ambiente inválido: P (produção) ou T (teste)..." << 14;
}

void TestCompanies::commitmentFields() {
    QFETCH(QString, convenio);
    QFETCH(QString, account);
    QFETCH(QString, environments);
    QFETCH(QString, question);
    QFETCH(int, focusBox);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    store::FolderBank caixa = test::agencyBank();
    caixa.code = QStringLiteral("104");
    // Twelve leaves room for the three parts of the agreement, 6 + 2 + 4 digits.
    caixa.agreementLength = 12;
    caixa.commitment = true;
    env.context().setBank(caixa);
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    // The include form starts with P already in this box, so the row with empty environments
    // really clears a value and does not merely leave it unset.
    QCOMPARE(form.box(13)->text(), QStringLiteral("P"));
    form.box(0)->setText("ACME");
    form.box(1)->setText(convenio);
    form.box(2)->setText("AB");
    form.box(12)->setText(account);
    // "TP" puts T in box 13 and P in box 14. An empty string gives two empty boxes, since mid()
    // past the end returns nothing.
    form.box(13)->setText(environments.left(1));
    form.box(14)->setText(environments.mid(1));
    // Queued for every data row, though the rows that save never ask for it.
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(form.box(0), Qt::Key_F10);
    if (question.isEmpty()) {
        QCOMPARE(env.dialogs().texts(), QStringList());
        // In SQL, joining with a NULL gives NULL, so the environments, which may be stored empty,
        // are wrapped. The first row must read "1487001000012345TP".
        QCOMPARE(store::queryValue(db, "SELECT EM_Cta_Compromisso || ifnull(EM_Amb_Cliente, '') || "
                                       "ifnull(EM_Amb_Banco, '') FROM ZAV_Empresa").toString(),
                 account + environments);
        return;
    }
    // The data rows hold only the first line of the message; the closing question they share is
    // added here.
    QCOMPARE(env.dialogs().texts(), QStringList{question + QStringLiteral("\r\nDeseja Corrigir ? ")});
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 0);
    if (form.isActiveWindow()) QVERIFY(form.box(focusBox)->hasFocus());
}

// prepareConsult() loads the row with the given code, and F10 changes that row in place. Whether
// the form then closes depends on the folder: it stays when the folder was already there.
void TestCompanies::consultWithExistingFolderStaysOpen() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    const qint64 code = test::addCompany(db, "ACME", "4321", "AB");
    QVERIFY(QDir().mkpath(env.path("Remessas/CV004321")));
    CadastrarEmpresa form(env.windowParent());
    form.prepareConsult(code);
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    QCOMPARE(form.box(1)->text(), QStringLiteral("4321"));
    typeInto(form.box(0), "NOVO NOME");
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList());
    QCOMPARE(store::queryValue(db, "SELECT EM_Nome FROM ZAV_Empresa").toString(), QStringLiteral("NOVO NOME"));
    QVERIFY(form.isVisible());

    // Without the folder the same save creates it and closes the consult form.
    QVERIFY(QDir(env.path("Remessas/CV004321")).removeRecursively());
    QTest::keyClick(form.box(0), Qt::Key_F10);
    QVERIFY(QFileInfo(env.path("Remessas/CV004321")).isDir());
    QVERIFY(!form.isVisible());
    // The accepted result separates this closing from a cancel.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);
}

void TestCompanies::refusedRowOrFolderWritesNothing_data() {
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<bool>("remessasIsFile");
    // The acronym belongs to the company added at the start of the test, and nothing hinders the
    // folder, so the refusal comes from the table.
    QTest::newRow("duplicate acronym") << "AB" << false;
    // CD is not taken, so the row itself is acceptable and only the folder can fail.
    QTest::newRow("folder cannot be made") << "CD" << true;
}

// Either the table refuses the row or the folder cannot be made: "Contrato já cadastrado...",
// the form stays open and no row is left behind.
void TestCompanies::refusedRowOrFolderWritesNothing() {
    QFETCH(QString, sigla);
    QFETCH(bool, remessasIsFile);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addCompany(db, "OUTRA", "1111", "AB");
    if (remessasIsFile) {
        QVERIFY(QDir(env.path("Remessas")).removeRecursively());
        // A plain file with the folder's name blocks the path: no CV folder can be created beneath
        // a file.
        QFile file(env.path("Remessas"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CadastrarEmpresa form(env.windowParent());
    form.prepareInclude();
    form.show();
    QTRY_VERIFY(form.button(1)->text().contains("F10"));
    form.box(0)->setText("ACME");
    form.box(1)->setText("4321");
    form.box(2)->setText(sigla);
    form.button(1)->click();
    QCOMPARE(env.dialogs().texts(), QStringList{QString::fromUtf8("Contrato já cadastrado...")});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
    QVERIFY(form.isVisible());
    // The one row is OUTRA. In the folder case the table has no reason to refuse ACME, so this
    // shows that no row outlives a failed folder.
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 1);
    QCOMPARE(form.box(1)->text(), QStringLiteral("4321"));
}

// An empty register opens the form in include mode at once; leaving it without a company
// shows the empty list rather than the form again.
void TestCompanies::emptyRegisterOpensTheFormOnce() {
    test::TestEnv env;
    test::upgradedDatabase(env);
    ListaEmpresas list(env.windowParent());
    int forms = 0;
    std::function<void(QWidget*)> close = [&](QWidget* modal) {
        auto* form = qobject_cast<CadastrarEmpresa*>(modal);
        QVERIFY(form);
        QVERIFY(form->includeMode());
        ++forms;
        form->reject();
    };
    // Must be registered before show(): the form opens by itself over the empty list and is modal,
    // so something has to be ready to close it.
    test::whenModalOpens(&list, close);
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("0 "));
    QCOMPARE(forms, 1);
    // With no row to delete, the list reports that and asks for no confirmation.
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(env.dialogs().lastText(), QString::fromUtf8("Não há registro a ser excluído..."));
}

void TestCompanies::listLayout() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addCompany(db, "ACME", "4321", "AB");
    ListaEmpresas list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("1 "));
    QCOMPARE(list.windowTitle(), QStringLiteral("EMPRESAS"));
    QStringList headings;
    QList<int> widths;
    for (int c = 0; c < list.model()->columnCount(); ++c) {
        headings << list.model()->headerData(c, Qt::Horizontal).toString();
        widths << list.grid()->columnWidth(c);
    }
    QCOMPARE(headings, (QStringList{QString::fromUtf8("Código"), QString::fromUtf8("Convênio"),
                                    "Nome", "Sigla"}));
    // The expected widths go through the same twip conversion as the layout's units, so no pixel
    // counts are fixed here.
    QCOMPARE(widths, (QList<int>{twipsToPixels(2000), twipsToPixels(4000), twipsToPixels(3500),
                                 twipsToPixels(1000)}));
    QStringList captions;
    // These are button numbers, not positions from left to right. Other tests rely on them: 0
    // leaves, 1 consults and 5 selects.
    for (int b : {5, 4, 2, 1, 3, 0}) captions << list.button(b)->text();
    QCOMPARE(captions, (QStringList{"&Seleciona(F2)", "&Pesquisa(F4)", "&Excluir\r\n< Del >",
                                    "&Consultar\r\n< F12 >", "&Incluir\r\n< Ins >",
                                    "Sai&r\r\n< Esc >"}));
    QStringList texts;
    for (QLabel* l : list.findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains(QString::fromUtf8("Ordenar: Clique sobre o título da coluna.")));
    QVERIFY(texts.contains(QStringLiteral("Total de Empresas")));
}

// The last column is the agreement of the row that is current after the search. The test starts on
// 2222, so finding 2222 again means that the list did not move.
void TestCompanies::search_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("current");
    QTest::newRow("found") << "4321" << "" << "4321";
    QTest::newRow("not found") << "9999" << QString::fromUtf8("Empresa não cadastrado...") << "2222";
    QTest::newRow("empty answer") << "" << "" << "2222";
}

void TestCompanies::search() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, current);
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addCompany(db, "PRIMEIRA", "1111", "AA");
    test::addCompany(db, "ACME", "4321", "AB");
    test::addCompany(db, "TERCEIRA", "2222", "AC");
    ListaEmpresas list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("3 "));
    // Rows count from 0 and follow the order of insertion here, so this is TERCEIRA. Starting away
    // from 4321 makes the "found" row prove a real move.
    list.setCurrentRow(2);
    env.dialogs().answerInput(answer);
    QTest::keyClick(list.grid(), Qt::Key_F4);
    const auto& shown = env.dialogs().shown();
    QVERIFY(shown.first().isInput);
    QCOMPARE(shown.first().request.prompt, QStringLiteral("Informe o Convênio da Empresa"));
    QCOMPARE(shown.first().request.title, QStringLiteral("PESQUISA DE EMPRESA"));
    // The input request is the first record, and a second exists only if a message followed.
    // Otherwise a null string is compared, which equals the empty text in the data.
    QCOMPARE(shown.size() > 1 ? shown.last().message.text : QString(), message);
    QCOMPARE(list.currentValue("EM_Cod_Convenio").toString(), current);
}

void TestCompanies::deleteGuards() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    const qint64 used = test::addCompany(db, "USADA", "1111", "AA");
    test::addCompany(db, "LIVRE", "2222", "AB");
    // This debit is what ties USADA to movements and blocks its deletion; LIVRE gets none.
    test::addDebit(db, int(used), 1, "1.234.566");
    ListaEmpresas list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("2 "));

    // No answer is queued because the refusal comes before any confirmation is asked.
    QTest::keyClick(list.grid(), Qt::Key_Delete);  // on USADA
    QCOMPARE(env.dialogs().texts(),
             QStringList{QString::fromUtf8("Não é possivel a exclusão de Empresa.\r\n"
                                           "Há registro de movimentação para esta Empresa.")});
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 2);

    // Clears the recorded refusal so that the next comparison sees only the confirmation.
    env.dialogs().clear();
    list.setCurrentRow(1);
    env.dialogs().answer(Answer::No);
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QString::fromUtf8("Confirma a exclusão do registro marcado?")});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Question);
    QCOMPARE(env.dialogs().shown().first().message.defaultButton, 2);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa"), 2);

    list.setCurrentRow(1);
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(list.grid(), Qt::Key_Delete);
    QCOMPARE(countOf(db, "SELECT count(*) FROM ZAV_Empresa WHERE EM_Nome = 'LIVRE'"), 0);
    // The label and the model are checked as well as the table, because the list has to reload
    // after the row is gone.
    QCOMPARE(list.countLabel()->text(), QStringLiteral("1 "));
    QCOMPARE(list.model()->rowCount(), 1);
}

// In MustChoose mode the list cannot be left at first: button 0 is disabled, and both Escape and a
// direct reject() leave it open.
void TestCompanies::forcedMode() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addCompany(db, "ACME", "4321", "AB");
    ListaEmpresas list(registers::CompanyListMode::MustChoose, env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("1 "));
    QVERIFY(!list.button(0)->isEnabled());
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    list.reject();
    QVERIFY(list.isVisible());

    // The handler cancels the include form, so no company is added. Having opened that form is
    // enough to enable leaving the list.
    test::whenModalOpens(&list, [](QWidget* form) { static_cast<QDialog*>(form)->reject(); });
    QTest::keyClick(list.grid(), Qt::Key_Insert);
    QVERIFY(list.button(0)->isEnabled());
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    QVERIFY(!list.isVisible());
}

void TestCompanies::selectSetsCurrentCompany() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    test::addCompany(db, "UM", "1111", "AA");
    test::addCompany(db, "DOIS", "2222", "AB");
    test::addCompany(db, "ACME", "4321", "AC");
    QString panel;
    // The callback writes to a local string, and it is removed below once the selection is made
    // because the string is destroyed before the context's owner.
    env.context().onCompanyChanged = [&panel](const Company& c) { panel = companyStatusText(c); };
    ListaEmpresas list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("3 "));
    // The third company added has code 3 in the fresh table, and the panel text joins code and
    // name as "3 - ACME".
    list.setCurrentRow(2);
    QTest::keyClick(list.grid(), Qt::Key_F2);
    env.context().onCompanyChanged = {};
    QCOMPARE(panel, QStringLiteral("3 - ACME"));
    const Company& chosen = env.context().company();
    QCOMPARE(chosen.code, 3);
    QCOMPARE(chosen.sigla, QStringLiteral("AC"));
    QCOMPARE(chosen.convenio, QStringLiteral("4321"));
    QCOMPARE(chosen.nome, QStringLiteral("ACME"));
    QVERIFY(!list.isVisible());
    QCOMPARE(state().sortColumn, QString());
}

// The order chosen by a heading click holds while a form opened from the list comes and goes,
// and the list returns to the row it opened.
void TestCompanies::sortAndRepositionSurviveTheForm() {
    test::TestEnv env;
    store::Database& db = test::upgradedDatabase(env);
    // Added out of name order, so sorting visibly changes the rows: ZETA, ALFA, MEIO becomes ALFA,
    // MEIO, ZETA.
    test::addCompany(db, "ZETA", "1111", "AA");
    test::addCompany(db, "ALFA", "2222", "AB");
    test::addCompany(db, "MEIO", "3333", "AC");
    ListaEmpresas list(env.windowParent());
    list.show();
    QTRY_COMPARE(list.countLabel()->text(), QStringLiteral("3 "));
    QHeaderView* header = list.grid()->horizontalHeader();
    // The header's viewport receives the mouse, not the header itself. Five pixels into section 2,
    // "Nome", keeps the click off the section's edge, where a press could start a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(gridColumn(list, 2), (QStringList{"ALFA", "MEIO", "ZETA"}));

    list.setCurrentRow(1);  // MEIO
    // Registered before F12 because the form is modal. Finding MEIO in it shows that the sorted
    // row was opened: by insertion order row 1 would be ALFA.
    test::whenModalOpens(&list, [](QWidget* modal) {
        auto* form = qobject_cast<CadastrarEmpresa*>(modal);
        QVERIFY(form && !form->includeMode());
        QCOMPARE(form->box(0)->text(), QStringLiteral("MEIO"));
        form->reject();
    });
    QTest::keyClick(list.grid(), Qt::Key_F12);
    QCOMPARE(gridColumn(list, 2), (QStringList{"ALFA", "MEIO", "ZETA"}));
    QCOMPARE(list.currentValue("EM_Nome").toString(), QStringLiteral("MEIO"));
    // After the return the shared key reads "0", while the current row is still MEIO.
    QCOMPARE(state().repositionKey, QStringLiteral("0"));
    QCOMPARE(list.button(1)->text(), QStringLiteral("&Consultar\r\n< F12 >"));
    QCOMPARE(list.button(5)->text(), QStringLiteral("&Seleciona(F2)"));
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
