/*
 * Runs the start of the program against the folder of a TestEnv and checks what the user would
 * see. A load test puts files in that folder, queues the answers to the coming questions, builds a
 * Startup from the dialogs, a sample short date and a lock path, then compares the message texts
 * and the folder with what is expected. Answers are used in the order queued, so they must follow
 * the order of the questions. The activation tests skip load, set the context and the shared
 * state() directly and let a FakeHost record which windows are opened. The lock lives as long as
 * its Startup, so the scope of each instance is part of the test.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "FakeHost.h"
#include "app/Startup.h"
#include "services/State.h"
#include "store/Backup.h"
#include "services/RunContext.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav;

namespace {

// Day first, two digits each and a four-digit year, a form the date check accepts, so tests that
// use it get past that check.
const QString kGoodDate = QStringLiteral("25/12/2013");
// The first message of each load here, which is why the expected lists begin with it and the first
// queued answer belongs to it.
const QString kCompactQuestion =
    QStringLiteral("Aplicativo ZAV\r\nVocê quer compactar o banco de dados?");

// The startup messages as the user reads them, written out in full so that a typo in the
// program fails here.
const QString kFirstRunMessage = QStringLiteral(
    "Esta é a primeira vez que este programa é executado.\r\r"
    "Se o motivo desta instalação, foi problemas técnicos\r"
    "ocorridos com a instalação anterior, você deverá restaurar\r"
    "sua Cópia de Segurança do Banco de Dados ( ZAV.Mdb ).\r\r"
    "Copie a segurança para a pasta na qual este programa foi instalado.\r\r"
    "Nota: Caso sua segurança tenha sido gravada em CD,\r"
    "         você deverá retirar do Banco de Dados a propriedade\r"
    "         de 'Somente Leitura', só então será possível sua utilização...\r\r"
    "Deseja fechar o programa para restaurar a segurança?");
const QString kDateFormatMessage = QStringLiteral(
    "A data do sistema de sua máquina não está no formato adequado para este programa.\r"
    "O formato deverá ser ajustado para DD/MM/AAAA.\r\r"
    "Para ajustá-la use a opção CONFIGURAÇÕES REGIONAIS no PAINEL DE CONTROLE.\r"
    "e siga as instruções abaixo:\r\r"
    "1) Clique na guia de DATA. \r"
    "2) No campo ESTILO DA DATA ABREVIADA, selecione o formato dd/MM/aaaa.\r"
    "3) Clique no botão OK para aplicar e finalizar a alteração.\r"
    "4) Feche as janelas e execute novamente o programa.");
// Compared character by character like the other texts: the space before the line break and the
// two spaces before "será" are part of the message.
const QString kSecondInstanceMessage = QStringLiteral(
    "Atenção! Já existe uma chamada para este programa ativa nesta máquina. \r"
    "Esta 2ª chamada  será abortada.");

// A program folder holding the delivered database, not yet opened.
void deliverDatabase(const test::TestEnv& env) {
    // The file gets the same password that the start later opens it with. A failed QVERIFY in a
    // helper marks the running test as failed but returns only from the helper.
    store::DbError error;
    QVERIFY(store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")),
                                           store::databasePassword(), &error));
}

// An empty Init.log is enough to make the start count as a later one. Tests that queue answers for
// other questions, or count the messages, call this so that the first-run question does not come
// in between and take an answer.
void markRunBefore(const test::TestEnv& env) {
    QFile marker(env.path(QStringLiteral("Init.log")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

// Records the hooks in the order they are called. The lambdas hold a pointer to this object, so it
// must outlive every use of the hooks and must not be moved once they are handed out.
struct Steps {
    QStringList done;
    Startup::Hooks hooks() {
        // Only the first three hooks are filled here; a test that needs makeBackup sets it on the
        // returned value. Tests that pass {} to load rely on empty hooks being accepted.
        return {[this] { done << QStringLiteral("tree"); },
                [this](const QString& text) { done << QStringLiteral("version ") + text; },
                [this] { done << QStringLiteral("banners"); }};
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself but supplies the rows for the slot of the same name, which then runs once for each row.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void dateFormat_data();
    void dateFormat();
    void versionText();
    void loadsInOrder();
    void firstRunMessageOnlyOnce();
    void firstRunYesEndsProgram();
    void refusedDateFormatEnds();
    void missingDatabaseEnds();
    void damagedDatabaseEnds();
    void databaseInUseEnds_data();
    void databaseInUseEnds();
    void secondInstanceRefused();
    void lockFreedWithFirstInstance();
    void compactionWithoutBackupGoesOnUncompacted();
    void compactionAccepted();
    void activationForcesCompanyListUntilChosen();
    void activationForcesParametersWindow();
    void activationRemovesLeftoverProbeFolder();
    void activationEndsOnProbeFailure();
};

void TestStartup::dateFormat_data() {
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<bool>("refused");
    // Day first and month first both pass: the check does not tell 25/12 from 12/25.
    QTest::newRow("dd/MM/yyyy") << "25/12/2013" << false;
    QTest::newRow("MM/dd/yyyy") << "12/25/2013" << false;
    QTest::newRow("dd.MM.yyyy") << "25.12.2013" << false;
    QTest::newRow("dd-MM-yyyy") << "25-12-2013" << false;
    // Eight characters, where the accepted samples have ten: a day or month without its zero is
    // enough to be refused, just like the two-digit year in the next row.
    QTest::newRow("no leading zeros") << "5/1/2013" << true;
    QTest::newRow("two-digit year") << "25/12/13" << true;
    // Ten characters as well, but with the year in front. The three year-first rows show that this
    // order is refused with each of the separators.
    QTest::newRow("yyyy-MM-dd") << "2013-12-25" << true;
    QTest::newRow("yyyy/MM/dd") << "2013/12/25" << true;
    QTest::newRow("yyyy.MM.dd") << "2013.12.25" << true;
    QTest::newRow("year first, then the other separator") << "25-12/2013" << false;
    // Also ten characters long, and accepted although the month is a word, so the check is about
    // the shape of the text and not about a valid numeric date.
    QTest::newRow("word month") << "5 Dec 2013" << false;
}

void TestStartup::dateFormat() {
    QFETCH(QString, shortDate);
    QFETCH(bool, refused);
    // The function returns true for a format that is accepted, while the column says whether it is
    // refused, hence the negation.
    QCOMPARE(Verifica_Formato_Data(shortDate), !refused);
}

void TestStartup::versionText() {
    QCOMPARE(Startup::versionText(), QStringLiteral("ZAV ( Versão 2.8.3 - 14/11/2013 )"));
}

void TestStartup::loadsInOrder() {
    const QString startedIn = QDir::currentPath();
    test::TestEnv env;
    deliverDatabase(env);
    env.dialogs().answer(Answer::No);  // compaction
    // The message asks whether to close the program and restore a backup, so No is the answer that
    // continues.
    env.dialogs().answer(Answer::No);  // first run: go on
    Steps steps;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(startup.load(steps.hooks()));

    // The exact list also proves that no hook runs twice. The version hook receives the finished
    // text, which is why it appears behind the word "version".
    QCOMPARE(steps.done, (QStringList{QStringLiteral("tree"),
                                      QStringLiteral("version ZAV ( Versão 2.8.3 - 14/11/2013 )"),
                                      QStringLiteral("banners")}));
    QCOMPARE(env.dialogs().texts(), (QStringList{kCompactQuestion, kFirstRunMessage}));
    const Message& compact = env.dialogs().shown().at(0).message;
    QCOMPARE(compact.title, QStringLiteral("Compactação do Banco de Dados"));
    QCOMPARE(compact.buttons, Buttons::YesNo);
    // The second of the two buttons is preselected, so confirming without reading does not start a
    // compaction.
    QCOMPARE(compact.defaultButton, 2);
    const Message& firstRun = env.dialogs().shown().at(1).message;
    QCOMPARE(firstRun.icon, Icon::Information);
    QCOMPARE(firstRun.buttons, Buttons::YesNo);
    QCOMPARE(firstRun.title, kMessageTitle);

    QVERIFY(startup.context().db.isOpen());
    // The process keeps the folder it was started in.
    QCOMPARE(QDir::currentPath(), startedIn);
    for (const char* folder : {"Remessas", "Retornos", "Ret_Proc"})
        QVERIFY2(QFileInfo(env.path(QString::fromLatin1(folder))).isDir(), folder);
    // The marker now exists, so the next start in this folder leaves out the first-run question.
    QVERIFY(QFile::exists(env.path(QStringLiteral("Init.log"))));
}

void TestStartup::firstRunMessageOnlyOnce() {
    test::TestEnv env;
    deliverDatabase(env);
    {
        // One No for the compaction and one for the first-run question, as in loadsInOrder. The
        // block ends the first instance before the second starts; otherwise the second would be
        // refused through the shared lock path.
        env.dialogs().answer(Answer::No);
        env.dialogs().answer(Answer::No);
        Startup first(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
        QVERIFY(first.load({}));
        first.closeRegister();
    }
    // A folder removed while the program was closed comes back at the next start.
    QVERIFY(QDir(env.path(QStringLiteral("Retornos"))).removeRecursively());
    // Empties the list of messages, so that the comparison below sees only those of the second
    // start.
    env.dialogs().clear();
    Startup second(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    // No answer is queued for this start. The compaction question then counts as declined, since
    // no question about a backup follows it.
    QVERIFY(second.load({}));
    QCOMPARE(env.dialogs().texts(), QStringList{kCompactQuestion});
    QVERIFY(QFileInfo(env.path(QStringLiteral("Retornos"))).isDir());
}

void TestStartup::firstRunYesEndsProgram() {
    test::TestEnv env;
    deliverDatabase(env);
    env.dialogs().answer(Answer::No);
    // Yes to the first-run question means closing the program, so load returns false although
    // nothing has failed.
    env.dialogs().answer(Answer::Yes);
    Steps steps;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(!startup.load(steps.hooks()));
    // The marker is written whatever the answer; the upgrade and banners are not reached.
    QVERIFY(QFile::exists(env.path(QStringLiteral("Init.log"))));
    QVERIFY(!steps.done.contains(QStringLiteral("banners")));
}

void TestStartup::refusedDateFormatEnds() {
    test::TestEnv env;
    deliverDatabase(env);
    Startup startup(env.dialogs(), QStringLiteral("2013-12-25"), env.path(QStringLiteral("lock")));
    QVERIFY(!startup.load({}));
    // The folder has a database and no Init.log, yet neither the first-run question nor a database
    // message appears. The date is therefore checked after the compaction question and before both
    // of these, and a refused format leaves the database closed.
    QCOMPARE(env.dialogs().texts(), (QStringList{kCompactQuestion, kDateFormatMessage}));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QVERIFY(!startup.context().db.isOpen());
}

void TestStartup::missingDatabaseEnds() {
    test::TestEnv env;
    Steps steps;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(!startup.load(steps.hooks()));
    QCOMPARE(env.dialogs().texts(),
             (QStringList{kCompactQuestion,
                          QStringLiteral("O Banco de Dados ( ZAV.Mdb ) não foi encontrado.\r"
                                         "O programa será finalizado...")}));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    // The tree is filled before the database is looked for, while the version text comes after it,
    // so a missing file stops the start between these two hooks.
    QCOMPARE(steps.done, QStringList{QStringLiteral("tree")});
    // A start that fails here leaves no marker, so the next one still counts as the first run.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Init.log"))));
}

void TestStartup::damagedDatabaseEnds() {
    test::TestEnv env;
    QFile junk(env.path(QStringLiteral("ZAV.mdb")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 4096 equal bytes make a file that exists but is no database, which takes the start past the
    // "not found" message and into the error from opening it.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(!startup.load({}));
    const QStringList texts = env.dialogs().texts();
    // Guards the at(1) calls below, which need an index inside the list. Text 0 is the compaction
    // question, text 1 the error report and the last one the advice; others may stand between
    // them, hence "at least three".
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join('|')));
    QVERIFY(texts.at(1).startsWith(QStringLiteral("Banco de Dados avariado...\rNúmero do erro: ")));
    QVERIFY(texts.at(1).contains(QStringLiteral(" ==> ")));
    QCOMPARE(texts.last(),
             QStringLiteral("Subtitua o Banco de Dados atual,\rpor sua cópia de segurança...\r\r") +
                 store::restoreAdviceText() + QStringLiteral("\r\rO programa agora, será finalizado..."));
    QVERIFY(!startup.context().db.isOpen());
}

void TestStartup::databaseInUseEnds_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("message");
    // Each row names a different holder and the message expected for it: a lock on the whole
    // folder, or a transaction on the database file alone.
    QTest::newRow("a batch run has the data folder")
        << "run"
        << "O Banco de Dados ( ZAV.Mdb ) está em uso por outra execução deste programa.\r"
           "Tente novamente quando ela terminar.\rO programa será finalizado...";
    QTest::newRow("another program is committing")
        << "commit"
        << "O Banco de Dados ( ZAV.Mdb ) está ocupado por outro programa.\r"
           "Tente novamente em alguns instantes.\rO programa será finalizado...";
}

void TestStartup::databaseInUseEnds() {
    QFETCH(QString, holder);
    QFETCH(QString, message);
    test::TestEnv env;
    deliverDatabase(env);
    markRunBefore(env);
    // Both holders are declared ahead of the Startup and outside the branches, so whichever is
    // used keeps its hold until the end of the test.
    store::FolderLock run;
    store::Database other;
    if (holder == "run") {
        // The test itself plays the other run: it holds the folder before the start tries to get
        // it.
        QCOMPARE(run.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    } else {
        store::DbError error;
        other = store::Database::open(env.path(QStringLiteral("ZAV.mdb")),
                                      store::databasePassword(), &error);
        // The transaction is left open on purpose. While it lasts, the start cannot get at the
        // database through its own connection.
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // The timeout is shared by all connections. The shorter one keeps the wait for the open
    // transaction brief. It is put back before anything is checked, because a failing QVERIFY
    // leaves the function at once and later tests would then run with 200.
    const int saved = store::Database::busyTimeout();
    store::Database::setBusyTimeout(200);
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    const bool loaded = startup.load({});
    store::Database::setBusyTimeout(saved);
    QVERIFY(!loaded);
    const QStringList texts = env.dialogs().texts();
    QCOMPARE(texts.last(), message);
    // A database that is merely busy must not be reported as damaged, since that message tells the
    // user to replace it with a backup.
    for (const QString& text : texts) QVERIFY(!text.contains(QStringLiteral("avariado")));
    QVERIFY(!startup.context().db.isOpen());
    // The program let the folder go as it ended.
    QVERIFY(!store::programFolderLock().isHeld());
}

void TestStartup::secondInstanceRefused() {
    test::TestEnv env;
    deliverDatabase(env);
    markRunBefore(env);
    const QString lock = env.path(QStringLiteral("lock"));
    // This instance stays alive to the end of the test and so keeps the lock while two more try to
    // start.
    Startup running(env.dialogs(), kGoodDate, lock);
    QVERIFY(running.load({}));
    // Closing the register does not give up the instance lock: the starts below are refused all
    // the same.
    running.closeRegister();
    // Read after the running instance has loaded, so that changes made by its own start do not
    // count and a difference can only come from the later two.
    const QByteArray before = zav::test::fileBytes(env.path(QStringLiteral("ZAV.mdb")));

    // The compaction question still comes first; the database in use is never compacted.
    env.dialogs().clear();
    Startup second(env.dialogs(), kGoodDate, lock);
    // With nothing queued the compaction is declined, and the refusal comes from the instance
    // check that follows.
    QVERIFY(!second.load({}));
    QCOMPARE(env.dialogs().texts(),
             (QStringList{kCompactQuestion, kSecondInstanceMessage}));

    env.dialogs().clear();
    // Yes to compacting and Yes to having a backup: this takes the third start as far as the
    // compaction itself, which is refused because the database is in use. That message is also its
    // last, so the start ends there.
    env.dialogs().answer(Answer::Yes);
    env.dialogs().answer(Answer::Yes);
    Startup third(env.dialogs(), kGoodDate, lock);
    QVERIFY(!third.load({}));
    QCOMPARE(env.dialogs().lastText(),
             QStringLiteral("Você não tem permissão para compactar o arquivo!"));
    QFile after(env.path(QStringLiteral("ZAV.mdb")));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestStartup::lockFreedWithFirstInstance() {
    test::TestEnv env;
    deliverDatabase(env);
    markRunBefore(env);
    const QString lock = env.path(QStringLiteral("lock"));
    {
        // The block destroys the first instance, and with it the lock. The next start uses the
        // same lock path and must be let in.
        Startup first(env.dialogs(), kGoodDate, lock);
        QVERIFY(first.load({}));
        first.closeRegister();
    }
    Startup next(env.dialogs(), kGoodDate, lock);
    QVERIFY(next.load({}));
}

// No backup, and the one offered declined: the start goes on without the compaction, and says so.
void TestStartup::compactionWithoutBackupGoesOnUncompacted() {
    test::TestEnv env;
    deliverDatabase(env);
    markRunBefore(env);
    // In order: Yes to compacting, No to having a backup, Ok to the reminder, No to making one
    // now. The message that the database was not compacted follows as the fifth text.
    for (Answer a : {Answer::Yes, Answer::No, Answer::Ok, Answer::No}) env.dialogs().answer(a);
    Steps steps;
    Startup::Hooks hooks = steps.hooks();
    // Reports success if called, so a start that ran the backup in spite of the No would show up
    // in the steps.
    hooks.makeBackup = [&steps] { steps.done << QStringLiteral("backup"); return true; };
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(startup.load(hooks));
    // Skips the compaction question at index 0 and takes the four texts that follow it.
    QCOMPARE(env.dialogs().texts().mid(1, 4),
             (QStringList{QStringLiteral("É imprescindível que você faça o backup do arquivo 'zav.mdb' antes de "
                                         "continuar\r\nVocê já o fez?"),
                          QStringLiteral("Favor providenciar o backup!"),
                          QStringLiteral("Deseja fazer agora a cópia de segurança do Banco de Dados?"),
                          Startup::notCompactedMessage()}));
    QCOMPARE(env.dialogs().shown().at(1).message.title, QStringLiteral("Backup"));
    QCOMPARE(env.dialogs().shown().at(2).message.icon, Icon::Exclamation);
    QVERIFY(!steps.done.contains(QStringLiteral("backup")));
    QVERIFY(steps.done.contains(QStringLiteral("tree")));
    QVERIFY(!env.dialogs().texts().contains(QStringLiteral("Arquivo compactado com sucesso!")));
}

void TestStartup::compactionAccepted() {
    test::TestEnv env;
    deliverDatabase(env);
    markRunBefore(env);
    env.dialogs().answer(Answer::Yes);
    env.dialogs().answer(Answer::Yes);
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    QVERIFY(startup.load({}));
    // The compaction question, the backup question and the success message. A fourth text would
    // mean that an error or the first-run question had come up.
    QCOMPARE(env.dialogs().texts().size(), 3);
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("Arquivo compactado com sucesso!"));
    QCOMPARE(env.dialogs().shown().last().message.title, kAppTitle);
    // No file of this name may be left beside the database after a compaction.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("zav_nc.mdb"))));
    QVERIFY(startup.context().db.isOpen());
}

void TestStartup::activationForcesCompanyListUntilChosen() {
    test::TestEnv env;
    // Activation tries out the Remessas folder by creating a probe folder in it, so it must exist
    // for the test to reach the later steps without a message.
    QDir().mkpath(env.path(QStringLiteral("Remessas")));
    state().repositionKey = QStringLiteral("12");
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    test::FakeHost host;
    int closings = 0;
    // Runs each time a window is opened. The first two times no company is chosen, so activation
    // must open the list again; the third time company 4 is selected and the loop can end. Each
    // call also sets the key to 99, so finding "0" afterwards proves that the key is reset after
    // the list has closed, not before.
    host.onOpen = [&](const OpenRequest& r) {
        // The list in its forced mode, left twice without a choice, then with one.
        if (r.window == Opening{registers::CompanyListMode::MustChoose} && ++closings == 3)
            startup.context().selectCompany(Company{4, {}, {}, {}});
        state().repositionKey = QStringLiteral("99");
    };
    QCOMPARE(startup.activate(host), Startup::Activation::Done);
    QCOMPARE(host.openedWindows(), QList<Opening>(3, registers::CompanyListMode::MustChoose));
    QCOMPARE(state().repositionKey, QStringLiteral("0"));
    QVERIFY(host.bannerSizings >= 1);
    QVERIFY(env.dialogs().texts().isEmpty());

    // Without the list in the catalog the activation does not spin.
    startup.context().selectCompany(Company{});
    test::FakeHost bare;
    bare.missing = {ui::WindowId::Lista_Empresas};
    QCOMPARE(startup.activate(bare), Startup::Activation::Done);
    QVERIFY(bare.opened.isEmpty());
}

void TestStartup::activationForcesParametersWindow() {
    test::TestEnv env;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    // With a company chosen the list is not forced, so the parameters window is the only one that
    // can open.
    startup.context().selectCompany(Company{1, {}, {}, {}});
    startup.context().paramsInvalid = 1;
    test::FakeHost host;
    // Clears the flag as a corrected parameter would. The host must then have been asked for the
    // window exactly once.
    host.onOpen = [&](const OpenRequest&) { startup.context().paramsInvalid = 0; };
    startup.activate(host);
    QCOMPARE(host.openedWindows(), QList<Opening>{ui::WindowId::Parametros});

    // Not a second time while it is on screen.
    startup.context().paramsInvalid = 1;
    test::FakeHost busy;
    busy.shown = {ui::WindowId::Parametros};
    startup.activate(busy);
    QVERIFY(busy.opened.isEmpty());
}

void TestStartup::activationRemovesLeftoverProbeFolder() {
    test::TestEnv env;
    // Stands for a probe folder left by an earlier activation. Its presence must not be taken for
    // a failed probe, and it must be gone afterwards.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Remessas/Tmp"))));
    test::FakeHost host;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    // Needed here because this host chooses nothing: without a company, activation would keep
    // opening the list.
    startup.context().selectCompany(Company{1, {}, {}, {}});
    QCOMPARE(startup.activate(host), Startup::Activation::Done);
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Remessas/Tmp"))));
    QVERIFY(env.dialogs().texts().isEmpty());
}

void TestStartup::activationEndsOnProbeFailure() {
    test::TestEnv env;
    // A folder link that points at itself: creating the probe folder fails for another reason
    // than a missing path or a refused access.
    QVERIFY(QFile::link(QStringLiteral("Remessas"), env.path(QStringLiteral("Remessas"))));
    state().repositionKey = QStringLiteral("12");
    test::FakeHost host;
    Startup startup(env.dialogs(), kGoodDate, env.path(QStringLiteral("lock")));
    // The failed probe is reported but still counts as Done. No company is chosen either, so the
    // empty list of opened windows below shows that activation stopped before the step that forces
    // the company list.
    QCOMPARE(startup.activate(host), Startup::Activation::Done);
    QCOMPARE(env.dialogs().texts().size(), 1);
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("40 - ")));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::None);
    QCOMPARE(env.dialogs().shown().last().message.title, kAppTitle);
    // The later steps are skipped for this activation.
    QCOMPARE(state().repositionKey, QStringLiteral("12"));
    QVERIFY(host.opened.isEmpty());
}

// Creates an application object without a GUI, which suffices because messages and windows go to
// the test dialogs and FakeHost.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
