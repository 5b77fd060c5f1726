/*
 * Checks the import of a client list, from fixed-column lines to rows in ZAV_Clientes. Valid
 * accounts are staged in Import.Mdb and those not yet registered are added; refused ones go to
 * Cliente.log, and the file is then moved to Ret_Proc. Most tests call ClientImporter directly,
 * one goes through the window and one through the command line. Those two and the main import test
 * share mixedFile, whose three valid accounts divide into added and skipped according to what the
 * register held before.
 */
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "support/CommandLineRun.h"
#include "ReturnFixture.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Batch.h"
#include "bankfiles/ClientImport.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/ui/FolderList.h"
#include "store/Installation.h"
#include "store/NameOrder.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "bankfiles/WindowModes.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowContext.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using namespace zav::test;

namespace {

// A client list line: name at 1-30, identification at 31-55, account at 56-69 (Windows-1252).
QByteArray clientLine(const QString& name, const QString& id, const QString& account) {
    // Names and identifications are cut as well as padded, so a long one cannot push the next
    // column out of place. Windows-1252 has one byte for a character, which keeps columns equal in
    // bytes and characters; in UTF-8 the é of "josé" would shift the account by one. The account
    // is not padded, so a line may end early: "12.345.674" fills 56 to 65.
    return bankfiles::toWindows1252(name.leftJustified(30, QLatin1Char(' '), true) +
                                    id.leftJustified(25, QLatin1Char(' '), true) + account);
}

void withImportDatabase(const TestEnv& env) {
    store::DbError error;
    QVERIFY(store::createImportDatabase(env.path(QStringLiteral("Import.Mdb")),
                                        store::databasePassword(), &error));
}

QStringList clients(store::Database& db) {
    QStringList rows;
    // Rows come in the order they were added. Padding blanks are kept, and an empty column leaves
    // nothing between its bars, as in "1.234.566|ANA||".
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado FROM ZAV_Clientes "
        "ORDER BY rowid"));
    while (st.next())
        rows << st.text(0) + QLatin1Char('|') + st.text(1) + QLatin1Char('|') + st.text(2) +
                    QLatin1Char('|') + st.text(3);
    return rows;
}

QStringList staged(const TestEnv& env) {
    store::DbError error;
    // Used for an Import.Mdb under the database password as well as for one under the installation
    // key, so it opens the file through the installation's own routine and not with a fixed
    // password.
    store::Database db =
        store::openInstallationDatabase(env.path(QStringLiteral("Import.Mdb")), &error);
    QStringList rows;
    store::Statement st =
        db.prepare(QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes ORDER BY rowid"));
    while (st.next()) rows << st.text(0);
    return rows;
}

// Message boxes break their lines with \r; the command line prints the same kind of text with \n,
// as batchRun expects.
const QString kSeeLog = QStringLiteral(
    "Abra o Arquivo < Cliente.log > que se\rencontrar na mesma pasta do programa.\r"
    "Verifique as Contas Correntes não importadas\rpor inconsistência...");
const QString kImported =
    QStringLiteral("Os clientes com Contas Correntes válidas foram importadas...");

// Valid: 0001234566 (1.234.566 with its leading zeros), 12.345.674, 7654320 (7.654.320) and an
// accented name; refused: a wrong check digit, no digit at all, a line that ends before 56.
QByteArray mixedFile() {
    // The second line ends in a bare \n and the others in \r\n, so both endings are covered.
    // "CURTA" has no account column at all and must be read as an empty account, not dropped from
    // the count.
    return clientLine(QStringLiteral("josé da silva"), QStringLiteral("ID-1   "),
                      QStringLiteral("0001234566    ")) + "\r\n" +
           clientLine(QStringLiteral("Conta Errada"), QStringLiteral("ID-2"),
                      QStringLiteral("0001234567    ")) + "\n" +
           clientLine(QStringLiteral("Maria Conceição"), QStringLiteral("ID-3"),
                      QStringLiteral("12.345.674")) + "\r\n" +
           clientLine(QStringLiteral("Sem Conta"), QStringLiteral("ID-4"),
                      QStringLiteral("ABC")) + "\r\n" +
           QByteArray("CURTA") + "\r\n" +
           clientLine(QStringLiteral("ana"), QStringLiteral("ID-5"), QStringLiteral("7654320")) +
           "\r\n";
}

}  // namespace

