// How the cost grows from a register of a million clients to one of ten million ("bench/run
// scale"; not part of the default run: the ten-million set takes about 8 GB of bench-data and a
// long build the first time). Both are data sets of BenchData.h: the register in no particular
// account order, a lot of every client, its return. For each size, on fresh copies of its
// folder:
// - the remittance, "zav remessa" from the start of its process to its exit;
// - the return in no particular order, "zav retorno", likewise;
// - then, on the folder the return left, in this process as the windows do it: the client list's
//   opening and its search of an account (ClientList.h), and the opening of the return's critique
//   (its totals and first page read, page 1 drawn).
// Each figure is the best of three rounds, the two sizes measured in each round (in turn first),
// and printed for both sizes with the ratio ten million over a million ("*.growth_10m") and, for
// the runs, the peak memory's growth ("*.rss.growth_10m"; the windows' is this process's peak after
// the ten-million rounds over that after the first million round).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "BenchData.h"
#include "BenchSupport.h"
#include "ClientList.h"
#include "bankfiles/BankProfile.h"
#include "reports/DebitCritique.h"
#include "reports/PainterSurface.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Installation.h"
#include "store/Store.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;
constexpr int kSizes[] = {1000000, 10000000};

bench::ChildRun command(const QString& folder, const QString& name, const QString& option,
                        const QString& value) {
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder, name,
                            QStringLiteral("--convenio"), QString::fromLatin1(bench::kAgreement),
                            option, value},
                           QString(), folder + QStringLiteral("/console.txt"));
}

// The figures of one size: seconds (or ms) of every round, and the runs' smallest peak.
struct Figures {
    std::map<QString, QList<double>> times;
    std::map<QString, double> peakMb;
    double windowsMb = 0;  // this process's peak after the rounds of this size
};

void keepPeak(Figures& f, const QString& name, double mb) {
    auto it = f.peakMb.find(name);
    f.peakMb[name] = it == f.peakMb.end() ? mb : std::min(it->second, mb);
}

// The critique's opening on the return the folder's database holds: totals and first page read,
// page 1 drawn; ms, or -1 when it fails.
double critiqueOpen(store::Database& db) {
    QImage image = reports::previewImage(QSize(reports::kA4Width, reports::kA4Height));
    reports::PainterSurface surface(image);
    QElapsedTimer timer;
    timer.start();
    reports::DebitReturnRows rows;
    if (!rows.loadFirstPage(db, 1)) return -1;
    const auto page =
        reports::Imprimir_Retorno_aux(surface, 1, bench::returnFileName(), 1, db, &rows);
    if (page.status != reports::DebitCritiquePage::Drawn) return -1;
    return timer.nsecsElapsed() / 1e6;
}

// The windows' figures on the folder a return run left.
bool measureWindows(const QString& folder, int clients, Figures& f, ScriptedDialogs& dialogs) {
    store::setProgramFolder(folder);
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
        store::databasePassword(), &error);
    if (!db.isOpen()) return false;
    {
        RunContext context(db, folder, bankfiles::corveltaProfile());
        const bench::ClientListTimes t = bench::measureClientList(
            context, bench::registerAccount(clients / 2), dialogs, QStringLiteral("scale.clients"),
            clients);
        f.times[QStringLiteral("clients.open")] << t.openMs;
        f.times[QStringLiteral("clients.search")] << t.searchMs;
    }
    const double critique = critiqueOpen(db);
    if (critique < 0) return false;
    f.times[QStringLiteral("critique.dbt.open")] << critique;
    store::closeRegister(db);
    return true;
}

