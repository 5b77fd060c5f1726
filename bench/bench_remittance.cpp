// Remittance of the million-row lot as a user runs it: the batch command "zav remessa", timed
// from the start of its process to its exit (opening, checks, generation, the EDI copy), beside
// the sqlcipher command-line tool writing the same E lines from the same file with one ordered
// printf SELECT (the same index walk), also from the start of its process. Each round gives each
// side a fresh copy of the same data folder; best of three rounds, the tool going first in every
// other one. The E lines of both must be the same bytes. The same is done with the folder a real
// bank's (BenchBank.h), whose debits need an agency: both sides' copies get agency 1487 on every
// row of the lot, and stay folders the program checked before, ahead of the timing
// ("remittance.command.vs_sqlcipher.real"). The program's
// peak memory is taken on the 10,000-row lot and on the million-row one: the generation streams
// the lot, so the difference must stay small.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "BenchBank.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;

QString remittancePath(const QString& folder) {
    return folder + QStringLiteral("/Remessas/CV004321/DABE0001.txt");
}

bench::ChildRun ours(const QString& folder) {
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder,
                            QStringLiteral("remessa"), QStringLiteral("--convenio"),
                            QString::fromLatin1(bench::kAgreement), QStringLiteral("--lote"),
                            QString::number(bench::kLot)},
                           QString(), folder + QStringLiteral("/console.txt"));
}

// The tool's script: the key and the program's engine settings (bench::toolSettings), then
// the E lines into out. With realBank, the lines as Banco do Brasil's profile writes them (the
// row's agency, the account's digits left-aligned in 14).
bool writeScript(const QString& script, const QString& out, bool realBank = false) {
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bench::toolSettings(store::databasePassword()) +
            ".headers off\n"
            ".mode list\n"
            ".separator \"\" \"\\r\\n\"\n"
            ".output " + out.toLocal8Bit() + "\n"
            + (realBank
                   ? QByteArray("SELECT printf('E%-25s%s%-14s%s%015d03%-60d%s0%014d    %d',"
                                " ifnull(RM_Id_Emp, ''), RM_Agencia,"
                                " replace(replace(RM_Cta_Corrente, '.', ''), '-', ''),")
                   : QByteArray("SELECT printf('E%-25s    %010d    %s%015d03%-60d%s0%014d    %d',"
                                " ifnull(RM_Id_Emp, ''),"
                                " CAST(replace(replace(RM_Cta_Corrente, '.', ''), '-', '') AS INTEGER),")) +
            " replace(RM_Dta_Vencimento, '-', ''), RM_Vlr_Debito, RM_Id,"
            " CASE WHEN RM_CNPJ_CPF IS NULL THEN '0' WHEN length(RM_CNPJ_CPF) = 11 THEN '2'"
            " ELSE '1' END,"
            " CAST(ifnull(RM_CNPJ_CPF, '0') AS INTEGER), RM_Cod_Movimento)"
            " FROM ZAV_Remessas WHERE RM_NSA_Rem = " + QByteArray::number(bench::kLot) +
            " ORDER BY RM_Cta_Corrente, RM_Id;\n");
    return f.error() == QFileDevice::NoError;
}

bench::ChildRun tool(const QString& folder, const QString& script) {
    return bench::runChild({QStringLiteral("sqlcipher"), QStringLiteral("-batch"),
                            folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile)},
                           script);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The copies just made reach the disk before either side runs: the program syncs the files it
