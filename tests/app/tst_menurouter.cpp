/*
 * Checks the decisions behind the menu's commands without building any window. The router gets a
 * run context, a recorder for message boxes and a fake host that notes what it is asked to open,
 * and the tests compare these notes with the outcome returned. A table covers the commands that
 * open windows, each row with its own small database; separate tests cover a missing window, a
 * closed database and leaving the program. The EDI tests start real shell scripts, to see that the
 * menu does not wait for them and that a bad end is still told later.
 */
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

#include "FakeHost.h"
#include "app/EdiRun.h"
#include "app/MenuRouter.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"

using namespace zav;

namespace {

// Expected both when there is no company row at all and when the company that counts has no
// agreement code.
const QString kNoConvenio = QStringLiteral(
    "Código de Convênio inválido.\r\nEntre em <Cadastrar> <Empresa>,\r\ne acerte a informação...");
const QString kExit = QStringLiteral("Sai&r\r\n< Esc >");

// The database as a test row describes it, one letter per fact:
//   n  company 1 without agreement code      c  company 1 with agreement code 004321
//   k  company 2 with agreement code 001234  l  one client      r  one debit row
void seed(store::Database& db, const QString& facts) {
    // Values are counted from 0, while the statement's parameters start at ?1, hence the i + 1.
    auto run = [&db](const QString& sql, const QVariantList& values) {
        store::Statement st = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values.at(i));
        QVERIFY2(st.exec(), qPrintable(st.error().message));
    };
    const QString company = QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2, ?3)");
    // The missing code is stored as a database null, not as an empty string. As n and c both
    // insert company 1, a row of the table uses one or the other, not both.
    if (facts.contains('n'))
        run(company, {1, QStringLiteral("ACME"), QVariant()});
    if (facts.contains('c'))
        run(company, {1, QStringLiteral("ACME"), QStringLiteral("004321")});
    if (facts.contains('k'))
        run(company, {2, QStringLiteral("ACRE"), QStringLiteral("001234")});
    if (facts.contains('l'))
        run(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"),
            {QStringLiteral("1.234.567"), QStringLiteral("FULANO")});
    // The debit row belongs to company 2 whatever else is seeded, so "cr" with company 1 current
    // shows that the router does not look for the current company's rows.
    if (facts.contains('r'))
        run(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente) "
                           "VALUES (?1, ?2, ?3)"),
            {2, 1, QStringLiteral("1.234.567")});
}

QString writeScript(const QString& path, const QByteArray& body, bool executable) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body);
    // Closed before anyone runs it: the body is then written out, and the system refuses to
    // execute a file that is still open for writing.
    file.close();
    // Replaces the permissions instead of adding to them, leaving the file to its owner alone.
    // Without this step the file keeps the defaults of a new file, with no right to execute.
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Each test builds its own environment, host and router, so messages and openings start out empty.
// The router is built last because it takes the other two.
class TestMenuRouter : public QObject {
    Q_OBJECT
private slots:
    void routesEveryNode_data();
    void routesEveryNode();
    void windowMissingFromCatalogChangesNothing();
    void unreadableDatabaseIsReported();
    void sairShowsClosingWindowThenCloses();
    void ediMissingProgram();
    void ediStartsWithoutWaiting();
    void ediFileThatCannotRun_data();
    void ediFileThatCannotRun();
    void ediEndIsTold_data();
    void ediEndIsTold();
};

using Window = std::optional<Opening>;

// The action of the node at a position of the tree.
MenuAction actionAt(int position) {
    // A position that no node has gives Group, the action for which the group rows below expect
    // nothing to open.
    for (const MenuNode& node : MenuRouter::nodes())
        if (node.position == position)
            return node.action;
    return MenuAction::Group;
}