class TestClientImport : public QObject {
    Q_OBJECT
private slots:
    void accountRule_data();
    void accountRule();
    void importsValidClientsAndLogsTheRest();
    void cleanImportLeavesNoLog();
    void missingImportDatabase();
    void importDatabaseUnderTheInstallationKey();
    void everyLineAccountedFor();
    void interruptedImportLeavesTheDatabase();
    void windowImportsAndMovesReports();
    void batchRun_data();
    void batchRun();
};

// Together the rows describe the rule: keep the digits, take the last eight, and if those begin
// with 0 take the last seven. "0001234566" gives 01234566, then 1234566, shown as 1.234.566;
// "9912345674" gives 12345674, shown as 12.345.674.
void TestClientImport::accountRule_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");
    QTest::newRow("leading zeros, right check digit") << "0001234566    " << "1.234.566" << true;
    // A wrong check digit still gives the account in its dotted form; only the valid flag tells it
    // from a good one.
    QTest::newRow("leading zeros, wrong check digit") << "0001234567    " << "1.234.567" << false;
    QTest::newRow("eight digits with separators") << "12.345.674" << "12.345.674" << true;
    QTest::newRow("dash and blanks") << " 1234-566 " << "1.234.566" << true;
    QTest::newRow("more than eight digits: the last eight") << "9912345674" << "12.345.674" << true;
    QTest::newRow("eight digits from 0: the last seven") << "01234566" << "1.234.566" << true;
    QTest::newRow("no digits") << "ABC.-" << "" << false;
    // With fewer than seven digits there is no form to put them in, so they come back without
    // dots.
    QTest::newRow("six digits") << "123456" << "123456" << false;
    QTest::newRow("short line: nothing there") << "" << "" << false;
}

void TestClientImport::accountRule() {
    QFETCH(QString, field);
    QFETCH(QString, account);
    QFETCH(bool, valid);
    const bankfiles::ImportedAccount result = bankfiles::importAccount(field);
    QCOMPARE(result.account, account);
    QCOMPARE(result.valid, valid);
}

void TestClientImport::importsValidClientsAndLogsTheRest() {
    TestEnv env;
    store::Database& db = returnFixture(env);  // holds 1.234.566 (ANA) and 12.345.674 (BETO)
    withImportDatabase(env);
    const QString file = env.path(QStringLiteral("CLIENTES.Cad"));
    writeFile(file, mixedFile());

    bankfiles::ClientImporter importer(db, bankfiles::corveltaProfile(), env.dialogs());
    // The counts must add up: 6 lines are 3 refused and 3 staged, and the 3 staged are 1 added and
    // 2 skipped.
    const bankfiles::ImportOutcome outcome = importer.run(file);
    QCOMPARE(outcome.status, bankfiles::ImportStatus::Imported);
    QCOMPARE(outcome.lines, 6);
    QCOMPARE(outcome.refused, 3);
    QCOMPARE(outcome.staged, 3);
    QCOMPARE(outcome.added, 1);  // the other two accounts were registered already
    QCOMPARE(outcome.skipped, 2);
    // The two registered clients keep their own data: 1.234.566 stays ANA although the file calls
    // it josé da silva. The new one gets its name in capitals, both texts padded to their column
    // widths, and NAO as its selection.
    QCOMPARE(clients(db), (QStringList{"1.234.566|ANA||", "12.345.674|BETO||",
                                       "7.654.320|" + QString("ANA").leftJustified(30) + "|" +
                                           QString("ID-5").leftJustified(25) + "|NAO"}));
    // Staging takes each valid account in its dotted form, including those the register already
    // has.
    QCOMPARE(staged(env), (QStringList{"1.234.566", "12.345.674", "7.654.320"}));
    // The log is compared as Windows-1252 bytes, where \xe9 is é and \xe1 is á. It repeats the
    // account column as read: the first entry keeps the four blanks of its 14 characters before
    // the separating one, and the short line leaves nothing between two blanks.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Cliente.log"))),
             QByteArray("A conta: 0001234567     \xe9 inv\xe1lida.\r\n"
                        "A conta: ABC \xe9 inv\xe1lida.\r\n"
                        "A conta:  \xe9 inv\xe1lida.\r\n"));
    // The pointer to the log comes first, and only when something was refused; the counts come
    // last.
    QCOMPARE(env.dialogs().texts(),
             (QStringList{kSeeLog, kImported,
                          "6 linha(s) lida(s):\r1 cliente(s) incluído(s);\r3 conta(s) recusada(s);\r"
                          "2 linha(s) com conta já cadastrada."}));
    // Refused accounts are a normal result, so none of the boxes is a warning or an error.
    for (const ScriptedDialogs::Shown& shown : env.dialogs().shown()) {
        QCOMPARE(shown.message.icon, Icon::Information);
        QCOMPARE(shown.message.title, QStringLiteral("Mensagem"));
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY(outcome.moved);
    // The processed file is kept byte for byte, refused lines included.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/CLIENTES.Cad"))), mixedFile());

    // Into an empty register the accented names arrive upper-cased and intact, identifications
    // as read.
    db.exec(QStringLiteral("DELETE FROM ZAV_Clientes"));
    // The same importer runs again, with an Import.Mdb already used once and a file with another
    // extension.
    writeFile(env.path(QStringLiteral("OUTRA.Dbt")), mixedFile());
    importer.run(env.path(QStringLiteral("OUTRA.Dbt")));
    // The padding is counted after conversion to capitals and in characters, so É takes one place
    // of the 30.
    QCOMPARE(clients(db).first(), QString("1.234.566|" + QString("JOSÉ DA SILVA").leftJustified(30) +
                                          "|" + QString("ID-1").leftJustified(25) + "|NAO"));
    QCOMPARE(clients(db).at(1).section(QLatin1Char('|'), 1, 1).trimmed(),
             QStringLiteral("MARIA CONCEIÇÃO"));
    // Each with its name order key, accented or not.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes WHERE CL_Nome_Ordem IS ") +
                                       store::nameOrderKeySql(QStringLiteral("CL_Nome")))
                 .toInt(),
             3);
}

