/*
 * Drives the parameters window and its path picker with real clicks and keys, over a temporary
 * data folder, and compares the places where a path can stand: the text box, the run context's
 * parameters in memory and the stored row. The window tests fill the context before they open the
 * window, because the boxes and the picker start from it. Refusals are read back as texts from the
 * environment's dialogs. When the window opens the picker itself, the click does not return until
 * the picker closes, so the test must queue its actions on the picker beforehand.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include "settings/ui/SelecionarCaminho.h"
#include "store/ParameterTable.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using zav::ui::SelecionarCaminho;
using zav::ui::WindowCatalog;
using zav::ui::ZavDialog;

namespace {

// The window, by its id or its mode, as the menu opens it: over a window that carries the run's
// context.
template <class Window>
std::unique_ptr<ZavDialog> openWindow(test::TestEnv& env, Window what) {
    // The type of what, a WindowId or a PickedParameter, selects the overload of create(). The new
    // window is owned here, while env supplies its parent, so the result must go before env does;
    // the tests declare env first.
    std::unique_ptr<ZavDialog> window(WindowCatalog::create(what, env.windowParent()));
    // A null window goes back to the caller unshown, so that the test itself can fail on it.
    if (!window) return window;
    window->show();
    QCoreApplication::processEvents();  // the first activation
    QCoreApplication::processEvents();
    return window;
}

// Tx0 to Tx3 hold remessa, retorno, arquivo and reimpressao in that order. An index without a box
// gives null, and most uses dereference the result at once.
QLineEdit* box(QWidget* w, int i) { return w->findChild<QLineEdit*>(QStringLiteral("Tx%1").arg(i)); }

// In the parameters window Bt0 leaves, Bt1 saves, Bt3 is the "+" of Tx1 and Bt5 the "+" of Tx3; in
// the picker Bt1 confirms. A missing button fails the test, but QVERIFY only returns from this
// helper and the caller goes on.
void click(QWidget* w, int button) {
    QPushButton* b = w->findChild<QPushButton*>(QStringLiteral("Bt%1").arg(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Goes through key events, unlike setText(), so whatever the box does to typed input happens here
// too.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Walks the tree's items at every depth and compares the full path kept in the item's data, not
// the label, since folders in different places may share a name. Gives null when the tree has no
// item for the path.
QTreeWidgetItem* folderItem(QTreeWidget* tree, const QString& path) {
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path) return *it;
    }
    return nullptr;
}

void clickFolder(SelecionarCaminho* picker, const QString& path) {
    auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("lista_diretorios"));
    QTreeWidgetItem* item = folderItem(tree, path);
    QVERIFY2(item, qPrintable(path));
    // visualItemRect() gives a usable rectangle only for an item within view, so the tree is
    // scrolled before the click point is computed. The click goes to the viewport, which is the
    // widget that takes an item view's mouse events.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void clickFile(SelecionarCaminho* picker, const QString& name) {
    auto* files = picker->findChild<QListWidget*>(QStringLiteral("File1"));
    const QList<QListWidgetItem*> found = files->findItems(name, Qt::MatchExactly);
    // Exactly one match is wanted: with none, first() below would have nothing to return.
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(found.first()).center());
}

// Acts on the picker once the window under test has opened it modally.
void whenPickerShown(std::function<void(SelecionarCaminho*)> act) {
    // A modal picker runs its own event loop inside the click that opens it, so code after that
    // click cannot reach it. A timer still fires in that loop, and this one looks every 10 ms
    // until the picker is the active modal window.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer outlives this call, so act is captured by copy. What act itself holds by reference
    // must live until the picker has closed.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* picker = qobject_cast<SelecionarCaminho*>(QApplication::activeModalWidget());
        if (!picker) return;
        // Stopped before events are processed and act runs, as either could let the timer fire
        // again and act twice. Deletion is put off because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        QCoreApplication::processEvents();  // its activation
        act(picker);
    });
    timer->start();
}

// Reads the row again from the database, so it shows what was saved and not what memory holds. A
// load that yields nothing falls back on default parameters, and the comparison fails instead of
// dereferencing an empty optional.
QString storedRetorno(store::Database& db) {
    return store::loadParameters(db).value_or(Parameters{}).retorno;
}

const QString kEmptyMessage = QStringLiteral(
    "Todos os campos de parâmetro devem estar preenchidos com seus respectivos caminhos...\r\n"
    "Favor Corrigir.");

}  // namespace

class TestParametros : public QObject {
    Q_OBJECT
private slots:
    void saveWritesRowAndMemory();
    void emptyBoxesRefused();
    void missingPathRefused_data();
    void missingPathRefused();
    void leavingChecksMemory();
    void plusPicksIntoBoxAndMemory();
    void pickerFolderMode();
    void pickerFileMode();
    void pickerShortParameterGivesRoot();
    void relativeParametersAreTheDataFolders();
    void bankLineShowsTheFoldersBank();
    void joinFolderAndFile_data();
    void joinFolderAndFile();
};

// Saving must do three things at once: write the row, update the context and clear paramsInvalid.
void TestParametros::saveWritesRowAndMemory() {
    test::TestEnv env;
    env.withDatabase();
    // Saving refuses a folder that does not exist, so the one to be typed is made first.
    QDir().mkpath(env.path(QStringLiteral("Novo/retornos")));
    env.context().params = env.defaultParameters();
    // Starts at 1 so that the 0 checked at the end can only come from the save.
    env.context().paramsInvalid = 1;

    auto w = openWindow(env, ui::WindowId::Parametros);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("PARÂMETROS"));
    QCOMPARE(w->button(1)->text(), QStringLiteral("&Salvar\r\n< F10 >"));
    QCOMPARE(w->button(0)->text(), QStringLiteral("Sai&r\r\n< Esc >"));
    QCOMPARE(box(w.get(), 0)->text(), env.path(QStringLiteral("Remessas")));
    QCOMPARE(box(w.get(), 2)->text(), env.path(QStringLiteral("EDI/EDI.EXE")));

    const QString novo = env.path(QStringLiteral("Novo/retornos"));
    retype(box(w.get(), 1), novo);  // typed as is: paths keep their letter case
    QCOMPARE(box(w.get(), 1)->text(), novo);
    // The key is sent to the box and not to the window: F10 has to save while the focus is in a
    // field.
    QTest::keyClick(box(w.get(), 1), Qt::Key_F10);

    QVERIFY(env.dialogs().texts().isEmpty());
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(storedRetorno(env.db()), novo);
    QCOMPARE(env.context().params.retorno, novo);
    // A parameter whose box was not touched keeps its value through the save.
    QCOMPARE(env.context().params.arquivo, env.path(QStringLiteral("EDI/EDI.EXE")));
    QCOMPARE(env.context().paramsInvalid, 0);
}

// Two boxes are spoiled, Tx1 with blanks and Tx3 with nothing, yet a single message is expected
// and the focus must end in Tx3.
void TestParametros::emptyBoxesRefused() {
    test::TestEnv env;
    env.withDatabase();
    env.context().params = env.defaultParameters();
    auto w = openWindow(env, ui::WindowId::Parametros);
    box(w.get(), 1)->setText(QStringLiteral("   "));
    box(w.get(), 3)->clear();
    click(w.get(), 1);

    QCOMPARE(env.dialogs().texts(), QStringList{kEmptyMessage});
    const Message shown = env.dialogs().shown().first().message;
    QCOMPARE(shown.icon, Icon::Critical);
    QCOMPARE(shown.title, QStringLiteral("Mensagem"));
    QCOMPARE(shown.defaultButton, 2);
    QVERIFY(w->isVisible());
    QCOMPARE(w->focusWidget(), box(w.get(), 3));
    // The refusal comes before anything is written, so the row still has the old folder.
    QCOMPARE(storedRetorno(env.db()), env.path(QStringLiteral("Retornos")));
}

// The index is the box to spoil, the value is a path under the data folder, and %1 in the message
// stands for the full path. Two rows use paths that exist but are of the wrong kind: a file where
// a folder is wanted, and a folder where a file is wanted.
void TestParametros::missingPathRefused_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("remessa") << 0 << "Nada"
        << "Diretório %1 do parâmetro Remessa não existe ou informação inválida. Favor corrigir.";
    QTest::newRow("retorno is a file") << 1 << "EDI/EDI.EXE"
        << "Diretório %1 do parâmetro Retorno não existe ou informação inválida. Favor corrigir.";
    QTest::newRow("edi names a folder") << 2 << "EDI"
        << "Arquivo ou Caminho %1 do parâmetro EDI não existe ou informação inválida. Favor corrigir.";
    QTest::newRow("reimpressao") << 3 << "Nada"
        << "Diretório %1 do parâmetro Reimpressão não existe ou informação inválida. Favor corrigir.";
}

void TestParametros::missingPathRefused() {
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QString, message);
    test::TestEnv env;
    env.withDatabase();
    env.context().params = env.defaultParameters();
    auto w = openWindow(env, ui::WindowId::Parametros);
    // A later box wrong as well: only the first failure is told.
    if (index < 3) box(w.get(), 3)->setText(env.path(QStringLiteral("Outra")));
    // For the first row this gives the data folder plus "/Nada" in Tx0 while Tx3 is wrong too, and
    // only the Remessa message may appear. The row for index 3 spoils Tx3 alone.
    const QString path = env.path(value);
    box(w.get(), index)->setText(path);
    click(w.get(), 1);

    QCOMPARE(env.dialogs().texts(), QStringList{message.arg(path)});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::None);
    QCOMPARE(env.dialogs().shown().first().message.title, QStringLiteral("ZAV"));
    QVERIFY(w->isVisible());
    QCOMPARE(store::loadParameters(env.db())->remessa, env.path(QStringLiteral("Remessas")));
}

// Leaving without saving is allowed only while the parameters in memory are valid, because the run
// goes on with those.
void TestParametros::leavingChecksMemory() {
    test::TestEnv env;
    env.withDatabase();
    env.context().params = env.defaultParameters();
    env.context().params.arquivo = env.path(QStringLiteral("EDI/SUMIU.EXE"));
    env.context().paramsInvalid = 1;
    auto w = openWindow(env, ui::WindowId::Parametros);
    // The boxes hold valid paths; the in-memory value is what counts.
    QTest::keyClick(box(w.get(), 0), Qt::Key_Escape);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QStringLiteral("Arquivo ou Caminho %1 do parâmetro EDI não existe ou "
                                        "informação inválida. Favor corrigir.")
                             .arg(env.context().params.arquivo)});
    QVERIFY(w->isVisible());
    // A refused exit leaves the flag set, so the parameters still count as invalid.
    QCOMPARE(env.context().paramsInvalid, 1);
    w->close();  // the close box follows the same rule
    QVERIFY(w->isVisible());

    // Only memory is corrected, with no box edited and nothing saved. That is enough to let the
    // window close, and the result is still Rejected because leaving is not saving.
    env.context().params.arquivo = env.path(QStringLiteral("EDI/EDI.EXE"));
    click(w.get(), 0);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(env.context().paramsInvalid, 0);
}

// A folder picked with "+" goes into the box and into memory at once, but reaches the row only by
// saving.
void TestParametros::plusPicksIntoBoxAndMemory() {
    test::TestEnv env;
    env.withDatabase();
    const QString novo = env.path(QStringLiteral("Retornos/novos"));
    QDir().mkpath(novo);
    env.context().params = env.defaultParameters();
    auto w = openWindow(env, ui::WindowId::Parametros);

    // Empty until the picker has really been seen, so the comparison below also fails if the
    // queued action never ran.
    std::optional<settings::PickedParameter> picked;
    // Queued before the click, which returns only after F10 has closed the picker. The locals
    // captured by reference are therefore still alive when the action runs.
    whenPickerShown([&](SelecionarCaminho* picker) {
        picked = picker->parameter();
        clickFolder(picker, novo);
        QTest::keyClick(picker, Qt::Key_F10);
    });
    click(w.get(), 3);  // the "+" of Tx1
    QVERIFY(picked == settings::PickedParameter::Retorno);
    QCOMPARE(box(w.get(), 1)->text(), novo);
    QCOMPARE(env.context().params.retorno, novo);

    // Esc in the picker hands back the parameter as it was.
    whenPickerShown([](SelecionarCaminho* picker) { QTest::keyClick(picker, Qt::Key_Escape); });
    click(w.get(), 5);  // the "+" of Tx3
    QCOMPARE(box(w.get(), 3)->text(), env.path(QStringLiteral("Reimpressao")));

    // Leaving keeps the picked folder in memory only.
    click(w.get(), 0);
    QVERIFY(!w->isVisible());
    QCOMPARE(env.context().params.retorno, novo);
    // Bt0 does not save: the row has the old folder although memory already has the new one.
    QCOMPARE(storedRetorno(env.db()), env.path(QStringLiteral("Retornos")));
    QVERIFY(env.dialogs().texts().isEmpty());
}

// The picker is opened directly here with show(), which does not block, so the test can act on it
// without the timer.
void TestParametros::pickerFolderMode() {
    test::TestEnv env;
    env.withDatabase();
    QDir().mkpath(env.path(QStringLiteral("Remessas/sub")));
    env.context().params = env.defaultParameters();
    auto w = openWindow(env, settings::PickedParameter::Remessa);
    auto* picker = qobject_cast<SelecionarCaminho*>(w.get());
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QStringLiteral("SELECIONAR..."));
    QCOMPARE(picker->answer(), env.path(QStringLiteral("Remessas")));
    QCOMPARE(picker->folder(), env.path(QStringLiteral("Remessas")));
    // For a folder parameter the file list has nothing to choose from and is disabled.
    QVERIFY(!picker->findChild<QListWidget*>(QStringLiteral("File1"))->isEnabled());
    QCOMPARE(picker->findChild<QComboBox*>(QStringLiteral("lista_unidades"))->itemData(0).toString(),
             QStringLiteral("/"));

    clickFolder(picker, env.path(QStringLiteral("Remessas/sub")));
    // folder() follows the click at once; the answer is read only after Bt1 has confirmed it.
    QCOMPARE(picker->folder(), env.path(QStringLiteral("Remessas/sub")));
    click(picker, 1);
    QVERIFY(!picker->isVisible());
    QCOMPARE(picker->answer(), env.path(QStringLiteral("Remessas/sub")));
}

void TestParametros::pickerFileMode() {
    test::TestEnv env;
    env.withDatabase();
    // A second file beside EDI.EXE gives the list its count of 2 and lets the pick differ from the
    // starting answer.
    QFile other(env.path(QStringLiteral("EDI/OUTRO.EXE")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    env.context().params = env.defaultParameters();
    auto w = openWindow(env, settings::PickedParameter::Arquivo);
    auto* picker = qobject_cast<SelecionarCaminho*>(w.get());
    // A file parameter is split: the tree opens at its folder, while answer() keeps the whole path
    // until another file is confirmed.
    QCOMPARE(picker->folder(), env.path(QStringLiteral("EDI")));
    QCOMPARE(picker->answer(), env.path(QStringLiteral("EDI/EDI.EXE")));
    auto* files = picker->findChild<QListWidget*>(QStringLiteral("File1"));
    QVERIFY(files->isEnabled());
    QCOMPARE(files->count(), 2);

    // The starting answer does not count as a choice: without a selected file, confirming is
    // refused and the picker stays open.
    click(picker, 1);  // no file chosen
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Não há arquivo selecionado.")});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Information);
    QCOMPARE(env.dialogs().shown().first().message.title, QStringLiteral("Mensagem"));
    QVERIFY(picker->isVisible());

    clickFile(picker, QStringLiteral("OUTRO.EXE"));
    QTest::keyClick(picker, Qt::Key_F10);
    QVERIFY(!picker->isVisible());
    QCOMPARE(picker->answer(), env.path(QStringLiteral("EDI/OUTRO.EXE")));

    // A parameter that ends in a separator opens that folder, not the one above it.
    env.context().params.arquivo = env.path(QStringLiteral("EDI/"));
    auto again = openWindow(env, settings::PickedParameter::Arquivo);
    QCOMPARE(qobject_cast<SelecionarCaminho*>(again.get())->folder(), env.path(QStringLiteral("EDI")));
}

// A one-character parameter that names no usable folder becomes the root for both folder and
// answer. Esc then hands back that root and not the original "x".
void TestParametros::pickerShortParameterGivesRoot() {
    test::TestEnv env;
    env.withDatabase();
    env.context().params = env.defaultParameters();
    env.context().params.reimpressao = QStringLiteral("x");
    auto w = openWindow(env, settings::PickedParameter::Reimpressao);
    auto* picker = qobject_cast<SelecionarCaminho*>(w.get());
    QCOMPARE(picker->answer(), QStringLiteral("/"));
    QCOMPARE(picker->folder(), QStringLiteral("/"));
    QTest::keyClick(picker, Qt::Key_Escape);
    QVERIFY(!picker->isVisible());
    QCOMPARE(picker->answer(), QStringLiteral("/"));
}

// A relative parameter names a folder of the data folder, wherever the run was started: the
// picker opens there, and a typed one is accepted and stored as it was written.
void TestParametros::relativeParametersAreTheDataFolders() {
    test::TestEnv env;
    env.withDatabase();
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Remessas/sub"))));
    env.context().params.remessa = QStringLiteral("Remessas/sub");
    env.context().params.arquivo = QStringLiteral("EDI/EDI.EXE");
    {
        // The block destroys this picker before the next one is opened.
        auto w = openWindow(env, settings::PickedParameter::Remessa);
        auto* picker = qobject_cast<SelecionarCaminho*>(w.get());
        QCOMPARE(picker->folder(), env.path(QStringLiteral("Remessas/sub")));
        // folder() is resolved against the data folder, but answer() stays relative as it was
        // written, so confirming without a change would not turn it into an absolute path.
        QCOMPARE(picker->answer(), QStringLiteral("Remessas/sub"));
    }
    {
        auto w = openWindow(env, settings::PickedParameter::Arquivo);
        QCOMPARE(qobject_cast<SelecionarCaminho*>(w.get())->folder(), env.path(QStringLiteral("EDI")));
    }
    auto w = openWindow(env, ui::WindowId::Parametros);
    retype(box(w.get(), 1), QStringLiteral("Remessas/sub"));
    QTest::keyClick(box(w.get(), 1), Qt::Key_F10);
    QVERIFY2(env.dialogs().texts().isEmpty(), qPrintable(env.dialogs().texts().join(u'|')));
    QCOMPARE(storedRetorno(env.db()), QStringLiteral("Remessas/sub"));
}

// The bank line is the folder's bank as the run context holds it.
void TestParametros::bankLineShowsTheFoldersBank() {
    test::TestEnv env;
    env.withDatabase();
    store::FolderBank bank;
    bank.code = QStringLiteral("341");
    // The name is padded with blanks to 20 characters. The window must drop that padding: the
    // expected line has only two blanks before the bracket.
    bank.headerName = QStringLiteral("BANCO ITAU SA       ");
    bank.version = QStringLiteral("05");
    bank.account.digit = store::CheckDigit::Itau;
    bank.account.policy = store::CheckPolicy::Warn;
    bank.account.agencyRequired = true;
    // Set before the window opens, as the line is read from the context that the window is given.
    env.context().setBank(bank);
    auto w = openWindow(env, ui::WindowId::Parametros);
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("TxBanco"))->text(),
             QStringLiteral("341 - BANCO ITAU SA  (leiaute versão 05)"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LabelConta"))->text(),
             QStringLiteral("Agência e conta do cliente; dígito verificador conferido com aviso."));
}

// The separator is added only when the folder does not end in one: "/" gives "/EDI.EXE" and not
// "//EDI.EXE", while "/media/d/EDI" gets a "/" before the name.
void TestParametros::joinFolderAndFile_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root of a drive") << "/" << "/EDI.EXE";
    QTest::newRow("a folder") << "/media/d/EDI" << "/media/d/EDI/EDI.EXE";
    QTest::newRow("a folder with its separator") << "/media/d/" << "/media/d/EDI.EXE";
}

void TestParametros::joinFolderAndFile() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(store::joinFolderAndFile(folder, QStringLiteral("EDI.EXE")), expected);
}

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestParametros)
#include "tst_parametros.moc"
