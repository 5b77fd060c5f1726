// The client list on a small and on a large register: opening the window with its first
// screen of rows, ordering by name (a heading click) and finding an account ("Pesquisa"), each
// for 10,000 and 1,000,000 clients. Prints the times and the million-over-ten-thousand ratios,
// and how much the peak memory grew from the small register to the large one. Times are the
// best of five runs; the registers are built by a child process, outside the measured memory.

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
#include <vector>

#include "BenchSupport.h"
#include "app/Dialogs.h"
#include "app/RowCount.h"
#include "app/State.h"
#include "registers/ui/ListaClientes.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr int kRuns = 5;

// Eight-digit accounts with a right check digit, in rising order.
QString accountFor(qint64 i) {
    const QString prefix = QStringLiteral("%1").arg(1000000 + i * 8, 7, 10, QLatin1Char('0'));
    for (int d = 0; d < 10; ++d) {
        const QString account = Formata_Conta(prefix + QString::number(d));
        if (Valida_Conta(account)) return account;
    }
    return {};
}

// Runs in a child process (--build), so that the memory the build takes is not counted as the
// list's. Prints the account of the middle client.
bool buildRegister(const QString& folder, int clients, QString* middleAccount) {
    store::setProgramFolder(folder);
    const QString file = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    store::DbError error;
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) return false;
    store::setMainDb(store::Database::open(file, store::databasePassword(), &error));
    store::Database& db = store::mainDb();
    // The rows go into the delivered database; the upgrade then builds the order indexes over
    // them in one sort each and the row counter from one count, as on a first start.
    store::Transaction tx(db);
    store::Statement insert = db.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, "
        "CL_Selecionado) VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    for (int i = 0; i < clients; ++i) {
        insert.reset();
        const QString account = accountFor(i);
        if (i == clients / 2) *middleAccount = account;
        // Names in an order of their own, so that ordering by name moves every row.
        insert.bindAll(account, QStringLiteral("CLIENTE %1").arg((qint64(i) * 48271) % 2147483647),
                       QStringLiteral("ID%1").arg(i), QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!insert.exec()) return false;
    }
    if (!tx.commit()) return false;
    if (!store::upgradeDatabase(db) || !ensureRowCounter(db, QStringLiteral("ZAV_Clientes")))
        return false;
    store::closeMainDb();
    return true;
}

// Builds the register in a child process and opens it as the main connection.
bool openBuiltRegister(const QString& folder, int clients, QString* middleAccount) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--build"), folder, QString::number(clients)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return false;
    *middleAccount = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    store::setProgramFolder(folder);
    store::DbError error;
    store::setMainDb(store::Database::open(
        store::programPath(QString::fromLatin1(store::kDatabaseFile)), store::databasePassword(),
        &error));
    return store::mainDb().isOpen() && !middleAccount->isEmpty();
}

void click(QWidget* widget, const QPoint& at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

void settle(QWidget* window) {
    QCoreApplication::processEvents();
    window->grab();  // paints the first screen of rows
}

double minOf(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

struct Figures {
    double openMs = 0, sortMs = 0, searchMs = 0, rssMb = 0;
    double firstOpenMs = 0;  // the first opening on a freshly opened connection
};

Figures measure(int clients, ScriptedDialogs& dialogs) {
    Figures f;
    QTemporaryDir dir;
    QString middle;
    QElapsedTimer build;
    build.start();
    if (!openBuiltRegister(dir.path(), clients, &middle)) {
        bench::print(QStringLiteral("clients.error"), clients, QStringLiteral("rows"));
        return f;
    }
    bench::print(QStringLiteral("clients.build.%1").arg(clients), build.elapsed() / 1000.0,
                 QStringLiteral("s"));

    std::vector<double> open, sort, search;
    for (int run = 0; run < kRuns; ++run) {
        resetState();
        QElapsedTimer t;
        t.start();
        ui::ListaClientes list;
        list.show();
        while (list.model()->rowCount() == 0 || list.countLabel()->text().isEmpty())
            QCoreApplication::processEvents();
        settle(&list);
        open.push_back(t.nsecsElapsed() / 1e6);

        QHeaderView* header = list.grid()->horizontalHeader();
        const QPoint nameHeading(header->sectionViewportPosition(1) + 5, header->height() / 2);
        t.restart();
        click(header->viewport(), nameHeading);
        settle(&list);
        sort.push_back(t.nsecsElapsed() / 1e6);
        if (state().sortColumn != QLatin1String("CL_Nome"))
            bench::print(QStringLiteral("clients.error.sort"), clients, QStringLiteral("rows"));

        dialogs.answerInput(middle);
        t.restart();
        press(list.grid(), Qt::Key_F4);
        settle(&list);
        search.push_back(t.nsecsElapsed() / 1e6);
        if (list.currentKey().toString() != middle)
            bench::print(QStringLiteral("clients.error.search"), clients, QStringLiteral("rows"));
        list.reject();
    }
    f.openMs = minOf(open);
    f.firstOpenMs = open.front();
    f.sortMs = minOf(sort);
    f.searchMs = minOf(search);
    store::closeMainDb();
    f.rssMb = bench::peakRssMb();
    return f;
}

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

    const Figures small = measure(10000, dialogs);
    const Figures large = measure(1000000, dialogs);
    const auto ms = QStringLiteral("ms");
    bench::print(QStringLiteral("clients.open.10k"), small.openMs, ms);
    bench::print(QStringLiteral("clients.open.1m"), large.openMs, ms);
    bench::print(QStringLiteral("clients.open.first.10k"), small.firstOpenMs, ms);
    bench::print(QStringLiteral("clients.open.first.1m"), large.firstOpenMs, ms);
    bench::print(QStringLiteral("clients.sort.10k"), small.sortMs, ms);
    bench::print(QStringLiteral("clients.sort.1m"), large.sortMs, ms);
    bench::print(QStringLiteral("clients.search.10k"), small.searchMs, ms);
    bench::print(QStringLiteral("clients.search.1m"), large.searchMs, ms);
    bench::print(QStringLiteral("clients.open.ratio"), large.openMs / small.openMs, QStringLiteral("x"));
    bench::print(QStringLiteral("clients.sort.ratio"), large.sortMs / small.sortMs, QStringLiteral("x"));
    bench::print(QStringLiteral("clients.search.ratio"), large.searchMs / small.searchMs,
                 QStringLiteral("x"));
    bench::print(QStringLiteral("clients.rss.growth"), large.rssMb - small.rssMb, QStringLiteral("MB"));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (!shown.isInput) bench::print(QStringLiteral("clients.error.message"), 1, QString());
    Dialogs::setInstance(nullptr);
    return 0;
}
