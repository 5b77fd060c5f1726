/*
 * Drives the real main window from outside, against a data folder made for each test: its tree,
 * status panels, keys and clicks, the one-instance lock and the windows it opens. Most tests get
 * the window from loadedMenu, which forgets the messages recorded while loading, so that later
 * checks see only what the test itself caused. Message boxes are read back from the test
 * environment's recorder, in the order they came. Real modal windows hold up the call that opens
 * them, so a timer is started first and presses the keys from inside the modal event loop.
 */
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include <unistd.h>

#include "services/ExitStatus.h"

#include "app/InstanceLock.h"
#include "app/Startup.h"
#include "app/ui/Ajuda.h"
#include "app/ui/Artwork.h"
#include "app/ui/Menu.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/BankChoice.h"
#include "store/Installation.h"
#include "store/Store.h"
#include "store/Schema.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using zav::ui::Menu;

namespace {

// A program folder that has run before, loaded into a menu. A company is chosen (unless not
// asked for) and the parameters are valid, so that the first activation forces no window open.
std::unique_ptr<Menu> loadedMenu(test::TestEnv& env, bool chooseCompany = true) {
    // A null result means that the database could not be made or that the menu refused to load.
    // Callers check it with QVERIFY, because this helper has no way to end their test itself.
    store::DbError error;
    if (!store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")),
                                        store::databasePassword(), &error))
        return nullptr;
    // Opening for writing is enough to create the empty file; the temporary QFile closes it at the
    // end of the statement.
    QFile(env.path(QStringLiteral("Init.log"))).open(QIODevice::WriteOnly);
    // The lock path is given explicitly and lies in the test's own folder, so these menus do not
    // touch the user's default lock. The instance test passes an empty path to get that default.
    auto menu = std::make_unique<Menu>(
        Menu::Options{QStringLiteral("25/12/2013"), env.path(QStringLiteral("lock"))});
    if (!menu->load())
        return nullptr;
    if (chooseCompany) menu->context().selectCompany(Company{1, {}, {}, {}});
    menu->context().paramsInvalid = 0;
    // Must come after load(): several tests compare the whole list of messages, not just the last
    // one.
    env.dialogs().clear();
    return menu;
}

// False when the window does not get on screen within the wait's time limit. Tests that send keys
// or clicks call this first, so that the window is exposed and has asked for activation.
bool showMenu(Menu& menu) {
    menu.show();
    menu.activateWindow();
    return QTest::qWaitForWindowExposed(&menu);
}

// Visits nested items too, parents before children, and returns the first whose stored key
// matches. An unknown key gives null, which callers pass on or dereference unchecked, so they must
// ask for keys that the tree holds.
QTreeWidgetItem* itemByKey(QTreeWidget* tree, const QString& key) {
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == key)
            return *it;
    return nullptr;
}

// Writes the item, then its children in display order, with two blanks per level before "key
// text". D1 at depth 1 becomes "  D1 Gerar Remessa" and D4, a child of D3, becomes "    D4
// Remessa".
void outline(QTreeWidgetItem* item, int depth, QStringList& lines) {
    lines << QString(depth * 2, QLatin1Char(' ')) + item->data(0, Qt::UserRole + 1).toString() +
                 QLatin1Char(' ') + item->text(0);
    for (int i = 0; i < item->childCount(); ++i) outline(item->child(i), depth + 1, lines);
}

// A cursor file: an icon file of type 2 whose entry carries the hot spot.
QByteArray cursorFile(int hotX, int hotY) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 32; ++i) image.setPixelColor(i, i, Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // An empty array tells the caller that the image could not be written, for instance where Qt
    // has no writer for this format.
    if (!writer.write(image))
        return {};
    QByteArray bytes = buffer.data();
    // The file starts with a 6-byte header whose type is at offset 2, followed by the entry. At
    // offsets 10 and 12 an icon entry keeps planes and bit depth, where a cursor entry keeps the
    // hot spot's x and y. Only the low byte of each little-endian pair is replaced; the high bytes
    // are already 0, so values up to 255 fit.
    bytes[2] = 2;
    bytes[10] = char(hotX);
    bytes[12] = char(hotY);
    return bytes;
}