void TestMenuRouter::routesEveryNode_data() {
    // EDI and Sair have no rows here because they start a program and close the main window; their
    // own tests follow further down.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("facts");
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("message");  // the critical box of a failed check
    QTest::addColumn<Window>("window");    // none: nothing opens
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");

    using ui::WindowId;
    using bankfiles::ChooserMode;
    // An empty string serves three columns: no facts means an empty database, no message means a
    // silent run, and no caption means that the window keeps its own.
    const QString none;
    const Window nothing;
    const QStringList noButtons;
    QTest::newRow("Empresa") << 1 << none << 0 << none << Window{registers::CompanyListMode::Browse} << none
                             << noButtons;
    // The database holds all that the other commands ask for, so when nothing opens it is because
    // the node is a group, not because a check failed.
    for (int group : {2, 4, 8, 11, 14, 23})
        QTest::addRow("group %d", group)
            << group << "crkl" << 1 << none << nothing << none << noButtons;

    QTest::newRow("Clientes, no company")
        << 3 << none << 0 << kNoConvenio << nothing << none << noButtons;
    // The first company row counts, whatever the current company.
    QTest::newRow("Clientes, first company lacks code")
        << 3 << "nk" << 2 << kNoConvenio << nothing << none << noButtons;
    // Opens with no current company (0), since the first company row has its agreement code.
    QTest::newRow("Clientes") << 3 << "c" << 0 << none << Window{WindowId::Lista_Clientes} << none
                              << noButtons;

    QTest::newRow("Criar Novo Lote, no current company")
        << 5 << "cl" << 0 << "Empresa não cadastrada..." << nothing << none << noButtons;
    // Here the current company decides, unlike for Clientes. With the same facts, company 1 fails
    // for lack of a code and company 2, in the last row of this group, gets through.
    QTest::newRow("Criar Novo Lote, current company lacks code")
        << 5 << "nkl" << 1 << kNoConvenio << nothing << none << noButtons;
    // Company and agreement code are in order here, so the check for clients is the one that stops
    // the command.
    QTest::newRow("Criar Novo Lote, no client")
        << 5 << "c" << 1
        << "Não há cliente cadastrado.\r\nEntre em <Cadastrar> <Clientes>,\r\ne faça o "
           "cadastramento..."
        << nothing << none << noButtons;
    QTest::newRow("Criar Novo Lote")
        << 5 << "nkl" << 2 << none << Window{WindowId::Tipo_Selecao} << none << noButtons;

    QTest::newRow("Consultar lote") << 6 << none << 0 << none
                                    << Window{lots::RegisterAction::Consult} << none << noButtons;
    QTest::newRow("Excluir um Lote") << 7 << none << 0 << none
                                     << Window{lots::RegisterAction::Delete} << none << noButtons;
    QTest::newRow("Gerar Remessa, no lot")
        << 9 << "cl" << 1 << "Não há lote para gerar remessa.\r\nCrie um lote e tente novamente...,"
        << nothing << none << noButtons;
    // A debit row of any company will do.
    QTest::newRow("Gerar Remessa") << 9 << "cr" << 1 << none
                                   << Window{lots::RegisterAction::Remittance} << none << noButtons;
    QTest::newRow("Processar Retorno, no lot")
        << 10 << "c" << 1 << "Não há lote para processar retorno..." << nothing << none
        << noButtons;
    // Works with no company at all: one debit row is enough. This window also gets its caption and
    // both button texts from the router.
    QTest::newRow("Processar Retorno")
        << 10 << "r" << 0 << none << Window{bankfiles::IncomingFile::Return}
        << "PROCESSAR RETORNO" << QStringList{kExit, QStringLiteral("&Processar\r\n< F10 >")};
    // This and the other chooser rows open the same window, told apart by mode and caption only.
    QTest::newRow("Remessa") << 12 << none << 0 << none << Window{ChooserMode::Remittance}
                             << "CONSULTAR REMESSA" << noButtons;
    QTest::newRow("Retorno") << 13 << none << 0 << none << Window{ChooserMode::Return}
                             << "CONSULTAR RETORNO" << noButtons;
    QTest::newRow("Borderô") << 15 << none << 0 << none << Window{ChooserMode::Bordero}
                             << "BORDERÔ" << noButtons;
    QTest::newRow("Crítica") << 16 << none << 0 << none << Window{ChooserMode::Critique}
                             << "CRÍTICA DO RETORNO" << noButtons;
    QTest::newRow("Clientes Cadastrados")
        << 17 << none << 0 << none << Window{WindowId::DataReport10} << none << noButtons;
    QTest::newRow("Totais por Cliente")
        << 18 << none << 0 << none << Window{WindowId::DataReport11} << none << noButtons;
    QTest::newRow("Reimpressão") << 19 << none << 0 << none << Window{ChooserMode::Reprint}
                                 << "REIMPRESSÃO DA CRÍTICA DO RETORNO" << noButtons;
    QTest::newRow("Resumo de Débitos")
        << 27 << none << 0 << none << Window{WindowId::Resumo_Debitos} << none << noButtons;
    // Uses the same kind of request as Processar Retorno, in another mode and with another text on
    // button 1, but needs no data.
    QTest::newRow("Importar Clientes")
        << 20 << none << 0 << none << Window{bankfiles::IncomingFile::ClientList}
        << "IMPORTAR CLIENTES" << QStringList{kExit, QStringLiteral("&Importar\r\n< F10 >")};
    QTest::newRow("Parâmetros") << 22 << none << 0 << none << Window{WindowId::Parametros} << none
                                << noButtons;
    QTest::newRow("Cópia de Segurança")
        << 24 << none << 0 << none << Window{BackupMode::Backup} << none << noButtons;
}

