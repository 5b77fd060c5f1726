// Several desks on one register on a server, each on a session of its own: the same return
// started on several desks at once is applied once, lots are numbered and built one at a time,
// a desk told to wait names who holds what it wants, and a desk cut off leaves nothing.

#include <QtTest>

#include <latch>
#include <thread>

#include "ReturnFixture.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Retorno.h"
#include "lots/LotCreation.h"
#include "store/FolderLock.h"
#include "store/LotRowCount.h"
#include "store/ServerLock.h"
#include "store/ServerRegister.h"
#include "support/TestServer.h"

#include <libpq-fe.h>
#include <unistd.h>

using namespace zav;
using namespace zav::bankfiles;
using namespace zav::test;

namespace {

// A desk: its own session on the register, its own dialogs, the folder's parameters.
struct Desk {
    explicit Desk(TestEnv& env)
        : db(store::Database::connect(store::serverConnection(), &error)),
          context(db, env.folder(), corveltaProfile()) {
        context.params = env.context().params;
        context.selectCompany(env.context().company());
    }
    store::DbError error;
    store::Database db;
    ScriptedDialogs dialogs;
    RunContext context;
};

// The fixture's register on the test server (TestEnv's server variant).
store::Database& serverFixture(TestEnv& env) {
    qputenv("ZAV_TEST_ENGINE", "servidor");
    store::Database& db = returnFixture(env);
    qunsetenv("ZAV_TEST_ENGINE");
    // The fixture gave its rows their numbers; new rows continue after them, as on the file.
    db.execServerText(QStringLiteral(
        "SELECT setval(pg_get_serial_sequence('zav_remessas', 'rm_id'), (SELECT max(RM_Id) FROM ZAV_Remessas))"));
    return db;
}

}  // namespace

class TestServerDesks : public QObject {
    Q_OBJECT
private slots:
    void init() { store::setFolderLockWait(20000); }
    void sameReturnOnSeveralDesksAtOnce_data();
    void sameReturnOnSeveralDesksAtOnce();
    void lotsOnFourDesksAtOnce();
    void waitingDeskNamesTheHolder();
    void deskCutOffLeavesNothing();
};

void TestServerDesks::sameReturnOnSeveralDesksAtOnce_data() {
    QTest::addColumn<int>("desks");
    QTest::newRow("two desks") << 2;
    QTest::newRow("four desks") << 4;
}

void TestServerDesks::sameReturnOnSeveralDesksAtOnce() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    QFETCH(int, desks);
    TestEnv env;
    store::Database& db = serverFixture(env);
    const QString path = env.path(QStringLiteral("Ret_Proc/R1.Dbt"));  // stays there for every desk
    writeFile(path, joinLines({returnHeader("4321", 90), accountRecord('C', "0001234566"),
                               resultRecord("2", "01"), trailer(4)}));
    QList<ReturnStatus> statuses(desks, ReturnStatus::NotHandled);
    std::latch start(desks);
    std::vector<std::thread> runs;
    for (int i = 0; i < desks; ++i) {
        runs.emplace_back([&, i] {
            Desk desk(env);
            ReturnProcessor processor(desk.context, desk.dialogs);
            start.arrive_and_wait();
            statuses[i] = processor.process(path).status;
        });
    }
    for (std::thread& run : runs) run.join();
    QCOMPARE(statuses.count(ReturnStatus::Processed), 1);
    QCOMPARE(statuses.count(ReturnStatus::AlreadyApplied), desks - 1);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Ret_Aplicado")).toInt(), 1);
    // Applied once: ANA's second unanswered row (3) is still unanswered.
    QCOMPARE(tableRows(db).mid(0, 3), (QStringList{"1|30|NULL|NULL|NULL|NULL",
                                                   "2|01|2024-03-15|2024-03-15|90|R1.Dbt",
                                                   "3|NULL|NULL|NULL|NULL|NULL"}));
    // The server itself refuses a second record of the same return.
    store::Statement again = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Ret_Aplicado (RA_Nm_Arquivo, RA_Tamanho, RA_Identidade) SELECT 'X', 1, "
        "RA_Identidade FROM ZAV_Ret_Aplicado"));
    QVERIFY(!again.exec());
    QCOMPARE(again.error().code & 0xff, 19);
}