void TestClientImport::cleanImportLeavesNoLog() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    withImportDatabase(env);
    // A log left by an earlier import must go even though this one refuses nothing, or the user
    // would read old refusals as new.
    writeFile(env.path(QStringLiteral("Cliente.log")), "from an earlier import");
    const QString file = env.path(QStringLiteral("A.Cad"));
    writeFile(file, clientLine("ana", "1", "1234566") + "\n");
    // A file of the same name already processed: this one stays where it is.
    writeFile(env.path(QStringLiteral("Ret_Proc/A.Cad")), "older");
    bankfiles::ClientImporter(db, bankfiles::corveltaProfile(), env.dialogs()).run(file);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Cliente.log"))));
    // Without refusals the box that points to the log is left out.
    QCOMPARE(env.dialogs().texts(),
             (QStringList{kImported, "1 linha(s) lida(s):\r1 cliente(s) incluído(s);\r0 conta(s) "
                                     "recusada(s);\r0 linha(s) com conta já cadastrada."}));
    // A move that cannot be made does not undo the import: the client is in the register although
    // the file stays in place.
    QCOMPARE(clients(db).size(), 1);
    QVERIFY(QFile::exists(file));
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/A.Cad"))), QByteArray("older"));
}

void TestClientImport::missingImportDatabase() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    writeFile(env.path(QStringLiteral("Cliente.log")), "kept");
    const QString file = env.path(QStringLiteral("A.Cad"));
    // The check digit is wrong on purpose: a run that got as far as reading accounts would have
    // replaced the log, which has to stay as it was.
    writeFile(file, clientLine("ana", "1", "1234567") + "\n");
    const auto outcome = bankfiles::ClientImporter(db, bankfiles::corveltaProfile(), env.dialogs()).run(file);
    QCOMPARE(outcome.status, bankfiles::ImportStatus::NoDatabase);
    // This is the only box shown; no counts follow when the import has not begun.
    QCOMPARE(env.dialogs().texts(),
             QStringList{"O Banco de Dados ( Import.Mdb ) não foi encontrado.\r"
                         "Não será possível a importação..."});
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Critical);
    QCOMPARE(fileBytes(env.path(QStringLiteral("Cliente.log"))), QByteArray("kept"));
    QVERIFY(QFile::exists(file));
    QVERIFY(clients(db).isEmpty());
}

void TestClientImport::importDatabaseUnderTheInstallationKey() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    store::DbError error;
    const std::optional<store::DatabaseKey> key = store::ensureInstallationKey(&error);
    // Has to pass before the key is dereferenced in the next step.
    QVERIFY(key);
    QVERIFY(store::createImportDatabase(env.path(QStringLiteral("Import.Mdb")), *key, &error));
    const QString file = env.path(QStringLiteral("A.Cad"));
    writeFile(file, clientLine("ana", "1", "1234566") + "\n");
    // The importer is not told which key the file has; it must find out by itself.
    const auto outcome = bankfiles::ClientImporter(db, bankfiles::corveltaProfile(), env.dialogs()).run(file);
    QCOMPARE(outcome.status, bankfiles::ImportStatus::Imported);
    QCOMPARE(staged(env), QStringList{"1.234.566"});
}

