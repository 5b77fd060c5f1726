// The program's start as a user meets it, on a data folder of 10,000 clients with a 10,000-row
// lot and on one of 1,000,000 clients with a million-row lot: from the start of the process to
// the main window on screen, painted (every loading step of the main window: the compaction
// offer answered No, the instance and date checks, opening the database, the folders, the
// upgrade). Each run is a child process of this program doing what the program's main does, on
// a fresh copy of the data folder; best of five rounds, the two sizes alternating.
//
// startup.10k / startup.1m are the start a user meets day after day: the folder was used before
// and its last run ended cleanly after a check within the check period. startup.check_due.* is
// the start that runs the quick check first (a folder never opened here, a run that did not end,
// or a check a period old), once a period at most.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "BenchData.h"
#include "BenchSupport.h"
#include "app/ui/Menu.h"
#include "services/Dialogs.h"
#include "store/Installation.h"

using namespace zav;

namespace {

constexpr int kRounds = 5;

// The child: the main window's loading and showing, then it says so and ends at once.
int start(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZAV"));
    store::setProgramFolder(QString::fromLocal8Bit(argv[2]));
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    ScriptedDialogs dialogs;  // every question takes its default button: no compaction
    Dialogs::setInstance(&dialogs);
    ui::Menu::Options options;
    options.shortDate = QStringLiteral("31/12/2026");
    options.lockPath = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/instance.lock");
    ui::Menu menu(options);
    if (!menu.load()) {
        std::fprintf(stderr, "the loading ended: %s\n", qPrintable(dialogs.texts().join(u'|')));
        return 1;
    }
    if (const QScreen* screen = menu.screen()) menu.setGeometry(screen->availableGeometry());
    menu.showMaximized();
    menu.grab();
    std::printf("shown\n");
    std::fflush(stdout);
    _exit(0);  // the measure ends with the window on screen
}

// One start of the program in `folder`; -1 when it fails.
double measure(const QString& folder) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), folder});
    double seconds = -1;
    while (child.waitForReadyRead(-1)) {
        if (child.readAllStandardOutput().contains("shown")) {
            seconds = timer.nsecsElapsed() / 1e9;
            break;
        }
    }
    child.waitForFinished(-1);
    if (seconds < 0)
        std::fprintf(stderr, "the start failed: %s\n", child.readAllStandardError().constData());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) return start(argc, argv);
    QCoreApplication app(argc, argv);
    const bench::DataSet small = bench::dataSet(10000);
    const bench::DataSet large = bench::dataSet(1000000);
    if (small.cache.isEmpty() || large.cache.isEmpty()) return 1;

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("program"));
    QList<double> startSmall, startLarge, checkSmall, checkLarge;
    for (int round = 0; round < kRounds; ++round) {
        for (const bench::DataSet* set : {&small, &large}) {
            for (const bench::History history : {bench::History::UsedBefore, bench::History::CheckDue}) {
                QDir(folder).removeRecursively();
                if (!bench::makeProgramFolder(*set, folder, true, false, history)) return 1;
                const double seconds = measure(folder);
                if (seconds < 0) return 1;
                const bool due = history == bench::History::CheckDue;
                std::fprintf(stderr, "%d clients, round %d%s: %.2f s\n", set->clients, round + 1,
                             due ? ", check due" : "", seconds);
                if (due)
                    (set == &small ? checkSmall : checkLarge) << seconds;
                else
                    (set == &small ? startSmall : startLarge) << seconds;
            }
        }
    }
    const auto s = QStringLiteral("s");
    bench::print(QStringLiteral("startup.10k"), bench::best(startSmall), s);
    bench::print(QStringLiteral("startup.1m"), bench::best(startLarge), s);
    bench::print(QStringLiteral("startup.ratio"), bench::best(startLarge) / bench::best(startSmall),
                 QStringLiteral("x"));
    bench::print(QStringLiteral("startup.check_due.10k"), bench::best(checkSmall), s);
    bench::print(QStringLiteral("startup.check_due.1m"), bench::best(checkLarge), s);
    return bench::exitStatus();
}