void TestMenuRouter::routesEveryNode() {
    QFETCH(int, position);
    QFETCH(QString, facts);
    QFETCH(int, company);
    QFETCH(QString, message);
    QFETCH(Window, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);

    test::TestEnv env;
    seed(env.withDatabase(), facts);
    // Only the number is filled in; 0 stands for no current company. What the checks need beyond
    // that has to come from the seeded rows.
    env.context().selectCompany(Company{qint16(company), {}, {}, {}});
    // Any value other than "0" would do: it shows afterwards whether the router reset the key or
    // left it alone.
    state().repositionKey = QStringLiteral("7");
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);

    const MenuRouter::Outcome outcome = router.run(actionAt(position));

    if (message.isEmpty()) {
        // On failure the unexpected messages are printed, joined by a bar, since the row's name
        // alone would not tell which check fired.
        QVERIFY2(env.dialogs().texts().isEmpty(), qPrintable(env.dialogs().texts().join('|')));
    } else {
        QCOMPARE(env.dialogs().texts(), QStringList{message});
        const Message& box = env.dialogs().shown().first().message;
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.title, kMessageTitle);
    }
    // A command that opens nothing must leave no trace: no request to the host and no change of
    // the key.
    if (!window) {
        QCOMPARE(outcome, MenuRouter::Outcome::Nothing);
        QVERIFY(host.opened.isEmpty());
        QCOMPARE(state().repositionKey, QStringLiteral("7"));
        return;
    }
    QCOMPARE(outcome, MenuRouter::Outcome::Opened);
    QCOMPARE(host.opened.size(), 1);
    const OpenRequest& request = host.opened.first();
    QVERIFY(request.window == *window);
    // The program's own catalog opens it as asked: by its id, or in the mode it was given.
    QVERIFY(std::visit([](auto what) { return ui::WindowCatalog::has(what); }, request.window));
    QCOMPARE(request.caption, caption);
    QStringList captions;
    for (int i = 0; i < request.buttonCaptions.size(); ++i) {
        // Indexes must run from 0 without gaps and in order; Processar Retorno gives 0 for "Sai&r"
        // and 1 for "&Processar". Only then can the texts be compared as a plain list.
        QCOMPARE(request.buttonCaptions.at(i).first, i);
        captions << request.buttonCaptions.at(i).second;
    }
    QCOMPARE(captions, buttons);
    // Only the company and client lists start from the top.
    const bool resets = *window == Opening{registers::CompanyListMode::Browse} ||
                        *window == Opening{ui::WindowId::Lista_Clientes};
    QCOMPARE(state().repositionKey, resets ? QStringLiteral("0") : QStringLiteral("7"));
}