// Answers the next modal window with a key, once it is on screen; reports its name and caption.
void answerModal(Qt::Key key, QString* seen) {
    // Nobody else owns this timer: it deletes itself once it has answered. The string behind seen
    // must live until then, because the lambda writes through the pointer.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, key, seen] {
        // The first ticks may come before the window exists or is visible; they do nothing and the
        // next one tries again, 20 ms later.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        *seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
        // Stopped before the key is sent, so that a window opened by that key is not answered too.
        // deleteLater is needed because this lambda belongs to the timer's own connection and its
        // captured values are still used on the next line.
        timer->stop();
        timer->deleteLater();
        QTest::keyClick(modal, key);
    });
    timer->start(20);
}

// A window that notes what its opener set, then closes itself (deleting itself, as some do).
struct Seen {
    bankfiles::ChooserMode mode{};
    QString caption, bt0, bt1;
    bool shownAsMenuChild = false;
};
// Kept outside the probe, which is gone once open() has returned; the test reads its findings
// here.
Seen g_seen;
// Set only while the catalog test runs. The probe tests it for null before asking whether its
// window is shown.
Menu* g_menu = nullptr;

class ProbeWindow : public ui::ZavDialog {
public:
    // The caption and both button texts get recognisable values of the window's own, so the test
    // can tell what the opener replaced from what it left alone.
    ProbeWindow(bankfiles::ChooserMode mode, QWidget* parent) : ZavDialog(parent), m_mode(mode) {
        setWindowTitle(QStringLiteral("OWN CAPTION"));
        setAttribute(Qt::WA_DeleteOnClose);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(QStringLiteral("own"), this);
            b->setObjectName(QStringLiteral("Bt%1").arg(i));
        }
    }

protected:
    void activate() override {
        // Taken before close(), while the window still counts as shown. By now the opener's
        // caption and button texts must be in place, since these are the values the test compares.
        g_seen = {m_mode, windowTitle(), button(0)->text(), button(1)->text(),
                  g_menu && g_menu->isShown(ui::WindowId::Editar_Remessa_Retorno)};
        close();
    }

private:
    bankfiles::ChooserMode m_mode;
};

}  // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot it is named after, which then runs once per row and reads its values with QFETCH.
class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void treeNodes();
    void statusBar();
    void compactionOffersABackup_data();
    void compactionOffersABackup();
    void helpTellsTheWindowInFront_data();
    void helpTellsTheWindowInFront();
    void folderBankNamed_data();
    void folderBankNamed();
    void oneInstancePerUserAndFolder_data();
    void oneInstancePerUserAndFolder();
    void keysRunTheSelectedNode();
    void doubleClickRunsTheNode();
    void treeCursor();
    void opensCatalogWindowsInTheirMode();
    void sairClosesThroughClosingWindow_data();
    void sairClosesThroughClosingWindow();
};