// Many lines of one account, one of them refused, into a register that holds another: one client
// added, and the rest of the lines told as already registered.
void TestClientImport::everyLineAccountedFor() {
    TestEnv env;
    store::Database& db = returnFixture(env);  // holds 1.234.566 and 12.345.674
    withImportDatabase(env);
    QByteArray text;
    // The identifications differ but the account is the same, so only the account decides what
    // counts as a duplicate.
    for (int i = 0; i < 500; ++i)
        text += clientLine(QStringLiteral("um"), QString::number(i), QStringLiteral("7654320")) +
                "\r\n";
    // 7654321 has a wrong check digit, and 1234566 is registered already. The last line has no
    // line end and must still be counted.
    text += clientLine(QStringLiteral("errada"), QStringLiteral("x"), QStringLiteral("7654321")) +
            "\r\n" + clientLine(QStringLiteral("ana"), QStringLiteral("y"), QStringLiteral("1234566"));
    const QString file = env.path(QStringLiteral("UMA.Cad"));
    writeFile(file, text);
    const auto outcome = bankfiles::ClientImporter(db, bankfiles::corveltaProfile(), env.dialogs()).run(file);
    // 502 lines are 1 added, 1 refused and 500 skipped. The skipped ones are the 499 repeats of
    // 7654320 within the file and the one account that the register held before.
    QCOMPARE(outcome.lines, 502);
    QCOMPARE(outcome.added, 1);
    QCOMPARE(outcome.refused, 1);
    QCOMPARE(outcome.skipped, 500);
    QCOMPARE(env.dialogs().lastText(),
             QStringLiteral("502 linha(s) lida(s):\r1 cliente(s) incluído(s);\r1 conta(s) "
                            "recusada(s);\r500 linha(s) com conta já cadastrada."));
    QCOMPARE(clients(db).size(), 3);
}

void TestClientImport::interruptedImportLeavesTheDatabase() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    withImportDatabase(env);
    const QStringList before = clients(db);
    const QString file = env.path(QStringLiteral("A.Cad"));
    // The fixture holds 1234566, so the file has two new clients, 7654320 and 0000000; an account
    // of seven zeros passes the check.
    writeFile(file, clientLine("um", "1", "7654320") + "\r\n" + clientLine("dois", "2", "1234566") +
                        "\r\n" + clientLine("tres", "3", "0000000") + "\r\n");
    bankfiles::ClientImporter importer(db, bankfiles::corveltaProfile(), env.dialogs());
    // Breaking off after one row leaves some work done that has to be undone; a failure before the
    // first row would prove less.
    importer.setFailureAfterRows(1);
    const auto outcome = importer.run(file);
    QCOMPARE(outcome.status, bankfiles::ImportStatus::Failed);
    // The import is all or nothing: no client of a broken run stays in the register.
    QCOMPARE(clients(db), before);
    // The file is not moved after a failure, so the user can run it again.
    QVERIFY(QFile::exists(file));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Ret_Proc/A.Cad"))));
    QCOMPARE(env.dialogs().texts(), QStringList{"5 - Erro de gravação no banco de dados."});
    // Run again uninterrupted: all of the file's new clients.
    env.dialogs().clear();
    // 0 turns the forced failure off. Both new clients now count as added, so the broken run left
    // neither behind.
    importer.setFailureAfterRows(0);
    QCOMPARE(importer.run(file).added, 2);
}

void TestClientImport::windowImportsAndMovesReports() {
    TestEnv env;
    store::Database& db = env.withDatabase();
    withImportDatabase(env);
    // The window opens at the data folder.
    writeFile(env.path(QStringLiteral("CLI.Cad")), mixedFile());
    writeFile(env.path(QStringLiteral("SUM.Rap")), "J RESUMO\r\n");
    std::unique_ptr<ui::ZavDialog> w(
        ui::WindowCatalog::create(bankfiles::IncomingFile::ClientList, nullptr));
    // Set before show, because the window needs the data folder when it opens to list its files.
    ui::setRunContext(w.get(), &env.context());
    w->show();
    // Two passes, so that events posted while the first one runs are handled too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* files = w->findChild<QListWidget*>(QStringLiteral("File1"));
    // Only the client list and the report are offered; Import.Mdb lies in the same folder but is
    // not listed.
    QCOMPARE(files->count(), 2);

    auto choose = [&](const QString& name) {
        QListWidgetItem* item = files->findItems(name, Qt::MatchExactly).first();
        // The click goes to the viewport because that is the widget which receives mouse events in
        // an item view, and item rectangles are in its coordinates.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(item).center());
    };
    // A report has no clients to import: F10 only moves it to Ret_Proc, with a single message and
    // the register untouched.
    choose(QStringLiteral("SUM.Rap"));
    QTest::keyClick(w.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(), QStringList{"Retorno Processado, Arquivo Transferido."});
    QVERIFY(clients(db).isEmpty());
    QVERIFY(QFile::exists(env.path(QStringLiteral("Ret_Proc/SUM.Rap"))));

    env.dialogs().clear();
    choose(QStringLiteral("CLI.Cad"));
    QTest::keyClick(w.get(), Qt::Key_F10);
    // The register is empty here, so all three valid accounts are added and none is skipped.
    QCOMPARE(env.dialogs().texts(),
             (QStringList{kSeeLog, kImported,
                          "6 linha(s) lida(s):\r3 cliente(s) incluído(s);\r3 conta(s) recusada(s);\r"
                          "0 linha(s) com conta já cadastrada."}));
    QCOMPARE(clients(db).size(), 3);
    // The list is read again after each move, so neither file is offered a second time.
    QCOMPARE(files->count(), 0);
}

