// A data folder that names a database server: "servidor" tries it before it names it, the
// batch runs then use its register, and each kind of fault says what it is.

#include <QFile>
#include <QProcess>
#include <QtTest>

#include "bankfiles/Batch.h"
#include "store/Installation.h"
#include "store/LotRowCount.h"
#include "store/ServerSchema.h"
#include "store/Store.h"
#include "support/Files.h"
#include "store/ServerRegister.h"
#include "support/CommandLineRun.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

using namespace zav;

class TestServerRuns : public QObject {
    Q_OBJECT
private slots:
    void tlsOffTheMachine_data();
    void tlsOffTheMachine();
    void namedOnlyAfterTried_data();
    void namedOnlyAfterTried();
    void batchRunsUseTheServersRegister();
    void theRegisterIsMadeOnceForEveryDesk();
    void backupIsTheServersOwn();
    void registerMovedToAnEmptyServer();
    void refusedMoveLeavesTheServerEmpty();
};

void TestServerRuns::tlsOffTheMachine_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("required");
    QTest::newRow("socket folder") << "host=/run/postgresql dbname=zav" << false;
    QTest::newRow("localhost address") << "postgresql://localhost:5433/zav" << false;
    QTest::newRow("loopback") << "host=127.0.0.1,::1 dbname=zav" << false;
    QTest::newRow("office server") << "postgresql://servidor.escritorio/zav" << true;
    QTest::newRow("one of two hosts away") << "host=localhost,10.0.0.5 dbname=zav" << true;
}

// Off the local machine the connection is TLS or nothing, whatever the text asks for.
void TestServerRuns::tlsOffTheMachine() {
    QFETCH(QString, connection);
    QFETCH(bool, required);
    qputenv("PGHOST", "localhost");
    QCOMPARE(store::ServerAddress::parse(connection).requiresTls(), required);
    QVERIFY(store::ServerAddress::parse(connection).isValid());
}

void TestServerRuns::namedOnlyAfterTried_data() {
    QTest::addColumn<QString>("connection");  // %1: the test server, %2: a new empty database
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("printed");
    QTest::newRow("empty database") << "%1 dbname=%2" << 0 << "Registro criado no servidor";
    QTest::newRow("password in the text")
        << "postgresql://zav:segredo@localhost/x" << 1 << "A conexão não pode conter a senha";
    QTest::newRow("missing database") << "%1 dbname=nao_existe" << 1 << "não tem esse banco de dados";
    QTest::newRow("another program's tables") << "%1 dbname=%2 options=-csearch_path=outro" << 1
                                              << "tem tabelas de outro programa";
    QTest::newRow("nobody there") << "host=127.0.0.1 port=1 dbname=x connect_timeout=2" << 4 << "não responde";
    QTest::newRow("a server without TLS") << "%1 dbname=%2 host=127.0.0.1 sslmode=require" << 1
                                          << "não oferece conexão cifrada (TLS)";
}

void TestServerRuns::namedOnlyAfterTried() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    QFETCH(QString, connection);
    QFETCH(int, code);
    QFETCH(QString, printed);
    test::TestEnv env;
    test::ServerDatabase database;
    {
        // Another program's table, in a schema of its own the connection can be pointed at.
        store::DbError error;
        store::Database other = store::Database::connect(database.connection(), &error);
        QVERIFY(other.execServerText(QStringLiteral("CREATE SCHEMA outro")));
        QVERIFY(other.execServerText(QStringLiteral("CREATE TABLE outro.pedidos (n integer)")));
    }
    connection = connection.arg(test::testServer(), database.name());
    const test::CommandRun run = test::runInFolder(env.folder(), {"servidor", "--conexao", connection});
    QCOMPARE(run.code, code);
    QVERIFY2((code == 0 ? run.out : run.err).contains(printed), qPrintable(run.out + run.err));
    QCOMPARE(store::serverConnection(), code == 0 ? connection : QString());
    QVERIFY(!QFile::exists(env.path(QStringLiteral("ZAV.mdb"))));
    const test::CommandRun shown = test::runInFolder(env.folder(), {"servidor"});
    QCOMPARE(shown.code, 0);
    QVERIFY2(shown.out.contains(code == 0 ? QStringLiteral("está no servidor ") : QStringLiteral("está no arquivo ")),
             qPrintable(shown.out));
    // The place shown never holds a password, nor the connection's other settings.
    QVERIFY(!shown.out.contains(QStringLiteral("segredo")));
}