void TestMenu::treeNodes() {
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    // Looked up by object name instead of through tree(), which also pins the name down.
    QTreeWidget* tree = menu->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree);
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) outline(tree->topLevelItem(i), 0, lines);
    // The whole tree is compared at once, so a node that is missing, renamed, moved or nested
    // differently fails. The order is that of the display, not of the keys: C2 stands before C1,
    // and K before I.
    const QStringList expected = {"A Empresa",
                                  "B Cadastrar",
                                  "  B1 Clientes",
                                  "C Lote de Dados",
                                  "  C2 Criar Novo Lote",
                                  "  C1 Consultar lote Existente",
                                  "  C3 Excluir um Lote",
                                  "D Arquivos",
                                  "  D1 Gerar Remessa",
                                  "  D2 Processar Retorno",
                                  "  D3 Consultar Arquivo",
                                  "    D4 Remessa",
                                  "    D5 Retorno",
                                  "E Relatório",
                                  "  E1 Borderô de Remessa",
                                  "  E2 Crítica de Retorno",
                                  "  E3 Clientes Cadastrados",
                                  "  E4 Totais de Remessas por Cliente",
                                  "  E5 Reimpressão da Crítica de Retorno",
                                  "  E6 Resumo de Débitos",
                                  "F Importar Clientes",
                                  "G EDI Corvelta",
                                  "H Parâmetros",
                                  "J Banco de Dados",
                                  "  J1 Cópia de Segurança",
                                  "  J2 Restaurar Cópia",
                                  "K Ajuda",
                                  "I Sair"};
    QCOMPARE(lines, expected);
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(tree->rootIsDecorated());
    // The selection stays visible without the focus.
    QCOMPARE(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
             tree->palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(menu->windowTitle(), QStringLiteral("DÉBITO AUTOMÁTICO"));
    QVERIFY(!(menu->windowFlags() & Qt::WindowMinimizeButtonHint));
    // A window manager that draws the box anyway: the window comes straight back.
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    menu->setWindowState(Qt::WindowMinimized);
    // The window may be restored only when later events are handled, so the state is checked
    // repeatedly until it changes or the time runs out.
    QTRY_VERIFY(!(menu->windowState() & Qt::WindowMinimized));
}

void TestMenu::statusBar() {
    test::TestEnv env;
    // No company is chosen here, so that the second panel falls back to the bank; a chosen company
    // would take its place.
    auto menu = loadedMenu(env, false);
    QVERIFY(menu);
    QCOMPARE(menu->statusPanel(1)->text(), QStringLiteral("ZAV ( Versão 2.8.3 - 14/11/2013 )"));
    QCOMPARE(menu->statusPanel(2)->text(), QStringLiteral("CORVELTA S/A - Banco Corvelta"));
    // The company list's choice shows at once.
    menu->context().selectCompany(
        Company{3, QStringLiteral("AC"), QStringLiteral("004321"), QStringLiteral("ACME")});
    // The panel joins the company's number and its last field; the two fields between them do not
    // appear. Nothing refreshes the window here, so the change of company alone has to update it.
    QCOMPARE(menu->statusPanel(2)->text(), QStringLiteral("3 - ACME"));
    // 8745 is scaled by dpi/1440, and adding 720, half the divisor, rounds to the nearest pixel.
    // At 96 dpi the width is exactly 583; at 120 dpi 728.75 becomes 729.
    for (QWidget* banner : menu->banners())
        QCOMPARE(banner->width(), (8745 * menu->logicalDpiX() + 720) / 1440);
}

void TestMenu::compactionOffersABackup_data() {
    QTest::addColumn<bool>("made");  // the backup window is given a folder and F10, or Esc
    QTest::newRow("the backup made") << true;
    QTest::newRow("the backup window left") << false;
}

