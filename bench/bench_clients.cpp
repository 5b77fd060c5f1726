// The client list on a small and on a large register: opening the window with its first
// screen of rows, ordering by name (a heading click) and finding an account ("Pesquisa"), each
// for 10,000 and 1,000,000 clients. Prints the times and the million-over-ten-thousand ratios,
// and how much the peak memory grew from the small register to the large one. Times are the
// best of five rounds, each round measuring both sizes on a freshly opened connection; the
// registers (clients registered in no particular account order) are built by a child process,
// outside the measured memory.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "ClientList.h"
#include "bankfiles/BankProfile.h"
#include "registers/ui/ListaClientes.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/Installation.h"
#include "store/RowCount.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

constexpr int kRuns = 5;

// Runs in a child process (--build), so that the memory the build takes is not counted as the
// list's. Prints the account of the middle client.
bool buildRegister(const QString& folder, int clients, QString* middleAccount) {
    store::setProgramFolder(folder);
    const QString file = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    store::DbError error;
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) return false;
    store::Database db = store::Database::open(file, store::databasePassword(), &error);
    // The rows go into the delivered database; the upgrade then builds the order indexes over
    // them in one sort each and the row counter from one count, as on a first start.
    store::Transaction tx(db);
    store::Statement insert = db.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, "
        "CL_Selecionado) VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    // Registered in no particular account order, as a user's register grows.
    std::vector<int> order(clients);
    for (int i = 0; i < clients; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20261231));
    for (int k = 0; k < clients; ++k) {
        const int i = order[k];
        insert.reset();
        const QString account = bench::validAccount(i);
        if (i == clients / 2) *middleAccount = account;
        // Names in an order of their own, so that ordering by name moves every row.
        insert.bindAll(account, QStringLiteral("CLIENTE %1").arg((qint64(i) * 48271) % 2147483647),
                       QStringLiteral("ID%1").arg(i), QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!insert.exec()) return false;
    }
    if (!tx.commit()) return false;
    if (!store::upgradeDatabase(db) || !store::ensureRowCounter(db, QStringLiteral("ZAV_Clientes")))
        return false;
    store::closeRegister(db);
    return true;
}

// Builds the register in a child process; the middle client's account through middleAccount.
bool buildInChild(const QString& folder, int clients, QString* middleAccount) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--build"), folder, QString::number(clients)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return false;
    *middleAccount = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    return !middleAccount->isEmpty();
}

// Opens the register in folder into the run's connection, as a start of the program does.
bool openRegister(const QString& folder, store::Database& into) {
    store::setProgramFolder(folder);
    store::DbError error;
    into = store::Database::open(store::programPath(QString::fromLatin1(store::kDatabaseFile)),
                                 store::databasePassword(), &error);
    return into.isOpen();
}

double minOf(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

struct Register {
    int clients = 0;
    QTemporaryDir dir;
    QString middle;
    std::vector<double> open, sort, search;
    double firstOpenMs = 0;  // the first opening, on a freshly opened connection
    double rssMb = 0;        // peak memory after its first round
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && QByteArray(argv[1]) == "--build") {
        QCoreApplication app(argc, argv);
        store::setDatabasePassword(QStringLiteral("bench"));
        QString middle;
        if (!buildRegister(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), &middle))
            return 1;
        std::printf("%s\n", qPrintable(middle));
        return 0;
    }
    QApplication app(argc, argv);
    store::setDatabasePassword(QStringLiteral("bench"));
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    // Both registers are built first; then each round opens the connection to one and measures,
    // then the other, so that the two sizes meet the same conditions of the machine. Times are
    // the best of kRuns rounds.
    Register small, large;
    small.clients = 10000;
    large.clients = 1000000;
    for (Register* r : {&small, &large}) {
        QElapsedTimer build;
        build.start();
        if (!buildInChild(r->dir.path(), r->clients, &r->middle)) {
            bench::print(QStringLiteral("clients.error"), r->clients, QStringLiteral("rows"));
            return 1;
        }
        bench::print(QStringLiteral("clients.build.%1").arg(r->clients), build.elapsed() / 1000.0,
                     QStringLiteral("s"));
    }
    for (int run = 0; run < kRuns; ++run) {
        for (Register* r : {&small, &large}) {
            store::Database db;
            if (!openRegister(r->dir.path(), db)) {
                bench::print(QStringLiteral("clients.error"), r->clients, QStringLiteral("rows"));
                return 1;
            }
            RunContext context(db, r->dir.path(), bankfiles::corveltaProfile());
            const bench::ClientListTimes t = bench::measureClientList(
                context, r->middle, dialogs, QStringLiteral("clients"), r->clients);
            store::closeRegister(db);
            if (run == 0) {
                r->firstOpenMs = t.openMs;
                r->rssMb = bench::peakRssMb();
            }
            r->open.push_back(t.openMs);
            r->sort.push_back(t.sortMs);
            r->search.push_back(t.searchMs);
        }
    }
    // Memory: what the large register added over the small one, and anything the later rounds
    // kept.
    large.rssMb = std::max(large.rssMb, bench::peakRssMb());

    const auto ms = QStringLiteral("ms");
    bench::print(QStringLiteral("clients.open.10k"), minOf(small.open), ms);
    bench::print(QStringLiteral("clients.open.1m"), minOf(large.open), ms);
    bench::print(QStringLiteral("clients.open.first.10k"), small.firstOpenMs, ms);
    bench::print(QStringLiteral("clients.open.first.1m"), large.firstOpenMs, ms);
    bench::print(QStringLiteral("clients.sort.10k"), minOf(small.sort), ms);
    bench::print(QStringLiteral("clients.sort.1m"), minOf(large.sort), ms);
    bench::print(QStringLiteral("clients.search.10k"), minOf(small.search), ms);
    bench::print(QStringLiteral("clients.search.1m"), minOf(large.search), ms);
    bench::print(QStringLiteral("clients.open.ratio"), minOf(large.open) / minOf(small.open), QStringLiteral("x"));
    bench::print(QStringLiteral("clients.sort.ratio"), minOf(large.sort) / minOf(small.sort), QStringLiteral("x"));
    bench::print(QStringLiteral("clients.search.ratio"), minOf(large.search) / minOf(small.search),
                 QStringLiteral("x"));
    bench::print(QStringLiteral("clients.rss.growth"), large.rssMb - small.rssMb, QStringLiteral("MB"));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (!shown.isInput) bench::print(QStringLiteral("clients.error.message"), 1, QString());
    Dialogs::setInstance(nullptr);
    return bench::exitStatus();
}