void TestMenuRouter::windowMissingFromCatalogChangesNothing() {
    test::TestEnv env;
    // The agreement code lets B1 pass its check, so that it gets as far as the missing window and
    // does not stop at a message.
    seed(env.withDatabase(), QStringLiteral("c"));
    state().repositionKey = QStringLiteral("7");
    test::FakeHost host;
    // Named by plain window id, although the table shows A and C1 asking for a mode; the host has
    // to refuse those requests as well.
    host.missing = {ui::WindowId::Lista_Empresas, ui::WindowId::Lista_Clientes,
                    ui::WindowId::Lista_Reg_Lote};
    MenuRouter router(env.context(), env.dialogs(), host);
    for (const char* key : {"A", "B1", "C1"})
        QCOMPARE(router.runKey(QString::fromLatin1(key)), MenuRouter::Outcome::Nothing);
    QVERIFY(host.opened.isEmpty());
    QVERIFY(env.dialogs().texts().isEmpty());
    // A and B1 reset this key when their window opens, so the unchanged "7" shows that the router
    // does not reset it when the window is missing.
    QCOMPARE(state().repositionKey, QStringLiteral("7"));
}

void TestMenuRouter::unreadableDatabaseIsReported() {
    test::TestEnv env;  // no database open
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    // These commands read the database before they open anything. Each must report the failed read
    // and stop, not take it for an empty table and complain about missing data.
    for (const char* key : {"B1", "C2", "D1", "D2"}) {
        env.dialogs().clear();
        QCOMPARE(router.runKey(QString::fromLatin1(key)), MenuRouter::Outcome::Nothing);
        QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("21 - database is not open")});
        // No icon and the application's title set a database error apart from a failed check, for
        // which the table test expects a critical icon and kMessageTitle.
        QCOMPARE(env.dialogs().shown().first().message.icon, Icon::None);
        QCOMPARE(env.dialogs().shown().first().message.title, kAppTitle);
    }
    QVERIFY(host.opened.isEmpty());
}

void TestMenuRouter::sairShowsClosingWindowThenCloses() {
    test::TestEnv env;
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    // The router asks the host for the closing window and returns CloseMain; acting on that
    // outcome is left to the caller.
    QCOMPARE(router.runKey(QStringLiteral("I")), MenuRouter::Outcome::CloseMain);
    QCOMPARE(host.openedWindows(), QList<Opening>{ui::WindowId::Tela_Final});
}

void TestMenuRouter::ediMissingProgram() {
    test::TestEnv env;
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    // The first path does not exist. The second exists but is a folder, written without a final
    // separator, and is reported as not found all the same.
    for (const QString& path : {env.path(QStringLiteral("EDI.EXE")), env.folder()}) {
        env.dialogs().clear();
        // Changed between runs of one router, which must therefore look the path up at each run.
        env.context().params.arquivo = path;
        QCOMPARE(router.runKey(QStringLiteral("G")), MenuRouter::Outcome::Nothing);
        QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("O programa ") + path +
                                                    QStringLiteral(" não foi localizado...")});
        QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
    }
    // The check fails before any start is tried, so the busy state is never switched on.
    QVERIFY(host.busy.isEmpty());
}

void TestMenuRouter::ediStartsWithoutWaiting() {
    test::TestEnv env;
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    // A name with a blank and shell characters: the file is run as it is, with no shell between.
    const QString first = env.path(QStringLiteral("started"));
    const QString second = env.path(QStringLiteral("finished"));
    // The script leaves one file when it begins and another after three seconds, which makes its
    // progress visible from outside.
    const QString program = writeScript(
        env.path(QStringLiteral("EDI $x;.sh")),
        QStringLiteral("#!/bin/sh\ntouch '%1'\nsleep 3\ntouch '%2'\n").arg(first, second).toUtf8(),
        true);
    env.context().params.arquivo = program;

    QCOMPARE(router.runKey(QStringLiteral("G")), MenuRouter::Outcome::Started);
    QVERIFY(env.dialogs().texts().isEmpty());
    // Busy covers just the start: it is switched on and off again by the time the call returns,
    // while the script is still asleep.
    QCOMPARE(host.busy, (QList<bool>{true, false}));
    QTRY_VERIFY(QFile::exists(first));
    // Holds only if it is reached within the script's three seconds. A router that waited for the
    // end would have returned with this file already there.
    QVERIFY2(!QFile::exists(second), "the menu waited for the program");
}