// Compacting with no backup: the program's own backup window is offered there; the compaction
// goes on once the copy is made, and without one the program starts uncompacted and says so.
void TestMenu::compactionOffersABackup() {
    QFETCH(bool, made);
    test::TestEnv env;
    store::DbError error;
    // The folder is built by hand instead of with loadedMenu, because load() itself is under test
    // and the answers and the timer must be ready before it runs.
    QVERIFY(store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")), store::databasePassword(), &error));
    QFile(env.path(QStringLiteral("Init.log"))).open(QIODevice::WriteOnly);
    QTemporaryDir copies;
    // Only the parent folder exists. The row that makes the backup expects this subfolder to be
    // there afterwards, with the copy in it.
    const QString folder = copies.filePath(QStringLiteral("copia"));
    // The answers are used up one per message box, in this order. The third, Ok, goes to "Favor
    // providenciar o backup!" and the fourth, Yes, accepts the offer to make the copy now; these
    // are indexes 2 and 3 of the recorded texts below.
    for (Answer a : {Answer::Yes, Answer::No, Answer::Ok, Answer::Yes}) env.dialogs().answer(a);
    QString seen;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
        timer->stop();
        if (made) modal->findChild<QLineEdit*>(QStringLiteral("Tx0"))->setText(folder);
        // Keys go to the widget that has the focus, as they would from a keyboard, and to the
        // window itself when nothing in it has the focus.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, made ? Qt::Key_F10 : Qt::Key_Escape);
    });
    timer->start(20);
    Menu menu(Menu::Options{QStringLiteral("25/12/2013"), env.path(QStringLiteral("lock"))});
    const bool loaded = menu.load();
    // Deleted before the first check: a failing QVERIFY returns at once, and a timer still running
    // would then call a lambda holding references to locals that are gone. That is why the result
    // of load() is kept in a variable first.
    delete timer;
    QVERIFY(loaded);
    QCOMPARE(seen, QStringLiteral("Copia_Seguranca|CÓPIA DE SEGURANÇA"));
    const QStringList texts = env.dialogs().texts();
    QCOMPARE(texts.at(2), QStringLiteral("Favor providenciar o backup!"));
    QCOMPARE(texts.at(3), QStringLiteral("Deseja fazer agora a cópia de segurança do Banco de Dados?"));
    // The two closing messages exclude each other: a row passes only if the one for its case was
    // shown and the other was not.
    QCOMPARE(texts.contains(QStringLiteral("Arquivo compactado com sucesso!")), made);
    QCOMPARE(texts.contains(Startup::notCompactedMessage()), !made);
    QCOMPARE(QFile::exists(folder + QStringLiteral("/ZAV.mdb")), made);
}

void TestMenu::helpTellsTheWindowInFront_data() {
    QTest::addColumn<QString>("node");  // the node run first ("": none, F1 on the tree)
    QTest::addColumn<QStringList>("keys");  // lines of the help's key list
    // Key names are padded to the longest one in the window's list plus two blanks. Beside Enter,
    // F1 is followed by five blanks; beside F10, in the list below, by three.
    const QStringList menuKeys{"  Enter  abre o item escolhido (uma letra também)", "  F1     Ajuda"};
    QTest::newRow("the main window, F1") << "" << menuKeys;
    QTest::newRow("the main window, its node") << "K" << menuKeys;
    QTest::newRow("Parâmetros in front, F1") << "H"
                                             << QStringList{"  F10  Salvar", "  Esc  Sair", "  F1   Ajuda"};
}

// F1 in any window, or the menu's "Ajuda", shows the keys of the window in front, the version,
// the data folder and its bank, and where the manual is.
void TestMenu::helpTellsTheWindowInFront() {
    QFETCH(QString, node);
    QFETCH(QStringList, keys);
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    QVERIFY(showMenu(*menu));
    QString help;
    bool asked = false;
    QTimer timer;
    // Works as a small sequence, one step per tick. If the help is in front, its text is kept and
    // it is closed; if another window is in front, F1 is sent to it once; after that, Esc closes
    // it. In the rows for the main window only the first step occurs.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* window = qobject_cast<ui::Ajuda*>(modal)) {
            help = window->windowTitle() + QLatin1Char('\n') + window->text();
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (!asked) {
            asked = true;
            // Sent in a turn of its own so that this handler returns first. F1 opens the help as a
            // modal window, and the timer has to tick again during that window's event loop to
            // read and close it. Naming modal as the context drops the call if the window is
            // destroyed before.
            QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal, Qt::Key_F1); });
        } else {
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    timer.start(20);
    if (node.isEmpty()) {
        QTest::keyClick(menu->tree(), Qt::Key_F1);
    } else {
        menu->tree()->setCurrentItem(itemByKey(menu->tree(), node));
        QTest::keyClick(menu->tree(), Qt::Key_Return);
    }
    QTRY_VERIFY(!help.isEmpty());
    // With "H" the parameter window is still open after the help has closed. Waiting for it to go
    // keeps the menu from being destroyed beneath it.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QStringList lines = help.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("AJUDA"));
    const QString front = node == QLatin1String("H") ? QStringLiteral("PARÂMETROS") : QStringLiteral("DÉBITO AUTOMÁTICO");
    QCOMPARE(lines.at(1), QStringLiteral("Teclas da janela ") + front + QLatin1Char(':'));
    // The whole help text is printed on failure, since a bare "not found" would not show how the
    // line differs.
    for (const QString& key : keys) QVERIFY2(lines.contains(key), qPrintable(help));
    QVERIFY(lines.contains(Startup::versionText()));
    QVERIFY(lines.contains(QStringLiteral("Pasta de dados: ") + env.folder()));
    QVERIFY(lines.contains(QStringLiteral("Banco da pasta: 857 - CORVELTA")));
    QVERIFY(help.contains(QStringLiteral("man zav")));
}

