/*
 * Runs the program's batch commands remessa, retorno and validar and checks four things: the exit
 * status, the stream a message goes to, the files left in the folders and the rows in the
 * database. Most tests build a TestEnv with a fixture, call the command line inside this process
 * through batch(), then read the outcome over a new connection from reopen(). Two tests start the
 * built zav program instead, because a kill and a real exit status need a separate process. The
 * statuses checked throughout are 0 done, 1 refused or failed, 2 wrong usage and 3 nothing to
 * process.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "support/CommandLineRun.h"
#include "ReturnFixture.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Batch.h"
#include "bankfiles/Retorno.h"
#include "store/Store.h"
#include "store/BankChoice.h"
#include "store/FolderLock.h"
#include "store/Installation.h"

using namespace zav;
using namespace zav::test;

namespace {

// Runs the batch command line in this process; "%D" stands for the program's folder.
CommandRun batch(const TestEnv& env, QStringList args) {
    // The rows of returnRuns_data are built before the TestEnv that will run them exists, so they
    // can only carry the mark. The list is taken by value, which lets a caller reuse one base list
    // for several runs.
    for (QString& a : args) a.replace(QStringLiteral("%D"), env.folder());
    return runCommand(args);
}

// A new connection to the database file shows what a run left there, independently of the
// fixture's own connection.
store::Database reopen(const TestEnv& env) {
    store::DbError error;
    return store::Database::open(env.path(QStringLiteral("ZAV.mdb")), store::databasePassword(),
                                 &error);
}

}  // namespace

// Qt Test calls each private slot as a test; a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. Every test builds its own TestEnv, so no
// database state passes from one to the next.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void notABatchRun();
    void batchRegisterMakesTheRunsContext();
    void relativeParameterIsTheDataFolders();
    void returnRuns_data();
    void returnRuns();
    void remittanceRuns();
    void validateRun();
    void killedRunLeavesTheDatabaseAsBefore();
    void programExitStatuses_data();
    void programExitStatuses();
};

void TestBatch::notABatchRun() {
    TestEnv env;
    QString text;
    QTextStream out(&text);
    // The word remessa stands where the value of --data goes, so it is taken as a folder and no
    // command is left. The result is then empty, which tells the caller that this was not a batch
    // run.
    QVERIFY(!test::runCommandLine(
        {QStringLiteral("zav"), QStringLiteral("--data"), QStringLiteral("remessa")}, out, out));
    // Both stream arguments are the same object, so one check covers results and errors.
    QVERIFY(text.isEmpty());
}

// The register of a batch run: the program's folder, the parameters as stored, the bank the
// database names, the agreement's company; the folder is let go with it.
void TestBatch::batchRegisterMakesTheRunsContext() {
    TestEnv env;
    returnFixture(env);
    QVERIFY(store::storeBankCode(env.db(), QStringLiteral("001")));
    // A copy, taken while the fixture's register is still open, to compare with what the batch
    // register reads back.
    const Parameters stored = env.context().params;
    store::closeRegister(env.db());
    QString text;
    QTextStream err(&text);
    // Declared outside the block so that it outlives the register: the same lock is tried while
    // the register is open and again after it is gone.
    store::FolderLock other;
    {
        bankfiles::BatchRegister reg;
        // An empty result means success; otherwise the result holds the exit status to end with.
        QVERIFY2(!reg.open(err), qPrintable(text));
        RunContext& context = reg.context();
        // Compares addresses: the context must refer to the register's own connection, not to a
        // second one.
        QCOMPARE(&context.db, &reg.db());
        QVERIFY(context.db.isOpen());
        QCOMPARE(context.folder, env.folder());
        QCOMPARE(context.params.remessa, stored.remessa);
        QCOMPARE(context.params.retorno, stored.retorno);
        QCOMPARE(context.paramsInvalid, 0);
        QCOMPARE(bankfiles::profileOf(context).code, QStringLiteral("001"));
        QVERIFY(!context.company().isChosen());

        // value_or(-1) turns an unexpected success into a value that cannot pass for kExitRefused.
        QCOMPARE(reg.openCompany(QStringLiteral("9999"), env.dialogs(), err).value_or(-1), kExitRefused);
        QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Empresa não cadastrada...")});
        QVERIFY(!context.company().isChosen());
        // A refused agreement leaves the register usable, so a second call on the same object can
        // still choose the company.
        QVERIFY(!reg.openCompany(QStringLiteral("4321"), env.dialogs(), err));
        QCOMPARE(context.company().code, qint16(1));
        QCOMPARE(context.company().sigla, QStringLiteral("AB"));
        QCOMPARE(context.company().convenio, QStringLiteral("4321"));
        QCOMPARE(context.company().nome, QStringLiteral("EMPRESA TESTE"));
        QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Busy);
    }
    // The block's end destroyed the register, and that alone must free the folder; there is no
    // explicit close.
    QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    other.release();
    // Stays empty even though 9999 was refused above: that message goes through the dialogs, not
    // through this stream.
    QCOMPARE(text, QString());
}

// A parameter stored relative (a database edited by hand) names a place in the data folder, as
// it did when the program worked from that folder, wherever the run was started.
void TestBatch::relativeParameterIsTheDataFolders() {
    TestEnv env;
    returnFixture(env);
    Parameters relative = env.context().params;
    // Only the bare name is stored. Opening the register must turn it into a path under the data
    // folder, and must not count it among the invalid parameters.
    relative.retorno = QStringLiteral("Retornos");
    env.setParameters(relative);
    store::closeRegister(env.db());
    QString text;
    QTextStream err(&text);
    bankfiles::BatchRegister reg;
    QVERIFY2(!reg.open(err), qPrintable(text));
    QCOMPARE(reg.context().params.retorno, env.path(QStringLiteral("Retornos")));
    QCOMPARE(reg.context().paramsInvalid, 0);
}

// Most setup words can be combined, as in "ret taken", because returnRuns looks for them with
// contains(); nobody, cut, remittance and no-folder are compared whole. A new word must therefore
// not contain another one, such as ret or rel, by accident.
void TestBatch::returnRuns_data() {
    QTest::addColumn<QString>("setup");  // files placed in PR_Retorno, or "no-folder"
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");   // a text the run printed
    QTest::addColumn<QString>("stream");  // where: "out" (results) or "err" (all else)
    QTest::addColumn<QString>("row1");    // RM_Id 1 afterwards: return code | NSA | file

    const QStringList base{"--data", "%D", "retorno", "--convenio", "4321"};
    QTest::newRow("one file by name") << "ret" << base + QStringList{"--arquivo", "RET.Dbt"} << 0
                                      << "Fim do processamento do arquivo: RET.Dbt"
                                      << "out" << "00|77|RET.Dbt";
    QTest::newRow("its closing counts, on the results' stream")
        << "ret" << base + QStringList{"--arquivo", "RET.Dbt"} << 0
        << "1 débito(s) efetuado(s);" << "out" << "00|77|RET.Dbt";
    // The relative path finds the file only because the word cwd makes returnRuns change the
    // current directory to edi before the run.
    QTest::newRow("a path from the caller's folder")
        << "ret cwd" << base + QStringList{"--arquivo", "retorno/RET.Dbt"} << 0
        << "Fim do processamento do arquivo: RET.Dbt"
        << "out" << "00|77|RET.Dbt";
    // Without --arquivo the run takes the files it finds in the folder, here RET.Dbt and RET.rel,
    // and both must be gone from it afterwards.
    QTest::newRow("every file of the folder")
        << "ret rel" << base << 0 << "Retorno Processado, Arquivo Transferido."
        << "out" << "00|77|RET.Dbt";
    // Having nothing to do is a result, not an error: it has its own status, 3, and its message
    // goes to the results' stream.
    QTest::newRow("empty folder: nothing to process")
        << "" << base << 3 << "zav: nada a processar: não há arquivo Cad, Dbt, Rap ou Rel em "
        << "out" << "NULL|NULL|NULL";
    // Only the moved file gets the new name; the row keeps RET.Dbt, the name under which the file
    // was processed.
    QTest::newRow("its name taken in Ret_Proc: moved beside it")
        << "ret taken" << base + QStringList{"--arquivo", "RET.Dbt"} << 0
        << "A pasta Ret_Proc já tem um arquivo RET.Dbt; este foi movido para lá como RET-2.Dbt."
        << "out" << "00|77|RET.Dbt";
    QTest::newRow("no record applies: refused whole")
        << "nobody" << base << 1
        << "Nenhum registro do arquivo NOBODY.Dbt pôde ser aplicado; nada foi processado e o "
           "arquivo não foi movido."
        << "err" << "NULL|NULL|NULL";
    // A repeated file still ends with 0 and leaves the folder, but row 1 must keep the values set
    // after the first application.
    QTest::newRow("a file applied before")
        << "ret applied" << base + QStringList{"--arquivo", "RET.Dbt"} << 0
        << "O arquivo RET.Dbt já foi processado (como OLD.Dbt) em " << "out" << "01|12|OLD.Dbt";
    QTest::newRow("a file cut short")
        << "cut" << base << 1 << "O arquivo CUT.Dbt está incompleto: "
        << "err" << "NULL|NULL|NULL";
    QTest::newRow("unknown agreement")
        << "ret" << QStringList{"--data", "%D", "retorno", "--convenio", "9999"} << 1
        << "Empresa não cadastrada..."
        << "err" << "NULL|NULL|NULL";
    QTest::newRow("refused header")
        << "remittance" << base << 1 << "Este arquivo não é um retorno..."
        << "err" << "NULL|NULL|NULL";
    QTest::newRow("missing file") << "" << base + QStringList{"--arquivo", "NONE.Dbt"} << 1
                                  << "NONE.Dbt: arquivo não encontrado."
                                  << "err" << "NULL|NULL|NULL";
    // With no --criar-pastas the question counts as answered no, so an unattended run ends with
    // status 1 instead of waiting.
    QTest::newRow("missing folder, no answer")
        << "no-folder" << base << 1 << "(sem resposta nas opções: não)"
        << "err" << "NULL|NULL|NULL";
    QTest::newRow("missing folder, refused")
        << "no-folder" << base + QStringList{"--criar-pastas", "nao"} << 1
        << "Processo de retorno cancelado." << "err" << "NULL|NULL|NULL";
    // The new folder is empty, so the run goes on to status 3. The question and its answer go to
    // the error stream although nothing failed, which keeps the results' stream for results.
    QTest::newRow("missing folder, created: the answer is no result")
        << "no-folder" << base + QStringList{"--criar-pastas", "sim"} << 3
        << "Quer que crie um novo ditório vazio?\n(sim)" << "err"
        << "NULL|NULL|NULL";
    // This row and the next two are usage errors: status 2, with the database left as it was.
    QTest::newRow("no agreement") << "ret" << QStringList{"--data", "%D", "retorno"} << 2
                                  << "falta --convenio"
                                  << "err" << "NULL|NULL|NULL";
    QTest::newRow("unknown option") << "ret" << base + QStringList{"--lotes", "3"} << 2 << "lotes"
                                    << "err" << "NULL|NULL|NULL";
    QTest::newRow("bad answer") << "ret" << base + QStringList{"--criar-pastas", "talvez"} << 2
                                << "--criar-pastas aceita sim ou nao"
                                << "err" << "NULL|NULL|NULL";
}

// Builds the state named by setup, runs the command once, then checks the text, the status, row 1
// and the folder. The fixture is made anew for each row of the table.
void TestBatch::returnRuns() {
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, stream);
    QFETCH(QString, row1);
    TestEnv env;
    store::Database& fixture = returnFixture(env);
    const QString folder = env.context().params.retorno;
    // The trailer's count includes the header and the trailer itself: header, one result and
    // trailer make 3.
    if (setup.contains(QLatin1String("ret")))
        writeFile(folder + QStringLiteral("/RET.Dbt"),
                  joinLines({returnHeader(), resultRecord("1"), trailer(3)}));
    if (setup.contains(QLatin1String("taken")))
        writeFile(env.path(QStringLiteral("Ret_Proc/RET.Dbt")), "older");
    if (setup.contains(QLatin1String("rel")))
        writeFile(folder + QStringLiteral("/RET.rel"), "report");
    if (setup.contains(QLatin1String("applied"))) {
        // Applied once as OLD.Dbt, row 1 changed since: the same bytes must change nothing.
        bankfiles::ReturnProcessor(env.context(), env.dialogs()).process(
            [&] {
                const QString old = folder + QStringLiteral("/OLD.Dbt");
                QFile::copy(folder + QStringLiteral("/RET.Dbt"), old);
                return old;
            }());
        // 01 and 12 differ from the 00 and 77 that RET.Dbt would write, so a second application
        // would show in row 1.
        QVERIFY(fixture.exec(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = '01', RM_NSA_Ret = 12, "
            "RM_Nm_Arq_Ret = 'OLD.Dbt' WHERE RM_Id = 1")));
    }
    // A well-formed file whose single record matches no row: it names id 1, but with 0007654321.
    if (setup == QLatin1String("nobody"))
        writeFile(folder + QStringLiteral("/NOBODY.Dbt"),
                  joinLines({returnHeader(), resultRecord("1", "00", "20240315", "0007654321"),
                             trailer(3)}));
    // The trailer is left out, which is how the run can tell that the file is incomplete.
    if (setup == QLatin1String("cut"))
        writeFile(folder + QStringLiteral("/CUT.Dbt"), joinLines({returnHeader(), resultRecord("1")}));
    if (setup == QLatin1String("remittance"))
        writeFile(folder + QStringLiteral("/REM.Dbt"), joinLines({returnHeader("4321", 1, '1')}));
    if (setup == QLatin1String("no-folder"))
        QDir(folder).removeRecursively();
    if (setup.contains(QLatin1String("cwd")))
        QDir::setCurrent(env.path(QStringLiteral("edi")));

    const CommandRun run = batch(env, args);
    const QString& printed = stream == QLatin1String("out") ? run.out : run.err;
    // Checked before the status, so that a failing row shows both streams and not just two
    // numbers.
    QVERIFY2(printed.contains(shown), qPrintable("out: " + run.out + "\nerr: " + run.err));
    // A refusal or an error never reaches the standard output.
    if (code != 0 && code != 3)
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QCOMPARE(run.code, code);
    store::Database db = reopen(env);
    // In SQL, joining text with a NULL gives NULL for the whole string. ifnull keeps the three
    // parts apart, so an untouched row reads NULL|NULL|NULL.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT ifnull(RM_Cod_Retorno, 'NULL') || '|' "
                                                  "|| ifnull(RM_NSA_Ret, 'NULL') || '|' || "
                                                  "ifnull(RM_Nm_Arq_Ret, 'NULL') FROM "
                                                  "ZAV_Remessas WHERE RM_Id = 1"))
                 .toString(),
             row1);
    // A processed file must have been moved away, including one recognised as applied before.
    if (code == 0 && setup.contains(QLatin1String("ret")))
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    // Of the three no-folder rows, the two ending in 1 must not create the folder; the one
    // answered sim ends in 3 and must.
    if (setup == QLatin1String("no-folder"))
        QCOMPARE(QFileInfo(folder).isDir(), code != 1);
    // Refused whole means no trace: the file stays where it was and no applied file is recorded.
    if (setup == QLatin1String("nobody")) {
        QVERIFY(QFile::exists(folder + QStringLiteral("/NOBODY.Dbt")));
        QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Ret_Aplicado")).toInt(), 0);
    }
}

// One environment serves the whole sequence, so each step starts from the files and rows the
// previous one left; the order of the steps matters.
void TestBatch::remittanceRuns() {
    TestEnv env;
    returnFixture(env, false);
    const QString file = env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"));
    const QString copy = env.context().params.remessa + QStringLiteral("/DAAB0037.Txt");
    // Takes away the folder the remittance is written to, so that the run has to ask whether to
    // create it.
    QDir(env.path(QStringLiteral("Remessas/CV004321"))).removeRecursively();
    const QStringList base{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "37"};

    // The company folder is missing: without an answer nothing is written.
    CommandRun run = batch(env, base);
    QCOMPARE(run.code, 1);
    QVERIFY(!QFile::exists(file));
    // Refused by the answer: the refusal goes with the errors, the output stays empty.
    run = batch(env, base + QStringList{"--criar-pastas", "nao"});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral(" . Retorne com o diretório. Processo de geração da "
                                             "remessa cancelado.")),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());

    run = batch(env, base + QStringList{"--criar-pastas", "sim"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("O arquivo foi gerado com sucesso...")),
             qPrintable(run.out + run.err));
    QVERIFY(!run.out.contains(QStringLiteral("(sim)")));
    // The run succeeded, yet its question and answer belong to the error stream; the check before
    // this one makes sure they did not reach the results.
    QVERIFY(run.err.contains(QStringLiteral("Quer que crie um novo ditório vazio?\n(sim)")));
    const QByteArray written = fileBytes(file);
    // Each record takes 152 bytes with its line end, so four records make 608.
    QCOMPARE(written.size(), 4 * 152);  // header, two debits, trailer
    QCOMPARE(fileBytes(copy), written);

    // Generated already: the replace question needs its answer.
    writeFile(file, "older");
    QCOMPARE(batch(env, base).code, 1);
    QCOMPARE(batch(env, base + QStringList{"--substituir", "nao"}).code, 1);
    QCOMPARE(fileBytes(file), QByteArray("older"));
    QCOMPARE(batch(env, base + QStringList{"--substituir", "sim"}).code, 0);
    QCOMPARE(fileBytes(file).size(), 4 * 152);

    // A lot of another company, and a lot that is no number.
    run = batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "36"});
    // The lot must first succeed, so that the refusal below can only come from the change of
    // company.
    QCOMPARE(run.code, 0);  // lot 36 is company 1's too
    store::Database db = reopen(env);
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Emp = 2 WHERE RM_NSA_Rem = 36"));
    // Closed before the next run, which opens the same database itself.
    db.close();
    run = batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "36"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("não é da empresa")));
    // A lot that is not a number is wrong usage, status 2; a valid number belonging to another
    // company is a refusal, status 1.
    QCOMPARE(batch(env, QStringList{"--data", "%D", "remessa", "--convenio", "4321", "--lote", "x"})
                 .code,
             2);
}

// validar lists every field the bank would refuse, and says so in its status.
void TestBatch::validateRun() {
    TestEnv env;
    returnFixture(env, false);
    const QString file = env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"));
    // validar needs a file to read, so a good remittance is generated first; everything below
    // checks that file or a damaged copy of it.
    QCOMPARE(batch(env, {"--data", "%D", "remessa", "--convenio", "4321", "--lote", "37", "--criar-pastas", "sim"}).code, 0);
    const QStringList validate{"--data", "%D", "validar", "--arquivo", file};
    CommandRun run = batch(env, validate);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral(": 4 registro(s) conferido(s) com as regras do banco 857 CORVELTA 04: nenhum erro.")),
             qPrintable(run.out + run.err));
    // With no warnings to count, --estrito changes nothing.
    QCOMPARE(batch(env, validate + QStringList{"--estrito"}).code, 0);

    // A header whose agreement is not the one given is told, and passes unless --estrito.
    run = batch(env, validate + QStringList{"--convenio", "9999"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Linha 1, colunas 003 a 022, registro A: aviso: convênio \"4321\" não é o da empresa (\"9999\")\n")),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral(": 4 registro(s) conferido(s) com as regras do banco 857 CORVELTA 04: nenhum erro, 1 aviso(s).")));
    QCOMPARE(batch(env, validate + QStringList{"--convenio", "9999", "--estrito"}).code, 1);

    QByteArray bytes = fileBytes(file);
    bytes.replace(152 + 44, 8, "20261399");        // line 2: the due date
    bytes.replace(2 * 152 + 67, 2, "77");          // line 3: the currency
    writeFile(file, bytes);
    run = batch(env, validate);
    QCOMPARE(run.code, 1);
    // Only the first two lines are compared: the errors come in file order, ahead of the closing
    // summary.
    QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 2),
             (QStringList{QStringLiteral("Linha 2, colunas 045 a 052, registro E: data de vencimento inválida"),
                          QStringLiteral("Linha 3, colunas 068 a 069, registro E: código da moeda inválido (03 real, 01 UFIR)")}));
    QVERIFY(run.out.contains(QStringLiteral(": 2 erro(s) em 4 registro(s) (banco 857 CORVELTA 04).")));
    // Errors and warnings are counted apart, and the errors alone give status 1, without
    // --estrito.
    run = batch(env, validate + QStringList{"--convenio", "9999"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.contains(QStringLiteral(": 2 erro(s) e 1 aviso(s) em 4 registro(s) (banco 857 CORVELTA 04).")));

    // A file that does not exist is a failure, 1; leaving out --arquivo is wrong usage, 2.
    QCOMPARE(batch(env, {"--data", "%D", "validar", "--arquivo", env.path(QStringLiteral("nada.txt"))}).code, 1);
    QCOMPARE(batch(env, {"--data", "%D", "validar"}).code, 2);
}

// Kills a real run in the middle of its transaction, checks that neither the database nor the
// file's place changed, then repeats the run to show that nothing left behind gets in its way.
void TestBatch::killedRunLeavesTheDatabaseAsBefore() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the zav program is not built next to the tests");
    TestEnv env;
    store::Database& db = returnFixture(env);
    // Large enough to keep the run's transaction open while the test notices it and kills the
    // process; with few rows the run could end first.
    constexpr int kRows = 300000;
    {
        // A single transaction and one prepared statement keep inserting 300000 rows quick, since
        // SQLite would otherwise commit each row by itself.
        store::Transaction tx(db);
        store::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, "
                                      "RM_Cta_Corrente) VALUES (?1, 1, 50, '1.234.566')"));
        for (int id = 100; id < 100 + kRows; ++id) QVERIFY(insert.bindAll(id).exec());
        QVERIFY(tx.commit());
    }
    // The rows above were inserted with lot number 50, the one marked here.
    markSent(env, 50);
    const QString path = env.context().params.retorno + QStringLiteral("/BIG.Dbt");
    {
        // The block closes the file at its end, so that all of it is written out before the other
        // process reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(returnHeader() + "\r\n" + accountRecord('C', "0001234566") + "\r\n");
        for (int id = 100; id < 100 + kRows; ++id)
            file.write(resultRecord(QByteArray::number(id)) + "\r\n");
        // 300003 in all: header, C record, 300000 results and the trailer.
        file.write(trailer(kRows + 3) + "\r\n");
    }
    const QString sum =
        QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_Cod_Retorno IS NOT NULL");
    QCOMPARE(store::queryValue(db, sum).toInt(), 0);
    // The other process must be able to open the same folder and database.
    store::closeRegister(env.db());

    // Killed while its transaction is writing: the journal is there.
    QProcess run;
    run.start(program, {QStringLiteral("--data"), env.folder(), QStringLiteral("retorno"),
                        QStringLiteral("--convenio"), QStringLiteral("4321"),
                        QStringLiteral("--arquivo"), path});
    QVERIFY(run.waitForStarted());
    // SQLite keeps its rollback journal beside the database under this name while a transaction
    // writes, so the file's presence shows that the run has begun to change data.
    const QString journal = env.path(QStringLiteral("ZAV.mdb-journal"));
    QElapsedTimer waited;
    waited.start();
    // Ends when the journal appears, when the process stops by itself, or after 60 seconds.
    while (!QFileInfo::exists(journal) && run.state() == QProcess::Running &&
           waited.elapsed() < 60000)
        QThread::msleep(1);
    QVERIFY2(run.state() == QProcess::Running, "the run ended before it could be interrupted");
    // Lets the transaction get further into its writes before the kill.
    QThread::msleep(50);
    // On Unix this is SIGKILL, so the program gets no chance to roll back or tidy up.
    run.kill();
    QVERIFY(run.waitForFinished());

    store::Database after = reopen(env);
    // Opening and reading the database makes SQLite undo the unfinished transaction from the
    // journal, so no row has a return code.
    QCOMPARE(store::queryValue(after, sum).toInt(), 0);
    // The file must still be in its folder, or the run could not be repeated.
    QVERIFY(QFile::exists(path));
    after.close();

    const CommandRun again =
        batch(env, {"--data", "%D", "retorno", "--convenio", "4321", "--arquivo", path});
    QCOMPARE(again.code, 0);
    after = reopen(env);
    // Every F record, plus the one row the C record marks.
    QCOMPARE(store::queryValue(after, sum).toInt(), kRows + 1);
    QVERIFY(!QFile::exists(path));
}

// Rows for the built program. An empty err is a check in itself: nothing at all may reach stderr,
// as in the row that ends with 3.
void TestBatch::programExitStatuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");  // a text on stderr; empty: stderr stays empty
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("unknown option") << QStringList{"--nada"} << 2 << "zav: opção desconhecida: --nada";
    QTest::newRow("batch run without agreement")
        << QStringList{"--data", "%D", "retorno"} << 2 << "falta --convenio";
    // Never the windowed program: the list of commands, and status 2.
    QTest::newRow("unknown command") << QStringList{"--data", "%D", "apagar-tudo"} << 2
                                     << "comando desconhecido: apagar-tudo\n\nComandos: remessa, retorno";
    QTest::newRow("nothing to process")
        << QStringList{"--data", "%D", "retorno", "--convenio", "4321"} << 3 << "";
}

void TestBatch::programExitStatuses() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    // Skipped, not failed, when the program is missing, so the suite can also run without it.
    if (!QFileInfo(program).isExecutable())
        QSKIP("the zav program is not built next to the tests");
    TestEnv env;
    returnFixture(env);
    store::closeRegister(env.db());
    // These arguments go straight to a process and not through batch(), so the folder mark is
    // replaced here.
    for (QString& a : args) a.replace(QStringLiteral("%D"), env.folder());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the program start on a machine with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.start(program, args);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitCode(), code);
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    if (err.isEmpty())
        QCOMPARE(errors, QString());
    else
        QVERIFY2(errors.contains(err), qPrintable(errors));
    // Ties the help text to the statuses the tests expect: each of 0 to 3 must have its line.
    if (args.first() == QLatin1String("--help")) {
        // One table of every status the program ends with.
        const QString help = QString::fromUtf8(run.readAllStandardOutput());
        for (const char* line : {"\n  0  feito", "\n  1  recusado ou falhou", "\n  2  uso errado",
                                 "\n  3  nada a processar"})
            QVERIFY2(help.contains(QString::fromUtf8(line)), line);
    }
}

// Sets up a QCoreApplication without any GUI, which also makes applicationDirPath() usable above.
// The moc file is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