void TestClientImport::batchRun_data() {
    // %D stands for the data folder, which does not exist yet when the rows are built; batchRun
    // puts the real path in. The codes are 0 for a finished import, 1 for one that could not be
    // made and 2 for wrong arguments.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("importDb");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("printed");
    // Six lines: 1 added, 3 refused, 2 already registered.
    QTest::newRow("imports") << QStringList{"--data", "%D", "importar", "--arquivo", "%D/L.Cad"}
                             << true << 0 << 1
                             << "6 linha(s) lida(s):\n1 cliente(s) incluído(s);\n3 conta(s) "
                                "recusada(s);\n2 linha(s) com conta já cadastrada.\n";
    QTest::newRow("no Import.Mdb") << QStringList{"--data", "%D", "importar", "--arquivo", "%D/L.Cad"}
                                   << false << 1 << 0 << "Import.Mdb";
    // X.Cad is never written; the folder only has L.Cad.
    QTest::newRow("no file") << QStringList{"--data", "%D", "importar", "--arquivo", "%D/X.Cad"}
                             << true << 1 << 0 << "arquivo não encontrado";
    QTest::newRow("no --arquivo") << QStringList{"--data", "%D", "importar"} << true << 2 << 0
                                  << "falta --arquivo";
    QTest::newRow("a company is no option here")
        << QStringList{"--data", "%D", "importar", "--convenio", "4321", "--arquivo", "%D/L.Cad"}
        << true << 2 << 0 << "importar aceita só --arquivo";
}

void TestClientImport::batchRun() {
    QFETCH(QStringList, args);
    QFETCH(bool, importDb);
    QFETCH(int, code);
    QFETCH(int, added);
    QFETCH(QString, printed);
    TestEnv env;
    env.withDatabase();
    // The command line opens the database itself, so the fixture's register is closed first.
    store::closeRegister(env.db());
    if (importDb)
        withImportDatabase(env);
    // 1.234.566 and 12.345.674 are there already.
    {
        // The block ends this connection before the run starts. An account alone is enough for a
        // client to count as registered.
        store::DbError error;
        store::Database db = store::Database::open(env.path(QStringLiteral("ZAV.mdb")),
                                                   store::databasePassword(), &error);
        db.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente) VALUES ('1.234.566'), "
                               "('12.345.674')"));
    }
    writeFile(env.path(QStringLiteral("L.Cad")), mixedFile());
    for (QString& a : args) a.replace(QStringLiteral("%D"), env.folder());
    args.prepend(QStringLiteral("zav"));
    QString out, err;
    QTextStream o(&out), e(&err);
    // No value means that the arguments were not taken as a batch command; -1 equals none of the
    // expected codes, so that case fails the test.
    QCOMPARE(test::runCommandLine(args, o, e).value_or(-1), code);
    // Results on the standard output, refusals on the error stream.
    QVERIFY2((code == 0 ? out : err).contains(printed), qPrintable(out + "|" + err));
    store::DbError error;
    store::Database db = store::Database::open(env.path(QStringLiteral("ZAV.mdb")),
                                               store::databasePassword(), &error);
    // Takes off the two clients put in above.
    QCOMPARE(::clients(db).size() - 2, added);
    // Only a successful run moves the file away; after any refusal it is still there to be tried
    // again.
    QCOMPARE(QFile::exists(env.path(QStringLiteral("L.Cad"))), code != 0);
}

// The window test needs widgets, so this program runs with a full QApplication.
QTEST_MAIN(TestClientImport)
#include "tst_clientimport.moc"