void TestMenu::folderBankNamed_data() {
    QTest::addColumn<QString>("code");  // empty: a folder made before banks were chosen
    QTest::addColumn<QString>("edi");
    QTest::addColumn<QString>("panel");
    QTest::newRow("the bank the program was written for")
        << QString() << "EDI Corvelta" << "CORVELTA S/A - Banco Corvelta";
    QTest::newRow("Banco do Brasil") << "001" << "EDI Banco do Brasil" << "001 - BANCO DO BRASIL";
}

// Once the opening has read the folder's bank, the menu's EDI node and the status panel (no
// company chosen yet) name it.
void TestMenu::folderBankNamed() {
    QFETCH(QString, code);
    QFETCH(QString, edi);
    QFETCH(QString, panel);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    // The empty code writes nothing, which leaves the folder without a stored choice. The write
    // must come before load(), where the bank is read.
    if (!code.isEmpty()) QVERIFY(store::storeBankCode(db, code));
    store::closeRegister(db);
    QFile(env.path(QStringLiteral("Init.log"))).open(QIODevice::WriteOnly);
    Menu menu(Menu::Options{QStringLiteral("25/12/2013"), env.path(QStringLiteral("lock"))});
    QVERIFY(menu.load());
    QCOMPARE(itemByKey(menu.tree(), QStringLiteral("G"))->text(0), edi);
    QCOMPARE(menu.statusPanel(2)->text(), panel);
}

void TestMenu::oneInstancePerUserAndFolder_data() {
    QTest::addColumn<bool>("runtimeFolder");  // the session gives $XDG_RUNTIME_DIR
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("same folder") << true << true;
    QTest::newRow("another folder") << true << false;
    QTest::newRow("same folder, no runtime folder") << false << true;
    QTest::newRow("another folder, no runtime folder") << false << false;
}