// Four desks given the same next number: one lot is built, the others are told it exists; the
// counter holds the lot's rows.
void TestServerDesks::lotsOnFourDesksAtOnce() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    TestEnv env;
    store::Database& db = serverFixture(env);
    const qint64 next = lots::proposeLotNumber(db, nullptr).value_or(0);
    QCOMPARE(next, qint64(38));
    QList<lots::LotOutcome> outcomes(4);
    std::latch start(4);
    std::vector<std::thread> runs;
    for (int i = 0; i < 4; ++i) {
        runs.emplace_back([&, i] {
            Desk desk(env);
            lots::LotWriter writer(desk.db);
            start.arrive_and_wait();
            outcomes[i] = writer.write({qint32(next), 1, 0}, lots::LotSource::allClients());
        });
    }
    for (std::thread& run : runs) run.join();
    int written = 0;
    for (const lots::LotOutcome& o : outcomes) {
        if (o.status == lots::LotOutcome::Status::Written) {
            ++written;
            QCOMPARE(o.written, qint64(2));
        } else {
            QCOMPARE(o.error.message, QStringLiteral("Lote Solicitado já existe. Processo cancelado."));
        }
    }
    QCOMPARE(written, 1);
    QCOMPARE(store::countedLotRows(db, next), qint64(2));
    QCOMPARE(lots::proposeLotNumber(db, nullptr).value_or(0), next + 1);
}

void TestServerDesks::waitingDeskNamesTheHolder() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    TestEnv env;
    serverFixture(env);
    Desk holder(env);
    store::Transaction held(holder.db);
    QVERIFY(store::lockForTransaction(holder.db, QStringLiteral("lotes"), QStringLiteral("A criação de lotes")).held);
    Desk waiting(env);
    store::setFolderLockWait(300);
    lots::LotWriter writer(waiting.db);
    const lots::LotOutcome refused = writer.write({40, 1, 0}, lots::LotSource::allClients());
    QCOMPARE(refused.status, lots::LotOutcome::Status::Failed);
    QVERIFY2(refused.error.message.startsWith(QStringLiteral("A criação de lotes está em uso por ") +
                                              store::deskName() + QStringLiteral(" desde ")),
             qPrintable(refused.error.message));
    QCOMPARE(refused.error.code, 5);
    // Readers never wait.
    QCOMPARE(store::queryValue(waiting.db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas")).toInt(), 3);
}

// A desk whose session ends in the middle of its transaction (killed, or its network gone):
// the server undoes what it wrote and lets its lock go at once.
void TestServerDesks::deskCutOffLeavesNothing() {
    ZAV_SKIP_WITHOUT_SERVER(true);
    TestEnv env;
    store::Database& db = serverFixture(env);
    {
        Desk cut(env);
        store::Transaction tx(cut.db);
        QVERIFY(store::lockForTransaction(cut.db, QStringLiteral("lotes"), QStringLiteral("A criação de lotes")).held);
        QVERIFY(cut.db.exec(QStringLiteral("INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente) "
                                           "VALUES (1, 50, '1.234.566')")));
        ::close(PQsocket(cut.db.serverHandle()));  // the connection is gone, as with a killed desk
    }
    store::setFolderLockWait(2000);
    Desk next(env);
    lots::LotWriter writer(next.db);
    QCOMPARE(writer.write({50, 1, 0}, lots::LotSource::allClients()).status, lots::LotOutcome::Status::Written);
    QCOMPARE(store::countedLotRows(db, 50), qint64(2));
}

QTEST_MAIN(TestServerDesks)
#include "tst_serverdesks.moc"
