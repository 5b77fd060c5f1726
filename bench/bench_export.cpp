// Spreadsheets and the monthly summary at a million rows, as a user runs them.
//
// export.csv.vs_sqlcipher: the clients list as CSV ("zav relatorio clientes --csv") on the register
// of a million clients, timed from the start of its process to its exit, over the sqlcipher
// command-line tool writing the same rows in the same order as its own CSV (".mode csv", the same
// query, key, page size, page cache and temporary store as the program's connections), also from
// the start of its process. Each round gives each side a fresh copy of the same data folder; best
// of three rounds, the tool going first in every other one. Both files must hold the same number
// of lines.
// export.xlsx.rss.growth: the peak memory of "zav relatorio clientes --xlsx" on a million clients
// over its peak on 10,000 (constant-memory sheets: the rows leave memory as they are written).
// summary.open_1m: "Resumo de Débitos" over the lot of a million debits opened as the viewer opens
// it (the figures read, the pages laid out and page 1 drawn), best of three on a fresh connection.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include "bankfiles/BankProfile.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "reports/PageOutput.h"
#include "reports/SummaryReport.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/NameOrder.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;

bench::ChildRun ours(const QString& folder, const QString& option, const QString& out) {
    QFile::remove(out);
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder, QStringLiteral("relatorio"),
                            QStringLiteral("clientes"), option, out},
                           QString(), folder + QStringLiteral("/console.txt"));
}

// The tool's script: the program's engine settings, then the rows as its own CSV.
bool writeScript(const QString& script, const QString& out) {
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bench::toolSettings(store::databasePassword()) +
            ".headers on\n"
            ".mode csv\n"
            ".output " + out.toLocal8Bit() + "\n"
            "SELECT " + store::nameFromKeySql(QStringLiteral("ZAV_Clientes")).toUtf8() +
            " AS Nome, CL_Cta_Corrente AS \"Conta Corrente\" FROM ZAV_Clientes ORDER BY " +
            store::kClientNameOrder.toLatin1() + ", CL_Cta_Corrente;\n");
    return f.error() == QFileDevice::NoError;
}

bench::ChildRun tool(const QString& folder, const QString& script) {
    return bench::runChild({QStringLiteral("sqlcipher"), QStringLiteral("-batch"),
                            folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile)},
                           script);
}

qint64 lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 n = 0;
    char buffer[1 << 16];
    for (qint64 got; (got = f.read(buffer, sizeof buffer)) > 0;)
        for (qint64 i = 0; i < got; ++i) n += buffer[i] == '\n';
    return n;
}


// The summary as the viewer opens it, on a fresh connection: seconds, -1 when it fails.
double openSummary(const QString& folder) {
    store::setProgramFolder(folder);
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile), store::databasePassword(), &error);
    if (error.isError()) return -1;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<reports::ReportDocument> document = reports::debitSummaryReport(db, bankfiles::corveltaProfile());
    if (!document->paginate() || document->pageCount() < 1) return -1;
    const QImage page = reports::renderPage(
        document->pageSize(),
        [&document](QPainter& painter, int p) {
            reports::PainterCanvas canvas(painter);
            document->paintPage(canvas, p);
        },
        1, 1.0);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return page.isNull() ? -1 : seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::DataSet small = bench::dataSet(10000);
    const bench::DataSet large = bench::dataSet(1000000);
    if (small.cache.isEmpty() || large.cache.isEmpty()) return 1;

    QTemporaryDir work;
    const QString mine = work.filePath(QStringLiteral("program"));
    const QString theirs = work.filePath(QStringLiteral("tool"));
    const QString script = work.filePath(QStringLiteral("csv.sql"));
    const QString ourCsv = work.filePath(QStringLiteral("ours.csv"));
    const QString toolCsv = work.filePath(QStringLiteral("tool.csv"));
    const QString xlsx = work.filePath(QStringLiteral("ours.xlsx"));
    if (!writeScript(script, toolCsv)) return 1;

    QList<double> oursCsv, toolTimes, summary;
    double rssSmall = 1e9, rssLarge = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        QDir(mine).removeRecursively();
        QDir(theirs).removeRecursively();
        QFile::remove(toolCsv);
        if (!bench::makeProgramFolder(large, mine, true, false) || !bench::makeProgramFolder(large, theirs, true, false))
            return 1;
        bench::ChildRun o, t;
        if (round % 2) t = tool(theirs, script);
        o = ours(mine, QStringLiteral("--csv"), ourCsv);
        if (round % 2 == 0) t = tool(theirs, script);
        if (!o.ok) {
            bench::printConsole("the CSV of the clients failed", mine);
            return 1;
        }
        if (!t.ok) {
            std::fprintf(stderr, "the sqlcipher tool failed\n");
            return 1;
        }
        if (round == 0 && lines(ourCsv) != lines(toolCsv)) {
            std::fprintf(stderr, "the program wrote %lld lines, the tool %lld\n", lines(ourCsv), lines(toolCsv));
            bench::print(QStringLiteral("export.csv.error"), 1, QStringLiteral("x"));
            return 1;
        }
        oursCsv << o.seconds;
        toolTimes << t.seconds;

        // The XLSX's memory, on the large register and on the small one.
        const bench::ChildRun x = ours(mine, QStringLiteral("--xlsx"), xlsx);
        if (!x.ok) {
            bench::printConsole("the XLSX of the clients failed", mine);
            return 1;
        }
        rssLarge = std::min(rssLarge, x.peakMb);
        const QString smallFolder = work.filePath(QStringLiteral("small"));
        QDir(smallFolder).removeRecursively();
        if (!bench::makeProgramFolder(small, smallFolder, true, false)) return 1;
        const bench::ChildRun xs = ours(smallFolder, QStringLiteral("--xlsx"), xlsx);
        if (!xs.ok) {
            bench::printConsole("the XLSX of the small register failed", smallFolder);
            return 1;
        }
        rssSmall = std::min(rssSmall, xs.peakMb);

        // The summary over the million-row lot, in this process.
        const double s = openSummary(mine);
        if (s < 0) {
            std::fprintf(stderr, "the summary did not open\n");
            return 1;
        }
        summary << s;
    }
    const double ourBest = bench::best(oursCsv), toolBest = bench::best(toolTimes);
    bench::print(QStringLiteral("export.csv.1m.s"), ourBest, QStringLiteral("s"));
    bench::print(QStringLiteral("export.csv.sqlcipher.1m.s"), toolBest, QStringLiteral("s"));
    bench::print(QStringLiteral("export.csv.vs_sqlcipher"), ourBest / toolBest, QStringLiteral("x"));
    bench::print(QStringLiteral("export.xlsx.rss.10k"), rssSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("export.xlsx.rss.1m"), rssLarge, QStringLiteral("MB"));
    bench::print(QStringLiteral("export.xlsx.rss.growth"), rssLarge - rssSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("summary.open_1m"), bench::best(summary), QStringLiteral("s"));
    return 0;
}