// The same batch runs as on the file, on the server's register, and their refusals alike.
void TestServerRuns::batchRunsUseTheServersRegister() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    test::TestEnv env;
    test::ServerDatabase database;
    QCOMPARE(test::runInFolder(env.folder(), {"servidor", "--conexao", database.connection()}).code, 0);
    QFile list(env.path(QStringLiteral("CLIENTES.Cad")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QByteArray("MARIA DA SILVA").leftJustified(30, ' ') + QByteArray("ID1").leftJustified(25, ' ') +
               QByteArray("0001234566    ") + "\r\n");
    list.close();
    const test::CommandRun imported = test::runInFolder(env.folder(), {"importar", "--arquivo", list.fileName()});
    QVERIFY2(imported.code == 0, qPrintable(imported.err));
    QVERIFY2(imported.out.contains(QStringLiteral("1 cliente(s) incluído(s)")), qPrintable(imported.out));
    store::DbError error;
    store::Database db = store::Database::connect(database.connection(), &error);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes")).toString(),
             QStringLiteral("MARIA DA SILVA").leftJustified(30));  // as the file keeps it
    const test::CommandRun refused = test::runInFolder(env.folder(), {"remessa", "--convenio", "9999", "--lote", "1"});
    QCOMPARE(refused.code, 1);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("ZAV.mdb"))));
}

// Two desks naming an empty database at once: one makes the register, the other finds it made.
void TestServerRuns::theRegisterIsMadeOnceForEveryDesk() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    test::TestEnv env;
    test::ServerDatabase database;
    store::ServerOpenOutcome first, second;
    store::Database a = store::openServerRegister(database.connection(), &first);
    store::Database b = store::openServerRegister(database.connection(), &second);
    QVERIFY(a.isOpen() && b.isOpen());
    QVERIFY(first.made);
    QVERIFY(!second.made && !second.upgraded);
    // An older register is upgraded by the desk that opens it.
    QVERIFY(a.setUserVersion(9));
    store::ServerOpenOutcome third;
    store::Database c = store::openServerRegister(database.connection(), &third);
    QVERIFY(c.isOpen());
    QVERIFY(third.upgraded);
    QVERIFY(a.setUserVersion(99));
    store::ServerOpenOutcome newer;
    QVERIFY(!store::openServerRegister(database.connection(), &newer).isOpen());
    QCOMPARE(int(newer.status), int(store::ServerOpenOutcome::Status::Newer));
}

// copia-seguranca and restaurar say what to run; what they say gives a copy that opens as the
// register, with what it held.
void TestServerRuns::backupIsTheServersOwn() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    test::TestEnv env;
    test::ServerDatabase database;
    QCOMPARE(test::runInFolder(env.folder(), {"servidor", "--conexao", database.connection()}).code, 0);
    {
        store::DbError error;
        store::Database db = store::Database::connect(database.connection(), &error);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES ('1', 'ÁLVARO')")));
    }
    for (const QStringList& line : {QStringList{"copia-seguranca", "--destino", env.path("copia")},
                                    QStringList{"restaurar", "--origem", env.path("copia")}}) {
        const test::CommandRun run = test::runInFolder(env.folder(), line);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("pg_dump -Fc -f zav.dump \"%1\"").arg(database.connection())),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(env.path("copia")));
    }
    const QString dump = env.path(QStringLiteral("zav.dump"));
    QCOMPARE(QProcess::execute(QStringLiteral("pg_dump"), {"-Fc", "-f", dump, database.connection()}), 0);
    test::ServerDatabase restored;
    QCOMPARE(QProcess::execute(QStringLiteral("pg_restore"), {"--no-owner", "-d", restored.connection(), dump}), 0);
    store::ServerOpenOutcome opened;
    store::Database db = store::openServerRegister(restored.connection(), &opened);
    QVERIFY(db.isOpen());
    QVERIFY(!opened.made);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT CL_Nome_Ordem FROM ZAV_Clientes")).toString(),
             QStringLiteral("ALVARO") + QChar(1) + QStringLiteral("ÁLVARO"));
}