void TestMenuRouter::ediFileThatCannotRun_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("file that is no program") << false;
    // The first start's value: a folder with a final separator that holds a file passes the
    // check, as at the parameter check, and fails when started.
    QTest::newRow("folder with final separator holding a file") << true;
}

void TestMenuRouter::ediEndIsTold_data() {
    QTest::addColumn<QByteArray>("body");  // of the script after its first line
    QTest::addColumn<int>("code");         // -1: ended by a signal; 0: no message
    QTest::newRow("ends well") << QByteArray("exit 0") << 0;
    QTest::newRow("ends with a failure") << QByteArray("exit 3") << 3;
    // In the shell $$ is its own process number, so the script kills itself and ends by a signal,
    // with no exit code.
    QTest::newRow("killed") << QByteArray("kill -9 $$") << -1;
}

// The menu does not wait for the transfer program, and hears when it ends: a failure is told.
void TestMenuRouter::ediEndIsTold() {
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    test::TestEnv env;
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    const QString ended = env.path(QStringLiteral("ended"));
    // The marker file is touched before the row's own line, because a script that kills itself or
    // exits could not do it afterwards.
    const QString program = writeScript(env.path(QStringLiteral("edi.sh")),
                                        "#!/bin/sh\ntouch '" + QFile::encodeName(ended) + "'\n" + body + "\n", true);
    env.context().params.arquivo = program;
    QCOMPARE(router.runKey(QStringLiteral("G")), MenuRouter::Outcome::Started);
    QTRY_VERIFY(QFile::exists(ended));
    if (code == 0) {
        // The absence of a message cannot be waited for, so a fixed pause with events running
        // gives the news of the end time to arrive.
        QTest::qWait(300);
        QVERIFY(env.dialogs().texts().isEmpty());
        return;
    }
    // The end is reported through the event loop after the start has returned, hence the repeated
    // check. Exit 3 expects the text for (3, false), and the killed script the one for (-1, true).
    QTRY_COMPARE(env.dialogs().texts(), QStringList{ediFailureText(program, code, code < 0)});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
    // The comparison above takes its text from the program's own function; this one checks the
    // beginning against a literal, so an error in that function does not go unnoticed.
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("O programa EDI ") + program));
}

void TestMenuRouter::ediFileThatCannotRun() {
    QFETCH(bool, folder);
    test::TestEnv env;
    test::FakeHost host;
    MenuRouter router(env.context(), env.dialogs(), host);
    // Neither executable nor a script. In the folder row the same file serves as the content that
    // the folder must have to pass the check.
    const QString file = writeScript(env.path(QStringLiteral("edi.txt")), "not a program", false);
    env.context().params.arquivo = folder ? env.folder() + QLatin1Char('/') : file;
    QCOMPARE(router.runKey(QStringLiteral("G")), MenuRouter::Outcome::Nothing);
    // A different message from the one for a missing file: the path got through the check and the
    // start itself failed.
    QCOMPARE(env.dialogs().texts(),
             QStringList{QStringLiteral(
                 "EDI não existe ou não está definido corretamente nos parâmetros")});
    const Message& box = env.dialogs().shown().first().message;
    QCOMPARE(box.icon, Icon::None);
    QCOMPARE(box.title, kAppTitle);
    // Shows that a start was tried, unlike with a missing program, and that the busy state is
    // switched off again even though it failed.
    QCOMPARE(host.busy, (QList<bool>{true, false}));
}

// No QApplication is needed as the host opens no real windows; a core application still gives the
// event loop through which the end of a script is heard.
QTEST_GUILESS_MAIN(TestMenuRouter)
#include "tst_menurouter.moc"
