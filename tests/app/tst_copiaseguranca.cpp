/*
 * Drives the backup and restore window with real key presses, then checks the message boxes shown,
 * the files on disk and the number of clients in the register. The copy comes from the window
 * itself or straight from store::makeBackup, and goes into a temporary folder that outlives the
 * window. To act, a test opens the window, retypes its folder and presses F10. An answer has to be
 * queued on the scripted dialogs before that key press, because the question is raised and
 * answered inside it.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "FakeHost.h"
#include "app/MenuRouter.h"
#include "app/Startup.h"
#include "services/State.h"
#include "store/Backup.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using zav::ui::WindowCatalog;
using zav::ui::ZavDialog;

namespace {

// Gives back a null pointer when the catalogue makes no window for the mode. The window is shown
// without a modal loop, so the test keeps control and sends the keys itself.
std::unique_ptr<ZavDialog> openWindow(test::TestEnv& env, BackupMode mode) {
    std::unique_ptr<ZavDialog> window(WindowCatalog::create(mode, env.windowParent()));
    if (!window) return window;
    window->show();
    // Two rounds, so that events posted by the handlers of the first round are delivered as well
    // before the test touches the window.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

// The folder field is found by its object name, so renaming Tx0 in the window breaks the tests
// that type a folder.
QLineEdit* folderBox(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("Tx0")); }

// Goes through key events because setText would not emit the line edit's textEdited signal. The
// explicit Delete clears the old folder even when the new text has no characters to type over it.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The program as it runs: its register open on an installation of its own key, with n clients.
void runningProgram(test::TestEnv& env, int clients) {
    // A failed check in this helper returns from the helper only: the test is marked as failed,
    // but its body still runs on. The key comes first because both databases are created with it.
    store::DbError error;
    const auto key = store::ensureInstallationKey(&error);
    QVERIFY(key);
    QVERIFY(store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")), *key, &error));
    QVERIFY(store::createImportDatabase(env.path(QStringLiteral("Import.Mdb")), *key, &error));
    // The enum is compared as int, here and in the tests, so that QCOMPARE can print both values
    // on a mismatch.
    const store::OpenOutcome opened = store::Abrir_Banco(env.db());
    QCOMPARE(int(opened.status), int(store::OpenOutcome::Status::Opened));
    for (int i = 0; i < clients; ++i) {
        store::Statement insert = env.db().prepare(
            QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, 'ANA')"));
        // The accounts run up from 2000000, so 3 clients get 2000000, 2000001 and 2000002 and no
        // account repeats.
        QVERIFY(insert.bindAll(QString::number(2000000 + i)).exec());
    }
}

// A value that is not a number would also read as 0, which is why the tests expect 2 or 3 clients
// and never an empty table.
int clients(store::Database& db) {
    return store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt();
}

}  // namespace

class TestCopiaSeguranca : public QObject {
    Q_OBJECT
private slots:
    void backupFromTheWindow();
    void restoreFromTheWindowEndsTheProgram();
    void damagedBackupIsRefusedAndTheProgramGoesOn();
    void restoreLooksAtTheFolderBeforeAsking_data();
    void restoreLooksAtTheFolderBeforeAsking();
    void restoreShowsTheParametersOfAnotherFolderFirst();
    void damagedDatabaseAtTheStartOffersTheRestore();
};

void TestCopiaSeguranca::backupFromTheWindow() {
    test::TestEnv env;
    runningProgram(env, 5);
    QTemporaryDir target;
    auto window = openWindow(env, BackupMode::Backup);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("CÓPIA DE SEGURANÇA"));
    // A dated folder is suggested.
    const QString suggested = folderBox(window.get())->text();
    // The last five characters are taken from the suggestion itself: the check pins the folder and
    // today's date in ISO form, as in ZAV-2026-12-31, and leaves those five free.
    QVERIFY2(suggested.endsWith(QStringLiteral("/Copias-ZAV/ZAV-") + QDate::currentDate().toString(Qt::ISODate) +
                                suggested.right(5)),
             qPrintable(suggested));
    QVERIFY(window->button(1)->text().startsWith(QStringLiteral("&Gravar")));

    // The suggestion is replaced so that the copy lands in the temporary folder, which is deleted
    // with its contents when target goes out of scope.
    retype(folderBox(window.get()), target.path());
    QTest::keyClick(window.get(), Qt::Key_F10);
    QVERIFY2(env.dialogs().lastText().startsWith(QStringLiteral("Cópia de segurança gravada em ") + target.path()),
             qPrintable(env.dialogs().lastText()));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Information);
    QVERIFY(!window->isVisible());
    QVERIFY(QFile::exists(target.path() + QStringLiteral("/ZAV.mdb")));
    QVERIFY(env.db().isOpen());  // the program goes on

    // The same folder again: a question, No by default.
    window = openWindow(env, BackupMode::Backup);
    retype(folderBox(window.get()), target.path());
    // Clears the boxes of the first backup, so that the count of 1 below covers this key press
    // alone.
    env.dialogs().clear();
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().shown().size(), 1);
    QVERIFY(env.dialogs().lastText().contains(QStringLiteral("Substituir a cópia que está nela?")));
    // No answer was queued, so the scripted box took its default, the second button. That refusal
    // keeps the window open, and the same window is used for the Yes below.
    QCOMPARE(env.dialogs().shown().last().message.defaultButton, 2);
    QVERIFY(window->isVisible());
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(window.get(), Qt::Key_F10);
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("Cópia de segurança gravada em")));
}

void TestCopiaSeguranca::restoreFromTheWindowEndsTheProgram() {
    test::TestEnv env;
    runningProgram(env, 3);
    QTemporaryDir target;
    QCOMPARE(int(store::makeBackup(target.path(), false, &env.db()).status), int(store::BackupOutcome::Status::Done));
    // Emptying the table after the copy was made is what proves the restore: the 3 clients counted
    // at the end can only have come from the copy.
    QVERIFY(env.db().prepare(QStringLiteral("DELETE FROM ZAV_Clientes")).exec());

    // Through the menu, as the user reaches it.
    test::FakeHost host;
    // The host plays the main window's part. The restore window is opened, answered and closed
    // before this handler returns, so the outcome of runKey already reflects the finished restore.
    host.onOpen = [&](const OpenRequest& request) {
        QVERIFY(request.window == Opening{BackupMode::Restore});
        auto window = openWindow(env, BackupMode::Restore);
        QCOMPARE(window->windowTitle(), QStringLiteral("RESTAURAR CÓPIA DE SEGURANÇA"));
        retype(folderBox(window.get()), target.path());
        env.dialogs().answer(Answer::Yes);
        QTest::keyClick(window.get(), Qt::Key_F10);
        QVERIFY(!window->isVisible());
    };
    MenuRouter router(env.context(), env.dialogs(), host);
    QCOMPARE(router.runKey(QStringLiteral("J2")), MenuRouter::Outcome::CloseMain);
    const QStringList texts = env.dialogs().texts();
    // Exactly two boxes, the question and then the result; one more warning in between would fail
    // here.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.at(0).startsWith(QStringLiteral("Restaurar a cópia de segurança de ") + target.path()));
    QVERIFY(texts.at(1).contains(QStringLiteral("restaurada")));
    QVERIFY(texts.at(1).contains(QStringLiteral("Os arquivos substituídos estão em ")));
    QVERIFY(texts.at(1).endsWith(QStringLiteral("O programa será finalizado; abra-o de novo.")));
    // The restore leaves the register closed, so the same Database object is opened again before
    // the clients are counted.
    QVERIFY(!env.db().isOpen());
    QCOMPARE(int(store::Abrir_Banco(env.db()).status), int(store::OpenOutcome::Status::Opened));
    QCOMPARE(clients(env.db()), 3);
}

void TestCopiaSeguranca::damagedBackupIsRefusedAndTheProgramGoesOn() {
    test::TestEnv env;
    runningProgram(env, 3);
    QTemporaryDir target;
    QCOMPARE(int(store::makeBackup(target.path(), false, &env.db()).status), int(store::BackupOutcome::Status::Done));
    {
        QFile file(target.path() + QStringLiteral("/ZAV.mdb"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites 200 bytes starting 3000 before the end. In a file of 40960 bytes that is
        // 37960 to 38159, so the size stays the same and only a look at the contents can find the
        // damage.
        QVERIFY(file.seek(file.size() - 3000));
        file.write(QByteArray(200, '\x11'));
    }
    auto window = openWindow(env, BackupMode::Restore);
    retype(folderBox(window.get()), target.path());
    // Yes is queued so that the damage, and not a refused question, is what stops the restore.
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(window.get(), Qt::Key_F10);
    QVERIFY2(env.dialogs().lastText().contains(QStringLiteral("está avariada")), qPrintable(env.dialogs().lastText()));
    QVERIFY(env.dialogs().lastText().endsWith(QStringLiteral("Nada foi alterado.")));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QVERIFY(window->isVisible());
    // The flag must stay false along with the open register and the 3 clients: a refused copy
    // leaves the running program as it was.
    QVERIFY(!env.context().databaseReplaced);
    QVERIFY(env.db().isOpen());
    QCOMPARE(clients(env.db()), 3);
}

void TestCopiaSeguranca::restoreLooksAtTheFolderBeforeAsking_data() {
    QTest::addColumn<QString>("keep");  // what of a whole backup the folder keeps
    QTest::addColumn<QString>("refusal");
    QTest::newRow("an empty folder") << "" << "não tem uma cópia de segurança ( ZAV.mdb ).\rNada foi alterado.";
    // Here the loop in the test deletes whatever makeBackup wrote except ZAV.mdb, so the database
    // is found and the missing ZAV.ini is the reason given.
    QTest::newRow("a copy without its ZAV.ini") << "ZAV.mdb" << "não tem o ZAV.ini da cópia: sem ele a cópia não abre.\rNada foi alterado.";
}

// A folder with no backup in it is said so at once, with no question first; the window stays
// for another folder.
void TestCopiaSeguranca::restoreLooksAtTheFolderBeforeAsking() {
    QFETCH(QString, keep);
    QFETCH(QString, refusal);
    test::TestEnv env;
    runningProgram(env, 2);
    QTemporaryDir target;
    QCOMPARE(int(store::makeBackup(target.path(), false, &env.db()).status), int(store::BackupOutcome::Status::Done));
    // The names are listed once, before the first removal, so deleting files does not disturb the
    // loop.
    for (const QString& name : QDir(target.path()).entryList(QDir::Files))
        if (name != keep) QVERIFY(QFile::remove(target.filePath(name)));
    auto window = openWindow(env, BackupMode::Restore);
    retype(folderBox(window.get()), target.path());
    QTest::keyClick(window.get(), Qt::Key_F10);
    // A single box, and it is the refusal: had a question come first, there would be two.
    QCOMPARE(env.dialogs().shown().size(), 1);
    QVERIFY2(env.dialogs().lastText().endsWith(refusal), qPrintable(env.dialogs().lastText()));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QVERIFY(window->isVisible());
    QVERIFY(env.db().isOpen());
    QCOMPARE(clients(env.db()), 2);
}

// The question before a restore names the places of another folder the backup would bring; No
// leaves everything as it was.
void TestCopiaSeguranca::restoreShowsTheParametersOfAnotherFolderFirst() {
    // Declared outside the block so that the copy survives the installation it was made from. Only
    // the path of that installation is kept, in other, for comparing with the question.
    QTemporaryDir target;
    QString other;
    {
        test::TestEnv origin;
        origin.withDatabase();
        other = origin.folder();
        QCOMPARE(int(store::makeBackup(target.path(), false, &origin.db()).status), int(store::BackupOutcome::Status::Done));
    }
    test::TestEnv env;
    runningProgram(env, 2);
    auto window = openWindow(env, BackupMode::Restore);
    retype(folderBox(window.get()), target.path());
    env.dialogs().answer(Answer::No);
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().shown().size(), 1);
    const QString question = env.dialogs().lastText();
    QVERIFY2(question.contains(QStringLiteral("Atenção: os parâmetros da cópia apontam para fora da pasta do programa")),
             qPrintable(question));
    // Each place stands on a line of its own, and the carriage returns on both sides make sure the
    // whole line is matched and not just its beginning.
    QVERIFY(question.contains(QStringLiteral("\rRetorno: ") + other + QStringLiteral("/Retornos\r")));
    QVERIFY(window->isVisible());
    QVERIFY(env.db().isOpen());
    QCOMPARE(clients(env.db()), 2);
}

// Answers Yes to the offer to restore, every other box with its default button.
class RestoreYes : public ScriptedDialogs {
public:
    // The Yes is queued at the moment the offer appears, so this box takes it. Queued before the
    // start, it would go to whichever box came first.
    Answer show(const Message& message) override {
        if (message.text.startsWith(QStringLiteral("Deseja restaurar agora"))) answer(Answer::Yes);
        return ScriptedDialogs::show(message);
    }
};

// The program cannot reach its menu with a damaged database: the start offers the restore.
void TestCopiaSeguranca::damagedDatabaseAtTheStartOffersTheRestore() {
    test::TestEnv env;
    runningProgram(env, 3);
    QTemporaryDir target;
    QCOMPARE(int(store::makeBackup(target.path(), false, &env.db()).status), int(store::BackupOutcome::Status::Done));
    // The register is closed before its file is damaged, so the bytes are written to a file that
    // the program no longer holds open.
    store::closeRegister(env.db());
    {
        QFile file(env.path(QStringLiteral("ZAV.mdb")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() - 3000));
        file.write(QByteArray(200, '\x11'));
    }
    // As after a crash: the opening's quick check is due and finds the damage.
    QVERIFY(QFile::remove(env.path(QStringLiteral("ZAV.lck"))));
    RestoreYes dialogs;
    // The restore window opened by the hook has to speak to the same dialogs as the start, so that
    // all the texts end up in one list in order. The former instance is put back after load,
    // because dialogs is a local object.
    Dialogs::setInstance(&dialogs);
    Startup startup(dialogs, QStringLiteral("31/12/2026"), env.path(QStringLiteral("lock")));
    Startup::Hooks hooks;
    bool offered = false;
    hooks.restoreBackup = [&] {
        offered = true;
        auto window = openWindow(env, BackupMode::Restore);
        retype(folderBox(window.get()), target.path());
        dialogs.answer(Answer::Yes);
        QTest::keyClick(window.get(), Qt::Key_F10);
    };
    // The load fails even though the restore succeeds: this start does not go on to the menu, and
    // the database is opened anew below.
    QVERIFY(!startup.load(hooks));
    Dialogs::setInstance(&env.dialogs());
    QVERIFY2(offered, qPrintable(dialogs.texts().join(u'|')));
    const QStringList texts = dialogs.texts();
    qsizetype damaged = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts.at(i).startsWith(QStringLiteral("Subtitua o Banco de Dados atual"))) damaged = i;
    // Greater than 0 and not just found: the damage message must have at least one box before it,
    // so both -1 and 0 fail.
    QVERIFY2(damaged > 0, qPrintable(texts.join(u'|')));
    // The way to restore, beside the damage: the menu's place and the command.
    QVERIFY(texts.at(damaged).contains(QStringLiteral("<Banco de Dados> <Restaurar Cópia>")));
    QVERIFY(texts.at(damaged).contains(QStringLiteral("zav --data PASTA restaurar --origem PASTA_DA_COPIA")));
    // The offer must be the very next box after the damage message.
    QVERIFY(texts.at(damaged + 1).startsWith(QStringLiteral("Deseja restaurar agora")));
    QVERIFY(texts.last().contains(QStringLiteral("restaurada")));
    QCOMPARE(int(store::Abrir_Banco(env.db()).status), int(store::OpenOutcome::Status::Opened));
    QCOMPARE(clients(env.db()), 3);
}

QTEST_MAIN(TestCopiaSeguranca)
#include "tst_copiaseguranca.moc"