// The running program's mark is the user's own, in the user's runtime folder, and names its data
// folder: a second start on that folder is refused (and ends with a status that says so), one on
// another folder runs beside it.
void TestMenu::oneInstancePerUserAndFolder() {
    QFETCH(bool, runtimeFolder);
    QFETCH(bool, sameFolder);
    QTemporaryDir runtime;
    // A null array means that the variable was not set at all, which differs from set but empty;
    // the guard below restores either state.
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    if (runtimeFolder) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    else qunsetenv("XDG_RUNTIME_DIR");
    // A guard instead of code at the end, because any failing check leaves the function early and
    // the changed variable would reach the tests that follow.
    const auto restore = qScopeGuard([&] {
        if (before.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", before);
    });

    const auto start = [](test::TestEnv& env) {
        store::DbError error;
        // In the same-folder rows the second start finds the first one's database and must leave
        // it alone.
        if (!QFile::exists(env.path(QStringLiteral("ZAV.mdb"))))
            store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")), store::databasePassword(), &error);
        QFile(env.path(QStringLiteral("Init.log"))).open(QIODevice::WriteOnly);
        // The empty lock path makes the menu use the default one, which is what this test
        // examines. load() is left to the caller, who needs its result.
        return std::make_unique<Menu>(Menu::Options{QStringLiteral("25/12/2013"), {}});
    };
    test::TestEnv first;
    // This menu has to stay alive until the second one has tried to load; it stands for the
    // program already running.
    auto running = start(first);
    QVERIFY(running->load());
    const QFileInfo lock(Startup::defaultLockPath());
    QVERIFY(lock.exists());
    if (runtimeFolder) {
        QCOMPARE(lock.absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    } else {
        const QFileInfo folder(instanceLockFolder());
        QCOMPARE(lock.absolutePath(), folder.absoluteFilePath());
        // Masks out all rights of the owner and the current user; whatever is left belongs to the
        // group or to others and must be nothing. Mode 0700 passes, while 0750 would leave the
        // group's read and execute bits.
        QCOMPARE(folder.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
        QCOMPARE(folder.ownerId(), uint(::getuid()));
    }

    test::TestEnv other;
    // The second start must see the first folder as the program's own, so the program folder is
    // set back to it after the other environment has been built.
    if (sameFolder) store::setProgramFolder(first.folder());
    auto second = start(sameFolder ? first : other);
    // Messages are read from the environment built last in every row, even when the second menu
    // starts on the first folder.
    other.dialogs().clear();
    const bool loaded = second->load();
    QCOMPARE(loaded, !sameFolder);
    if (sameFolder) {
        QCOMPARE(other.dialogs().lastText(), Startup::secondInstanceMessage());
        QCOMPARE(second->exitStatus(), kExitInUse);
    }
}

void TestMenu::keysRunTheSelectedNode() {
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    QVERIFY(showMenu(*menu));
    QTreeWidget* tree = menu->tree();
    // The test adds no debit rows, so this command stops at its check. The message is proof that
    // the command ran, with no window to close.
    const QString noLot =
        QStringLiteral("Não há lote para gerar remessa.\r\nCrie um lote e tente novamente...,");

    // D is only a group: Enter on it must not run anything or show a message.
    tree->setCurrentItem(itemByKey(tree, QStringLiteral("D")));
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(env.dialogs().texts().isEmpty());

    // Enter and letters run the command; the letter does not search the tree.
    QTreeWidgetItem* gerar = itemByKey(tree, QStringLiteral("D1"));
    // Several captions begin with E, such as "Empresa" and "EDI Corvelta", so a tree that still
    // searched by letter would move the selection away from D1.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_E, Qt::Key_Space}) {
        env.dialogs().clear();
        tree->setCurrentItem(gerar);
        QTest::keyClick(tree, key);
        QCOMPARE(env.dialogs().texts(), QStringList{noLot});
        QCOMPARE(tree->currentItem(), gerar);
    }

    // Arrows only move.
    env.dialogs().clear();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), itemByKey(tree, QStringLiteral("D2")));
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(tree->currentItem(), gerar);
    QVERIFY(env.dialogs().texts().isEmpty());
}

void TestMenu::doubleClickRunsTheNode() {
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    QVERIFY(showMenu(*menu));
    QTreeWidget* tree = menu->tree();
    QTreeWidgetItem* criar = itemByKey(tree, QStringLiteral("C2"));
    // An item under a closed group has no rectangle, and the clicks need a real position. The
    // rectangle is in viewport coordinates, hence the clicks on the viewport and not on the tree.
    tree->expandAll();
    const QPoint at = tree->visualItemRect(criar).center();

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(tree->currentItem(), criar);
    QVERIFY(env.dialogs().texts().isEmpty());  // a single click only selects

    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // Company 1 is chosen in the context only and this test adds no row for it, so the command
    // ends in this message, again a sign that it ran.
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Empresa não cadastrada...")});
}

