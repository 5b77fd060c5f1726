/*
 * Checks the window that lists the bank files of a mode's folder, and what becomes of the file the
 * user picks there. Each test builds a fresh TestEnv and fixture, and the tests work at two
 * levels. Some call performChooserAction directly with a StandIn, which notes the windows asked
 * for without opening them. Others build the window with openChooser and send it clicks and keys;
 * critiques then go through fakeCritique and land in g_critiques. That list is a global shared by
 * the tests, so a test that reads it has to clear it first.
 */
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <memory>

#include "ChooserWindow.h"
#include "ReturnFixture.h"
#include "bankfiles/FileChooser.h"
#include "bankfiles/ui/EditarRemessaRetorno.h"
#include "bankfiles/ui/ReportWindows.h"
#include "store/FileTransfer.h"

using namespace zav;
using namespace zav::test;

namespace {

// The listing test also checks that chooserFolder arrives at this same path for remittances, so
// files written here are the ones the window lists.
QString companyFolder(const TestEnv& env) { return env.path(QStringLiteral("Remessas/CV004321")); }

// The time is set after the bytes are written, because writing would move it to the present again.
// The file is reopened with ReadWrite since setFileTime needs an open file and WriteOnly alone
// would truncate it.
void touch(const QString& path, const QDateTime& when, const QByteArray& bytes = "x") {
    writeFile(path, bytes);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(when, QFileDevice::FileModificationTime);
}

// Stands in for the windows the chooser opens: notes each request ("critique RET1.Dbt 77 0":
// the window, then the request's fields) and gives the critique's answer.
struct StandIn : bankfiles::ChooserWindows {
    // Stays empty while windowsExist is false, so an empty list means that no window was opened.
    QStringList calls;
    bool windowsExist = true;
    // Passed back in the critique's result. With false, a return file has to stay in its folder
    // even though its critique was shown.
    bool hadRows = true;