namespace {

QStringList rowsOf(store::Database& db, const char* sql) {
    QStringList rows;
    store::Statement st = db.prepare(QString::fromLatin1(sql));
    while (st.next()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c) cells << (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

// The folder's file copied into an empty server database, table by table as it was; the file
// untouched; a database that holds anything refused.
void TestServerRuns::registerMovedToAnEmptyServer() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    test::TestEnv env;
    store::Database& file = env.withDatabase();
    QVERIFY(file.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, EM_Sigla) "
                                     "VALUES (3, 'EMPRESA ÁGUA', '4321', 'EA')")));
    QVERIFY(file.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Agencia) VALUES "
                                     "('1.234.566', 'Ágata', NULL), ('12.345.674', 'BETO', '0001')")));
    QVERIFY(file.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, "
                                     "RM_Vlr_Debito, RM_Dta_Vencimento, RM_Cod_Retorno) VALUES "
                                     "(7, 3, 37, '1.234.566', 123456, '2024-03-10', NULL), "
                                     "(9, 3, 37, '12.345.674', 1, '2024-03-10', '00')")));
    store::closeRegister(file);
    const QByteArray before = test::fileBytes(env.path(QStringLiteral("ZAV.mdb")));
    test::ServerDatabase database;
    const test::CommandRun run = test::runInFolder(env.folder(), {"migrar", "--para", database.connection()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("ZAV_Remessas: 2 linha(s)")), qPrintable(run.out));
    QCOMPARE(test::fileBytes(env.path(QStringLiteral("ZAV.mdb"))), before);
    QCOMPARE(store::serverConnection(), QString());  // the folder goes on with its file

    store::DbError error;
    store::Database moved = store::Database::connect(database.connection(), &error);
    file = store::openInstallationDatabase(env.path(QStringLiteral("ZAV.mdb")), &error);
    for (const char* sql : {"SELECT EM_Codigo, EM_Nome, EM_Cod_Convenio, EM_Sigla FROM ZAV_Empresa ORDER BY rowid",
                            "SELECT CL_Cta_Corrente, CL_Nome, CL_Nome_Ordem, CL_Agencia FROM ZAV_Clientes ORDER BY rowid",
                            "SELECT RM_Id, RM_NSA_Rem, RM_Cta_Corrente, RM_Vlr_Debito, RM_Dta_Vencimento, "
                            "RM_Cod_Retorno FROM ZAV_Remessas ORDER BY rowid",
                            "SELECT PR_Remessa, PR_Retorno FROM ZAV_Parametro",
                            "SELECT CR_Codigo, CR_Descricao FROM ZAV_Cod_Retorno ORDER BY CR_Codigo"})
        QCOMPARE(rowsOf(moved, sql), rowsOf(file, sql));
    QCOMPARE(store::countedLotRows(moved, 37), qint64(2));
    // New rows go on after the moved numbers.
    QVERIFY(moved.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem) VALUES (3, 38)")));
    QCOMPARE(store::queryValue(moved, QStringLiteral("SELECT max(RM_Id) FROM ZAV_Remessas")).toInt(), 10);

    file.close();
    const test::CommandRun again = test::runInFolder(env.folder(), {"migrar", "--para", database.connection()});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QStringLiteral("não está vazio")), qPrintable(again.err));
}

// A row the server cannot take (text the file kept in a whole-number column) undoes the whole
// move: the server's database is as empty as before, and the message names the table.
void TestServerRuns::refusedMoveLeavesTheServerEmpty() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    test::TestEnv env;
    store::Database& file = env.withDatabase();
    QVERIFY(file.exec(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES ('1', 'ANA')")));
    QVERIFY(file.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_NSA_Rem, RM_Vlr_Debito) VALUES (1, '12,34')")));
    store::closeRegister(file);
    test::ServerDatabase database;
    const test::CommandRun run = test::runInFolder(env.folder(), {"migrar", "--para", database.connection()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("ZAV_Remessas: ")), qPrintable(run.err));
    store::DbError error;
    store::Database server = store::Database::connect(database.connection(), &error);
    QCOMPARE(int(store::serverRegisterState(server).kind), int(store::ServerRegisterState::Kind::Empty));
}

QTEST_MAIN(TestServerRuns)
#include "tst_serverruns.moc"