// writes, and would otherwise wait behind the writing of the 800 MB the setup left in memory.
void settle() {
#ifdef Q_OS_UNIX
    ::sync();
#endif
}


}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    QCoreApplication app(argc, argv);
    const bench::DataSet small = bench::dataSet(10000);
    const bench::DataSet large = bench::dataSet(1000000);
    if (small.cache.isEmpty() || large.cache.isEmpty()) return 1;

    QTemporaryDir work;
    const QString mine = work.filePath(QStringLiteral("program"));
    const QString theirs = work.filePath(QStringLiteral("tool"));
    const QString script = work.filePath(QStringLiteral("select.sql"));
    const QString lines = work.filePath(QStringLiteral("tool_lines.txt"));
    if (!writeScript(script, lines)) return 1;
    // The same million-row lot in a real bank's folder, beside the tool writing that bank's lines.
    const QString realScript = work.filePath(QStringLiteral("select_real.sql"));
    const QString realLines = work.filePath(QStringLiteral("tool_lines_real.txt"));
    if (!writeScript(realScript, realLines, true)) return 1;

    QList<double> oursLarge, toolLarge, oursSmall, oursReal, toolReal;
    QByteArray realFile, realToolLines;
    double rssLarge = 1e9, rssSmall = 1e9;
    QByteArray ourFile, toolLines;
    for (int round = 0; round < kRounds; ++round) {
        // The small lot, for the memory it takes.
        QDir(mine).removeRecursively();
        if (!bench::makeProgramFolder(small, mine, true, false)) return 1;
        const bench::ChildRun s = ours(mine);
        if (!s.ok) {
            bench::printConsole("the remittance of the small lot failed", mine);
            return 1;
        }
        oursSmall << s.seconds;
        rssSmall = std::min(rssSmall, s.peakMb);

        QDir(mine).removeRecursively();
        QDir(theirs).removeRecursively();
        QFile::remove(lines);
        if (!bench::makeProgramFolder(large, mine, true, false) ||
            !bench::makeProgramFolder(large, theirs, true, false))
            return 1;
        settle();
        bench::ChildRun o, t;
        if (round % 2) t = tool(theirs, script);
        o = ours(mine);
        if (round % 2 == 0) t = tool(theirs, script);
        if (!o.ok) {
            bench::printConsole("the remittance of the large lot failed", mine);
            return 1;
        }
        if (!t.ok) {
            std::fprintf(stderr, "the sqlcipher command-line tool failed\n");
            return 1;
        }
        std::fprintf(stderr, "round %d: program %.2f s (%.0f MB), sqlcipher %.2f s\n", round + 1,
                     o.seconds, o.peakMb, t.seconds);
        oursLarge << o.seconds;
        toolLarge << t.seconds;
        rssLarge = std::min(rssLarge, o.peakMb);
        if (round == kRounds - 1) {
            ourFile = readAll(remittancePath(mine));
            toolLines = readAll(lines);
        }

        QDir(mine).removeRecursively();
        QDir(theirs).removeRecursively();
        QFile::remove(realLines);
        if (!bench::makeProgramFolder(large, mine, true, false) ||
            !bench::makeProgramFolder(large, theirs, true, false) ||
            !bench::useRealBank(mine, false, true) || !bench::useRealBank(theirs, false, true))
            return 1;
        settle();
        if (round % 2) t = tool(theirs, realScript);
        o = ours(mine);
        if (round % 2 == 0) t = tool(theirs, realScript);
        if (!o.ok || !t.ok) {
            bench::printConsole("the real bank's remittance of the large lot failed", mine);
            return 1;
        }
        std::fprintf(stderr, "round %d, bank %s: program %.2f s, sqlcipher %.2f s\n", round + 1,
                     bench::kRealBank, o.seconds, t.seconds);
        oursReal << o.seconds;
        toolReal << t.seconds;
        if (round == kRounds - 1) {
            realFile = readAll(remittancePath(mine));
            realToolLines = readAll(realLines);
        }
    }

    // The program's E lines are the tool's, byte for byte, between the header and the trailer.
    const qsizetype record = 152;
    const bool same = ourFile.size() == toolLines.size() + 2 * record &&
                      ourFile.mid(record, toolLines.size()) == toolLines;
    if (!same) {
        std::fprintf(stderr, "the E lines differ from the tool's (%lld and %lld bytes)\n",
                     qint64(ourFile.size()), qint64(toolLines.size()));
        bench::print(QStringLiteral("remittance.error.lines"), 1, QString());
    }

    if (realFile.size() != realToolLines.size() + 2 * record ||
        realFile.mid(record, realToolLines.size()) != realToolLines) {
        std::fprintf(stderr, "the real bank's E lines differ from the tool's\n");
        bench::print(QStringLiteral("remittance.error.lines.real"), 1, QString());
    }

    const auto s = QStringLiteral("s");
    bench::print(QStringLiteral("remittance.command.1m.real"), bench::best(oursReal), s);
    bench::print(QStringLiteral("remittance.sqlcipher.1m.real"), bench::best(toolReal), s);
    bench::print(QStringLiteral("remittance.command.vs_sqlcipher.real"),
                 bench::best(oursReal) / bench::best(toolReal), QStringLiteral("x"));
    bench::print(QStringLiteral("remittance.command.10k"), bench::best(oursSmall), s);
    bench::print(QStringLiteral("remittance.command.1m"), bench::best(oursLarge), s);
    bench::print(QStringLiteral("remittance.sqlcipher.1m"), bench::best(toolLarge), s);
    bench::print(QStringLiteral("remittance.command.vs_sqlcipher"),
                 bench::best(oursLarge) / bench::best(toolLarge), QStringLiteral("x"));
    bench::print(QStringLiteral("remittance.rss.10k"), rssSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("remittance.rss.1m"), rssLarge, QStringLiteral("MB"));
    bench::print(QStringLiteral("remittance.rss.growth"), rssLarge - rssSmall, QStringLiteral("MB"));
    return bench::exitStatus();
}