// One round of one size: the remittance, then the return and the windows on what it left.
bool measureRound(const bench::DataSet& set, const QString& shuffled, const QString& folder,
                  Figures& f, ScriptedDialogs& dialogs) {
    QDir(folder).removeRecursively();
    if (!bench::makeProgramFolder(set, folder, true, false)) return false;
    const bench::ChildRun remittance = command(folder, QStringLiteral("remessa"),
                                               QStringLiteral("--lote"), QString::number(bench::kLot));
    if (!remittance.ok) {
        bench::printConsole("the remittance failed", folder);
        return false;
    }
    f.times[QStringLiteral("remittance.command")] << remittance.seconds;
    keepPeak(f, QStringLiteral("remittance"), remittance.peakMb);

    QDir(folder).removeRecursively();
    const QString target = bench::ediReturnFolder(folder) + QLatin1Char('/') + bench::returnFileName();
    if (!bench::makeProgramFolder(set, folder, true, true) || !QFile::remove(target) ||
        !QFile::copy(shuffled, target))
        return false;
    const bench::ChildRun ret = command(folder, QStringLiteral("retorno"),
                                        QStringLiteral("--arquivo"), bench::returnFileName());
    if (!ret.ok) {
        bench::printConsole("the return failed", folder);
        return false;
    }
    f.times[QStringLiteral("return.command")] << ret.seconds;
    keepPeak(f, QStringLiteral("return"), ret.peakMb);
    const bool windows = measureWindows(folder, set.clients, f, dialogs);
    QDir(folder).removeRecursively();
    return windows;
}

void printFigures(const Figures& one, const Figures& ten) {
    for (const auto& [name, times] : one.times) {
        const QString unit = name.endsWith(QLatin1String("command")) ? QStringLiteral("s")
                                                                     : QStringLiteral("ms");
        const double small = bench::best(times);
        const double large = bench::best(ten.times.at(name));
        bench::print(name + QStringLiteral(".1m"), small, unit);
        bench::print(name + QStringLiteral(".10m"), large, unit);
        bench::print(name + QStringLiteral(".growth_10m"), large / small, QStringLiteral("x"));
    }
    for (const auto& [name, mb] : one.peakMb) {
        bench::print(name + QStringLiteral(".rss.1m"), mb, QStringLiteral("MB"));
        bench::print(name + QStringLiteral(".rss.10m"), ten.peakMb.at(name), QStringLiteral("MB"));
        bench::print(name + QStringLiteral(".rss.growth_10m"), ten.peakMb.at(name) - mb,
                     QStringLiteral("MB"));
    }
    bench::print(QStringLiteral("windows.rss.growth_10m"), ten.windowsMb - one.windowsMb,
                 QStringLiteral("MB"));
}

}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    if (argc == 4 && std::strcmp(argv[1], "--shuffle") == 0) {
        QCoreApplication app(argc, argv);
        return bench::writeShuffledReturn(QString::fromLocal8Bit(argv[2]),
                                          QString::fromLocal8Bit(argv[3]))
                   ? 0
                   : 1;
    }
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    QTemporaryDir work;
    bench::DataSet sets[2];
    QString shuffled[2];
    Figures figures[2];
    for (int s = 0; s < 2; ++s) {
        sets[s] = bench::dataSet(kSizes[s]);
        if (sets[s].cache.isEmpty()) return 1;
        shuffled[s] = work.filePath(QStringLiteral("shuffled-%1.Dbt").arg(kSizes[s]));
        if (!bench::runChild({QCoreApplication::applicationFilePath(), QStringLiteral("--shuffle"),
                              sets[s].cache, shuffled[s]})
                 .ok)
            return 1;
    }
    const QString folder = work.filePath(QStringLiteral("program"));
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 ? 1 - k : k;
            if (!measureRound(sets[s], shuffled[s], folder, figures[s], dialogs)) {
                std::fprintf(stderr, "round %d of %d clients failed\n", round + 1, kSizes[s]);
                return 1;
            }
            // The windows' memory: the first million round alone, then all of them.
            if (s == 0 && round == 0) figures[0].windowsMb = bench::peakRssMb();
            std::fprintf(stderr, "round %d, %d clients: remittance %s s, return %s s\n", round + 1,
                         kSizes[s],
                         bench::number(figures[s].times[QStringLiteral("remittance.command")].last(), 2)
                             .constData(),
                         bench::number(figures[s].times[QStringLiteral("return.command")].last(), 2)
                             .constData());
        }
    }
    figures[1].windowsMb = bench::peakRssMb();
    printFigures(figures[0], figures[1]);
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (!shown.isInput) bench::print(QStringLiteral("scale.error.message"), 1, QString());
    Dialogs::setInstance(nullptr);
    return bench::exitStatus();
}