void TestMenu::treeCursor() {
    {
        test::TestEnv env;
        auto menu = loadedMenu(env);
        QVERIFY(menu);
        QCOMPARE(menu->tree()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    }
    test::TestEnv env;
    // The file must be in the folder before the menu is built and loaded; without it the menu uses
    // the standard hand, as the block above checks.
    QFile file(env.path(QStringLiteral("Hand2.cur")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = cursorFile(5, 7);
    QVERIFY(!bytes.isEmpty());
    file.write(bytes);
    file.close();
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    const QCursor cursor = menu->tree()->viewport()->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(5, 7));
}

void TestMenu::opensCatalogWindowsInTheirMode() {
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    // The probe reads this pointer while open() runs, so it has to be set before the first call.
    g_menu = menu.get();
    // The probe takes the file chooser's place in this test program.
    ui::WindowCatalog::addModes<bankfiles::ChooserMode>(
        ui::WindowId::Editar_Remessa_Retorno,
        [](bankfiles::ChooserMode mode, QWidget* parent) -> ui::ZavDialog* {
            return new ProbeWindow(mode, parent);
        });
    QVERIFY(menu->has(bankfiles::ChooserMode::Return));
    // Only button 1 is given a caption. Button 0 must therefore keep "own", which shows that
    // captions are applied by index and leave the others untouched.
    QVERIFY(menu->open(OpenRequest{bankfiles::ChooserMode::Return,
                                   QStringLiteral("CONSULTAR"),
                                   {{1, QStringLiteral("&Processar\r\n< F10 >")}}}));
    QCOMPARE(g_seen.mode, bankfiles::ChooserMode::Return);
    QCOMPARE(g_seen.caption, QStringLiteral("CONSULTAR"));
    QCOMPARE(g_seen.bt0, QStringLiteral("own"));
    QCOMPARE(g_seen.bt1, QStringLiteral("&Processar\r\n< F10 >"));
    QVERIFY(g_seen.shownAsMenuChild);
    QVERIFY(!menu->isShown(ui::WindowId::Editar_Remessa_Retorno));

    // The window's own caption stays when the opener sets none.
    QVERIFY(menu->open(OpenRequest{bankfiles::ChooserMode::Reprint}));
    QCOMPARE(g_seen.mode, bankfiles::ChooserMode::Reprint);
    QCOMPARE(g_seen.caption, QStringLiteral("OWN CAPTION"));

    // A window with modes opens in one of them only.
    QVERIFY(!menu->has(ui::WindowId::Editar_Remessa_Retorno));
    QVERIFY(!menu->open(OpenRequest{ui::WindowId::Editar_Remessa_Retorno}));
    // The menu is destroyed at the end of this function, and the global must not keep pointing to
    // it.
    g_menu = nullptr;
}

void TestMenu::sairClosesThroughClosingWindow_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestMenu::sairClosesThroughClosingWindow() {
    QFETCH(int, key);
    test::TestEnv env;
    auto menu = loadedMenu(env);
    QVERIFY(menu);
    QVERIFY(showMenu(*menu));
    // A second top-level window without a parent: leaving the program has to close this one as
    // well, not just the menu.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Makes sure that the last check, that the database is closed, reports a change and not a
    // state it was in from the start.
    QVERIFY(menu->context().db.isOpen());

    menu->tree()->setCurrentItem(itemByKey(menu->tree(), QStringLiteral("I")));
    QString seen;
    // Has to be armed before Enter is sent, because the closing window keeps that key click from
    // returning until it is answered. When it returns, everything has been closed, so the checks
    // below need no waiting.
    answerModal(Qt::Key(key), &seen);
    QTest::keyClick(menu->tree(), Qt::Key_Return);

    QCOMPARE(seen, QStringLiteral("Tela_Final|DÉBITO AUTOMÁTICO"));
    QVERIFY(!menu->isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(!menu->context().db.isOpen());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