    // The mode is noted as its integer value, and the test formats its expected text in the same
    // way.
    bool viewRecords(const bankfiles::RecordViewRequest& r) override {
        return note(QStringLiteral("records %1 %2").arg(r.fileName).arg(int(r.mode)));
    }
    bool showBordero(const bankfiles::BorderoRequest& r) override {
        return note(QStringLiteral("bordero %1 %2").arg(r.lot).arg(r.fileName));
    }
    // The two negative answers differ: nullopt says there was no window at all, while a result
    // with hadRows false says the window was there but had nothing to list.
    std::optional<bankfiles::CritiqueResult> showCritique(
        const bankfiles::CritiqueRequest& r) override {
        const QString call =
            QStringLiteral("critique %1 %2 %3").arg(r.fileName).arg(r.returnNumber).arg(r.sta);
        if (!note(call))
            return std::nullopt;
        return bankfiles::CritiqueResult{hadRows};
    }
    // Serves as both the record and the answer: the returned flag is what the viewer and bordero
    // calls hand straight back to the caller.
    bool note(const QString& call) {
        if (windowsExist)
            calls << call;
        return windowsExist;
    }
};

// Reads the bare file name from the item's UserRole data, because the visible text also carries
// padding and the modification time.
QStringList names(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

// The click goes to the viewport, which is the widget that receives an item view's mouse events
// and whose coordinates visualItemRect uses. The row must exist.
void clickEntry(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A critique window that closes as soon as it is shown, telling what it was given; registered in
// place of the real one when the tests start.
QStringList g_critiques;
// Gives back a default CritiqueResult; critiqueWindowMovesAndRelists expects the chooser to move
// the file with that answer.
bankfiles::CritiqueResult fakeCritique(const bankfiles::CritiqueRequest& request,
                                       ui::ZavDialog& opener) {
    ui::ZavDialog window(&opener);
    // Queued before execChild so that the close is already waiting when the window's event loop
    // starts; set afterwards, it would come too late to end the window. The window is also the
    // timer's context object, so the call is dropped if the window goes first.
    QTimer::singleShot(0, &window, [&window, request] {
        g_critiques << QString::number(request.sta) + QLatin1Char(' ') + request.fileName;
        window.reject();
    });
    opener.execChild(&window);
    return {};
}

}  // namespace

class TestFileChooser : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test. The registration is not tied to a TestEnv, so
    // it serves the window tests that follow.
    void initTestCase() { ui::setCritiqueWindow(fakeCritique); }
    void listsNewestDayFirstAndChoosesTheListedFile();
    void noFileMessages_data();
    void noFileMessages();
    void refusedFolder_data();
    void refusedFolder();
    void critiqueAndMove_data();
    void critiqueAndMove();
    void borderoChecksTheLot_data();
    void borderoChecksTheLot();
    void viewerGetsTheChosenFile_data();
    void viewerGetsTheChosenFile();
    void critiqueWindowMovesAndRelists();
    void keysChooseTheFile_data();
    void keysChooseTheFile();
};

// Compares three views of one folder: the entries from chooserEntries, the rows of the window's
// list, and the name that chosen() gives after a click on each row.
void TestFileChooser::listsNewestDayFirstAndChoosesTheListedFile() {
    TestEnv env;
    returnFixture(env, false);
    // One clock reading serves for all the files, so the day offsets and the time text expected
    // below come from the same moment.
    const QDateTime today = QDateTime::currentDateTime();
    const QString folder = companyFolder(env);
    touch(folder + QStringLiteral("/DAAB0001.txt"), today.addDays(-1));
    touch(folder + QStringLiteral("/DAAB0002.Txt"), today);
    // This file and X.Dbt get the same time, so only their names can order them: X comes before A
    // in descending order.
    touch(folder + QStringLiteral("/ABCDEFG.Dbt"), today.addDays(-2));
    touch(folder + QStringLiteral("/X.Dbt"), today.addDays(-2));  // neither .txt nor 11 long

    const QList<bankfiles::ChooserEntry> entries =
        bankfiles::chooserEntries(folder, bankfiles::chooserPatterns(bankfiles::ChooserMode::Remittance));
    QCOMPARE(bankfiles::chooserFolder(env.context(), bankfiles::ChooserMode::Remittance), folder);
    QStringList listed;
    for (const auto& e : entries) listed << e.fileName;
    // The most recent day first; within one day, descending names.
    QCOMPARE(listed, (QStringList{"DAAB0002.Txt", "DAAB0001.txt", "X.Dbt", "ABCDEFG.Dbt"}));
    // Name, blanks up to one past the longest name, the modification time.
    QCOMPARE(entries.first().text,
             QStringLiteral("DAAB0002.Txt ") + today.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // The longest name, DAAB0002.Txt, has 12 characters, so the time starts after 13. X.Dbt has 5
    // and is followed by 8 blanks.
    QCOMPARE(entries.at(2).text.left(13), QStringLiteral("X.Dbt        "));

    auto window = openChooser(env, bankfiles::ChooserMode::Remittance);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(names(list), listed);
    QCOMPARE(list->item(0)->text(), entries.first().text);
    QCOMPARE(window->button(1)->text(), QStringLiteral("&Editar\r\n< F10 >"));
    // Every row is clicked, which shows that a row's position in the list and the file it chooses
    // stay in step.
    for (int row = 0; row < list->count(); ++row) {
        clickEntry(list, row);
        QCOMPARE(window->chosen(), listed.at(row));
    }
    QVERIFY(env.dialogs().shown().isEmpty());
}

// Remittance and Return edit, Bordero and Critique print, and Reprint has wording of its own. The
// verb of the caption and that of the message must go together in each mode.
void TestFileChooser::noFileMessages_data() {
    QTest::addColumn<bankfiles::ChooserMode>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << bankfiles::ChooserMode::Remittance << "&Editar\r\n< F10 >" << "Selecione um arquivo para editar...";
    QTest::newRow("2") << bankfiles::ChooserMode::Return << "&Editar\r\n< F10 >" << "Selecione um arquivo para editar...";
    QTest::newRow("3") << bankfiles::ChooserMode::Bordero << "&Imprimir\r\n< F10 >" << "Selecione um arquivo para imprimir...";
    QTest::newRow("4") << bankfiles::ChooserMode::Critique << "&Imprimir\r\n< F10 >" << "Selecione um arquivo para imprimir...";
    QTest::newRow("5") << bankfiles::ChooserMode::Reprint << "&Reimprimir\r\n< F10 >"
                       << "Selecione um arquivo para reimprimir...";
}

void TestFileChooser::noFileMessages() {
    QFETCH(bankfiles::ChooserMode, mode);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    TestEnv env;
    // The mode's folder has to exist before the window opens; otherwise the question about a
    // missing folder would come first and add to the messages counted below.
    returnFixture(env, false);
    // Empty folders: a listed file is chosen from the start.
    QVERIFY(QDir().mkpath(companyFolder(env)));
    auto window = openChooser(env, mode);
    QCOMPARE(window->button(1)->text(), caption);
    QCOMPARE(window->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 0);
    // The key is sent to the window and not to the button, so this goes through the F10 shortcut
    // that the caption promises.
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(env.dialogs().shown().last().message.title, QStringLiteral("Mensagem"));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
}

// %F stands for the full path of the folder, which is only known once the test has its TestEnv.
// The reprint text has no %F, so the replacement leaves it as it is.
void TestFileChooser::refusedFolder_data() {
    QTest::addColumn<bankfiles::ChooserMode>("mode");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("1") << bankfiles::ChooserMode::Remittance << "Remessas/CV004321"
                       << "Processo de leitura de remessa não poderá ser feito sem o diretório %F. "
                          "Retorne com o diretório. Processo de geração da remessa cancelado."
                       << false;
    QTest::newRow("4") << bankfiles::ChooserMode::Critique << "Ret_Proc"
                       << "Processo de leitura do retorno processado não poderá ser feito sem o "
                          "diretório %F. Retorne com o diretório. Processo de leitura do retorno "
                          "processado foi cancelado."
                       << false;
    // Reprint is the one mode here whose window stays open after the refusal.
    QTest::newRow("5") << bankfiles::ChooserMode::Reprint << "Reimpressao"
                       << "Processo reimpressão não poderá ser feito sem o diretório de "
                          "Reimpressão. Retorne com o diretório. Processo de Reimpressão cancelado."
                       << true;
}

void TestFileChooser::refusedFolder() {
    QFETCH(bankfiles::ChooserMode, mode);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    QFETCH(bool, staysOpen);
    TestEnv env;
    returnFixture(env, false);
    // The fixture may have made the folder, so it is removed to make sure the window finds it
    // missing.
    QDir(env.path(folder)).removeRecursively();
    // Answers the question whether to create the folder. Two dialogs follow from it: the question
    // itself, then the refusal that lastText reads.
    env.dialogs().answer(Answer::No);
    auto window = openChooser(env, mode);
    QCOMPARE(env.dialogs().shown().size(), 2);
    QCOMPARE(env.dialogs().shown().first().message.title, QStringLiteral("Diretório não encontrado"));
    QCOMPARE(env.dialogs().lastText(),
             QString(refusal).replace(QStringLiteral("%F"), env.path(folder)));
    QCOMPARE(window->isVisible(), staysOpen);
    // After No the folder must still be missing; the second half of the test relies on that to
    // show that the next opening creates it.
    QVERIFY(!QFileInfo::exists(env.path(folder)));

    // Yes creates the folder.
    env.dialogs().clear();
    auto again = openChooser(env, mode);
    QVERIFY(QFileInfo(env.path(folder)).isDir());
    QVERIFY(again->isVisible());
}

// Each row gives a file and the state of the critique window, then the call, the move and the
// message expected. The return number in the call comes from the header: 77 for RET1.Dbt and 0 for
// the .Rap and .Rel files. The last number is 0 for a critique and 1 for a reprint.
void TestFileChooser::critiqueAndMove_data() {
    QTest::addColumn<bankfiles::ChooserMode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<bool>("hadRows");
    QTest::addColumn<QString>("call");     // what the critique was given
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("message");

    const QByteArray ret = returnHeader("4321", 77);
    QTest::newRow("dbt moved after its critique")
        << bankfiles::ChooserMode::Critique << "RET1.Dbt" << ret << true << true << "critique RET1.Dbt 77 0" << true << "";
    QTest::newRow("dbt without rows stays")
        << bankfiles::ChooserMode::Critique << "RET1.Dbt" << ret << true << false << "critique RET1.Dbt 77 0" << false << "";
    QTest::newRow("rap moved") << bankfiles::ChooserMode::Critique << "SUM.Rap" << QByteArray("J RESUMO") << true << true
                               << "critique SUM.Rap 0 0" << true << "";
    QTest::newRow("no critique window: nothing shown, nothing moved")
        << bankfiles::ChooserMode::Critique << "RET1.Dbt" << ret << false << true << "" << false << "";
    // The number field starts at position 74, counted from 1. The letter among its digits makes
    // the file refused before any critique is opened, hence the empty call.
    QTest::newRow("header number not a number")
        << bankfiles::ChooserMode::Critique << "BAD.Dbt" << record('A', {{74, "12A456"}}) << true << true << "" << false
        << "Arquivo com numeração de remessa ou de retorno invalida";
    // %R is replaced in the test by the reprint folder that cannot be made. The critique was shown
    // all the same: the move comes after it, so its failure does not undo the opening.
    QTest::newRow("reprint folder cannot be made: the file stays, the failure is shown")
        << bankfiles::ChooserMode::Critique << "SUM.Rel" << QByteArray("J") << true << true << "critique SUM.Rel 0 0" << false
        << "5 - Caminho não encontrado: %R";
    // Here %F is only a mark that switches the full disk on; the test then puts the start of the
    // system's error message in its place.
    QTest::newRow("the disk fills during the move: the file stays, the failure is shown")
        << bankfiles::ChooserMode::Critique << "SUM.Rel" << QByteArray("J") << true << true << "critique SUM.Rel 0 0" << false
        << "%F";
    QTest::newRow("reprint moves nothing")
        << bankfiles::ChooserMode::Reprint << "RET1.Dbt" << ret << true << true << "critique RET1.Dbt 77 1" << false << "";
    QTest::newRow("rel reprinted, moves nothing")
        << bankfiles::ChooserMode::Reprint << "SUM.Rel" << QByteArray("J") << true << true << "critique SUM.Rel 0 1" << false
        << "";
}

// Runs the action without a chooser window and then looks at four things: the calls noted, the
// result, the messages, and where the file and its bytes ended up.
void TestFileChooser::critiqueAndMove() {
    QFETCH(bankfiles::ChooserMode, mode);
    QFETCH(QString, file);
    QFETCH(QByteArray, header);
    QFETCH(bool, windowExists);
    QFETCH(bool, hadRows);
    QFETCH(QString, call);
    QFETCH(bool, moved);
    QFETCH(QString, message);
    TestEnv env;
    returnFixture(env, false);
    if (message.contains(QLatin1String("%R"))) {
        // A file where the reprint folder should be.
        Parameters params = env.context().params;
        // A folder cannot be created beneath a regular file, so any attempt to make this path
        // fails, whatever rights the user has.
        params.reimpressao = env.path(QStringLiteral("ocupado/Reimpressao"));
        env.setParameters(params);
        writeFile(env.path(QStringLiteral("ocupado")), "a file");
        message.replace(QStringLiteral("%R"), params.reimpressao);
    }
    // The reprint folder on another file system, whose disk fills up at once.
    struct DiskFull {
        // Both switches are needed: a rename within one file system writes no data, so failing
        // writes only matter once the move has to copy.
        explicit DiskFull(bool on) : on(on) {
            store::filetesting::moveAcrossFileSystems(on);
            if (on) store::filetesting::failWritesAfter(10);
        }
        // These switches are global, and a failed QCOMPARE returns from the test at once.
        // Resetting them in the destructor keeps them from spoiling the tests that follow.
        ~DiskFull() {
            store::filetesting::moveAcrossFileSystems(false);
            store::filetesting::failWritesAfter(-1);
        }
        bool on;
    } diskFull(message == QLatin1String("%F"));
    // On Linux ENOSPC is 28, which gives "28 - ". The text after it comes from the system, so only
    // this beginning is compared further down.
    if (diskFull.on)
        message = QString::number(ENOSPC) + QStringLiteral(" - ");
    // Read after the parameters may have been changed above, so that the occupied path is the one
    // used.
    const QString reprint = env.context().params.reimpressao;
    const QString from = mode == bankfiles::ChooserMode::Critique ? env.path(QStringLiteral("Ret_Proc")) : reprint;
    const QByteArray bytes = joinLines({header, trailer(2)});
    // In Reprint mode the file is put in the reprint folder itself, since from and reprint are
    // then the same path.
    writeFile(from + QLatin1Char('/') + file, bytes);

    StandIn windows;
    windows.windowsExist = windowExists;
    windows.hadRows = hadRows;
    const bankfiles::ChooserResult result =
        bankfiles::performChooserAction(env.context(), mode, file, env.dialogs(), windows);
    QCOMPARE(windows.calls.join(QLatin1Char(';')), call);
    // A critique that was shown counts as opened even when the move after it fails or is not made.
    QCOMPARE(result.opened, !call.isEmpty());
    QCOMPARE(result.moved, moved);
    if (diskFull.on) {
        QCOMPARE(env.dialogs().texts().size(), 1);
        QVERIFY2(env.dialogs().texts().first().startsWith(message), qPrintable(env.dialogs().texts().first()));
    } else {
        QCOMPARE(env.dialogs().texts().join(QLatin1Char(';')), message);
    }
    const QString reprinted = reprint + QLatin1Char('/') + file;
    // Only for Critique are the two paths different. For Reprint they name one file, which cannot
    // be both present and absent as these two checks would ask.
    if (mode == bankfiles::ChooserMode::Critique) {
        QCOMPARE(QFile::exists(from + QLatin1Char('/') + file), !moved);
        QCOMPARE(QFile::exists(reprinted), moved);
    }
    // The content must be whole wherever the file ends up. After the full disk this means that the
    // source was left untouched.
    QCOMPARE(fileBytes(moved ? reprinted : from + QLatin1Char('/') + file), bytes);
}

void TestFileChooser::borderoChecksTheLot_data() {
    QTest::addColumn<QString>("update");  // applied to lot 37 first
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opened");
    QTest::newRow("sound lot") << "" << "" << true;
    // This update empties the value as well as the date, yet only the missing date is reported:
    // the date check comes first and one message is enough to stop.
    QTest::newRow("a row without due date")
        << "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = NULL, RM_Vlr_Debito = NULL WHERE RM_Id = 2"
        << "Lote nº: 37\rHá um ou mais registros sem data de vencimento.\r"
           "Por favor, corrija o problema e tente novamente."
        << false;
    QTest::newRow("a row without value")
        << "UPDATE ZAV_Remessas SET RM_Vlr_Debito = NULL WHERE RM_Id = 2"
        << "Lote nº: 37\rHá um ou mais registros sem valor.\r"
           "Por favor, corrija o problema e tente novamente."
        << false;
}

// The bordero is opened only if the rows of the lot in the database are complete; the file by
// itself does not decide it.
void TestFileChooser::borderoChecksTheLot() {
    QFETCH(QString, update);
    QFETCH(QString, message);
    QFETCH(bool, opened);
    TestEnv env;
    store::Database& db = returnFixture(env, false);
    if (!update.isEmpty())
        QVERIFY(db.exec(update));
    // The header and the file name both carry lot 37, the number that the message and the noted
    // call must show.
    QByteArray header = returnHeader("4321", 37, '1');
    writeFile(companyFolder(env) + QStringLiteral("/DAAB0037.txt"), joinLines({header, trailer(2)}));
    StandIn windows;
    const auto result = bankfiles::performChooserAction(
        env.context(), bankfiles::ChooserMode::Bordero, QStringLiteral("DAAB0037.txt"), env.dialogs(), windows);
    QCOMPARE(result.opened, opened);
    QCOMPARE(env.dialogs().texts().join(QLatin1Char(';')), message);
    // A refused lot must not reach the window at all, so the list of calls has to be empty and not
    // merely the result false.
    QCOMPARE(windows.calls, opened ? QStringList{"bordero 37 DAAB0037.txt"} : QStringList{});
}

void TestFileChooser::viewerGetsTheChosenFile_data() {
    QTest::addColumn<bankfiles::ChooserMode>("mode");
    QTest::newRow("a remittance") << bankfiles::ChooserMode::Remittance;
    QTest::newRow("a processed return") << bankfiles::ChooserMode::Return;
}

// The test writes no R.txt of its own: what counts is that the name and the mode reach the viewer
// unchanged, with no message and no move.
void TestFileChooser::viewerGetsTheChosenFile() {
    QFETCH(bankfiles::ChooserMode, mode);
    TestEnv env;
    returnFixture(env, false);
    StandIn windows;
    const auto result = bankfiles::performChooserAction(
        env.context(), mode, QStringLiteral("R.txt"), env.dialogs(), windows);
    QVERIFY(result.opened);
    QVERIFY(!result.moved);
    QCOMPARE(windows.calls, QStringList{QStringLiteral("records R.txt %1").arg(int(mode))});
    QVERIFY(env.dialogs().shown().isEmpty());
}

void TestFileChooser::critiqueWindowMovesAndRelists() {
    TestEnv env;
    returnFixture(env, false);
    g_critiques.clear();
    touch(env.path(QStringLiteral("Ret_Proc/B.Rel")), QDateTime::currentDateTime());
    // Written after B.Rel and so slightly newer, but listed below it: only the day counts for the
    // order, and within one day names descend.
    touch(env.path(QStringLiteral("Ret_Proc/A.Rap")), QDateTime::currentDateTime());
    auto window = openChooser(env, bankfiles::ChooserMode::Critique);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(names(list), (QStringList{"B.Rel", "A.Rap"}));
    clickEntry(list, 1);
    // Runs the whole path: the button starts the action, fakeCritique notes the request and
    // closes, the file is moved, and the list is read again.
    QTest::mouseClick(window->button(1), Qt::LeftButton);
    QCOMPARE(g_critiques, QStringList{"0 A.Rap"});
    QVERIFY(QFile::exists(env.context().params.reimpressao + QStringLiteral("/A.Rap")));
    QCOMPARE(names(list), QStringList{"B.Rel"});
    // The chosen file has left the list, so the choice must pass to an entry that is still there
    // and not keep the old name.
    QCOMPARE(window->chosen(), QStringLiteral("B.Rel"));
}

// With two entries, the first Down reaches A.Rap and the other two of the last row leave it there:
// the choice does not wrap round to B.Rel.
void TestFileChooser::keysChooseTheFile_data() {
    QTest::addColumn<int>("downs");  // Down presses after opening
    QTest::addColumn<QString>("critique");
    QTest::newRow("the first file, as it opens") << 0 << "0 B.Rel";
    QTest::newRow("the next one, by the arrow") << 1 << "0 A.Rap";
    QTest::newRow("past the last one") << 3 << "0 A.Rap";
}

// The first entry is chosen on opening, the list has the keys and the arrows choose as they move:
// F10 acts on the entry the arrows stand on, with no click.
void TestFileChooser::keysChooseTheFile() {
    QFETCH(int, downs);
    QFETCH(QString, critique);
    TestEnv env;
    returnFixture(env);
    g_critiques.clear();
    touch(env.path(QStringLiteral("Ret_Proc/B.Rel")), QDateTime::currentDateTime());
    touch(env.path(QStringLiteral("Ret_Proc/A.Rap")), QDateTime::currentDateTime());
    auto window = openChooser(env, bankfiles::ChooserMode::Critique);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("List1"));
    // The key presses below go straight to the list, so its focus has to be checked separately: a
    // user's arrows reach it only if it has the focus.
    QCOMPARE(window->focusWidget(), list);
    QCOMPARE(window->chosen(), QStringLiteral("B.Rel"));
    for (int i = 0; i < downs; ++i) QTest::keyClick(list, Qt::Key_Down);
    // Moving with the arrows must replace the selection, not extend it, or F10 would have more
    // than one file to act on.
    QCOMPARE(list->selectedItems().size(), 1);
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(g_critiques, QStringList{critique});
    QVERIFY(env.dialogs().shown().isEmpty());
}

// The tests open real widgets, which need the QApplication that this macro creates.
QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
