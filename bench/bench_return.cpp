// Return processing of the million-record return as a user runs it: the batch command
// "zav retorno", timed from the start of its process to its exit (opening, checks, the copy into
// "Retornos", the updates, the move into "Ret_Proc"), beside the sqlcipher tool doing only the
// updates the strongest way it has: set based (baselineScript). Each round gives each side a
// fresh copy of the same data folder; best of three rounds, the baseline going first in every
// other one. Both must end with the same rows answered.
//
// The return lists the debits in no particular order ("return.command.vs_sqlcipher"): a bank
// answers in an order of its own, and a lot whose rows were added over time has its RM_Ids in
// no order of the remittance's accounts. The same return in the order of the lot's remittance
// file, which for a lot the program made at once is the order of its RM_Ids too:
// "return.command.vs_sqlcipher.lot_order". The program's peak memory is taken on the
// 10,000-record return and on the million-record one. The same is done, in no particular order,
// with the folder a real bank's (BenchBank.h): "return.command.vs_sqlcipher.real".

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchBank.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "store/Database.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;

bench::ChildRun ours(const QString& folder) {
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder,
                            QStringLiteral("retorno"), QStringLiteral("--convenio"),
                            QString::fromLatin1(bench::kAgreement), QStringLiteral("--arquivo"),
                            bench::returnFileName()},
                           QString(), folder + QStringLiteral("/console.txt"));
}

// The baseline: the sqlcipher tool doing the work the way a database administrator would, set
// based. It opens the same file with the program's engine settings (toolSettings), loads the
// return's lines into a temporary table (.import), takes the F records' row, code and date into a
// temporary table keyed by the row they name, and applies them all with one UPDATE joined on that
// key, in one transaction (the engine has no UPDATE ... FROM: the join is the key's lookup in the
// SET and WHERE). The NSA is the header's. For a real bank (`real`) only the rows whose agency and
// account are the record's, compared by their keys (digits and letters, leading zeros dropped),
// are answered, as the program answers an echoed row only when it is its record's client's.
QByteArray baselineScript(const QString& returnFile, bool real) {
    const QByteArray rowKey = real ? QByteArray(", agency TEXT, account TEXT") : QByteArray();
    const QByteArray rowFields =
        real ? QByteArray(", ltrim(trim(substr(line, 27, 4)), '0'),"
                          " ltrim(upper(replace(trim(substr(line, 31, 14)), '-', '')), '0')")
             : QByteArray();
    // Compared on the row the UPDATE is at, so that each row is looked up once.
    const QByteArray theirs =
        real ? QByteArray(" AND ltrim(trim(ifnull(RM_Agencia, '')), '0') ="
                          " (SELECT agency FROM f WHERE f.id = RM_Id)"
                          " AND ltrim(upper(replace(replace(replace(RM_Cta_Corrente, '.', ''),"
                          " '-', ''), ' ', '')), '0') = (SELECT account FROM f WHERE f.id = RM_Id)")
             : QByteArray();
    QByteArray path = returnFile.toUtf8();
    path.replace('\\', "\\\\").replace('"', "\\\"");
    QByteArray name = bench::returnFileName().toUtf8();
    return bench::toolSettings(store::databasePassword()) +
           "CREATE TEMP TABLE raw(line TEXT);\n"
           ".mode ascii\n"
           ".separator \"\\037\" \"\\n\"\n"
           ".import \"" + path + "\" raw\n"
           "BEGIN;\n"
           "CREATE TEMP TABLE f(id INTEGER PRIMARY KEY, code TEXT, day TEXT" + rowKey + ");\n"
           "INSERT INTO f SELECT CAST(trim(substr(line, 70, 60)) AS INTEGER), substr(line, 68, 2),"
           " substr(line, 45, 4) || '-' || substr(line, 49, 2) || '-' || substr(line, 51, 2)" +
           rowFields + " FROM raw WHERE substr(line, 1, 1) = 'F';\n"
           "UPDATE ZAV_Remessas SET RM_Cod_Retorno = (SELECT code FROM f WHERE f.id = RM_Id),"
           " RM_Dta_Debito = (SELECT day FROM f WHERE f.id = RM_Id),"
           " RM_Dta_Processamento = (SELECT day FROM f WHERE f.id = RM_Id),"
           " RM_NSA_Ret = (SELECT CAST(substr(line, 74, 6) AS INTEGER) FROM raw"
           " WHERE substr(line, 1, 1) = 'A'),"
           " RM_Nm_Arq_Ret = '" + name + "'"
           " WHERE RM_Id IN (SELECT id FROM f)" + theirs + ";\n"
           "COMMIT;\n";
}

bench::ChildRun theirs(const QString& folder, bool real) {
    const QString returnFile =
        bench::ediReturnFolder(folder) + QLatin1Char('/') + bench::returnFileName();
    const QString script = folder + QStringLiteral("/baseline.sql");
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly) || out.write(baselineScript(returnFile, real)) < 0)
        return {};
    out.close();
    return bench::runChild({QStringLiteral("sqlcipher"), QStringLiteral("-bail"),
                            folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile)},
                           script, folder + QStringLiteral("/baseline.txt"));
}

// The rows the return answered, those it answered with "01", and the sum of their RM_Ids (a
// result put on another row than its own changes it).
QString answered(const QString& folder) {
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
        store::databasePassword(), &error);
    return QStringLiteral("%1 answered, %2 refused, their RM_Ids adding up to %3")
        .arg(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                  "RM_NSA_Ret = 1 AND RM_Nm_Arq_Ret = ?1 AND "
                                                  "RM_Dta_Debito = '2027-01-10'"),
                               {bench::returnFileName()}).toLongLong())
        .arg(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                  "RM_Cod_Retorno = '01'")).toLongLong())
        .arg(store::queryValue(db, QStringLiteral("SELECT total(RM_Id) FROM ZAV_Remessas WHERE "
                                                  "RM_Cod_Retorno = '01'")).toLongLong());
}

// What answered() must find after the return of `cache`: read from the file itself.
QString expectedRows(const QString& cache) {
    QFile in(cache + QLatin1Char('/') + bench::returnFileName());
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("(unreadable return)");
    qint64 results = 0, refused = 0, sum = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        if (!line.startsWith('F')) continue;
        ++results;
        if (line.mid(67, 2) == "01") {
            ++refused;
            sum += line.mid(69, 60).trimmed().toLongLong();
        }
    }
    return QStringLiteral("%1 answered, %2 refused, their RM_Ids adding up to %3")
        .arg(results)
        .arg(refused)
        .arg(sum);
}

// The data folder of the large lot with the return in no particular order.
bool makeShuffledFolder(const bench::DataSet& large, const QString& folder, const QString& shuffled) {
    if (!bench::makeProgramFolder(large, folder, true, true)) return false;
    const QString target = bench::ediReturnFolder(folder) + QLatin1Char('/') + bench::returnFileName();
    return QFile::remove(target) && QFile::copy(shuffled, target);
}


}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    if (argc == 4 && std::strcmp(argv[1], "--shuffle") == 0) {
        QCoreApplication app(argc, argv);
        return bench::writeShuffledReturn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    const bench::DataSet small = bench::dataSet(10000);
    const bench::DataSet large = bench::dataSet(1000000);
    if (small.cache.isEmpty() || large.cache.isEmpty()) return 1;

    QTemporaryDir work;
    const QString mine = work.filePath(QStringLiteral("program"));
    const QString other = work.filePath(QStringLiteral("baseline"));
    const QString shuffled = work.filePath(QStringLiteral("shuffled.Dbt"));
    if (!bench::runChild({QCoreApplication::applicationFilePath(), QStringLiteral("--shuffle"),
                          large.cache, shuffled})
             .ok)
        return 1;
    // The million-record cases: the figures' suffix, what the run is called on stderr, and how
    // a fresh folder of it is made. Both sides must answer the rows the file lists.
    struct Case {
        QString suffix;
        const char* label;
        bool real;
        std::function<bool(const QString&)> make;
        QList<double> ours{}, base{};
        QString ourRows{}, baseRows{};
        double peakMb = 1e9;
    };
    Case cases[] = {
        {QString(), "in no particular order", false,
         [&](const QString& f) { return makeShuffledFolder(large, f, shuffled); }},
        {QStringLiteral(".lot_order"), "in the lot's order", false,
         [&](const QString& f) { return bench::makeProgramFolder(large, f, true, true); }},
        // A real bank's: its records matched to their client by agency and account before the
        // debit row is answered; the baseline joins on them too.
        {QStringLiteral(".real"), "of a real bank", true,
         [&](const QString& f) {
             return makeShuffledFolder(large, f, shuffled) && bench::useRealBank(f, true);
         }},
    };
    QList<double> oursSmall;
    double rssSmall = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        QDir(mine).removeRecursively();
        if (!bench::makeProgramFolder(small, mine, true, true)) return 1;
        const bench::ChildRun s = ours(mine);
        if (!s.ok) {
            bench::printConsole("the return of the small lot failed", mine);
            return 1;
        }
        oursSmall << s.seconds;
        rssSmall = std::min(rssSmall, s.peakMb);

        for (Case& c : cases) {
            QDir(mine).removeRecursively();
            QDir(other).removeRecursively();
            if (!c.make(mine) || !c.make(other)) return 1;
            bench::ChildRun o, b;
            if (round % 2) b = theirs(other, c.real);
            o = ours(mine);
            if (round % 2 == 0) b = theirs(other, c.real);
            if (!o.ok || !b.ok) {
                std::fprintf(stderr, "the return %s failed (%s)\n", c.label,
                             o.ok ? "the baseline" : "the program");
                if (!o.ok) bench::printConsole("", mine);
                return 1;
            }
            std::fprintf(stderr, "round %d, %s: program %s s (%s MB), baseline %s s\n", round + 1,
                         c.label, bench::number(o.seconds, 2).constData(),
                         bench::number(o.peakMb, 0).constData(),
                         bench::number(b.seconds, 2).constData());
            c.ours << o.seconds;
            c.base << b.seconds;
            c.peakMb = std::min(c.peakMb, o.peakMb);
            if (round == kRounds - 1) {
                c.ourRows = answered(mine);
                c.baseRows = answered(other);
            }
        }
    }

    const QString expected = expectedRows(large.cache);
    const auto s = QStringLiteral("s");
    for (const Case& c : cases) {
        if (c.ourRows != expected || c.baseRows != expected) {
            std::fprintf(stderr, "rows %s: %s here, %s by the baseline, %s expected\n", c.label,
                         qPrintable(c.ourRows), qPrintable(c.baseRows), qPrintable(expected));
            bench::print(QStringLiteral("return.error.rows") + c.suffix, 1, QString());
        }
        bench::print(QStringLiteral("return.command.1m") + c.suffix, bench::best(c.ours), s);
        bench::print(QStringLiteral("return.baseline.1m") + c.suffix, bench::best(c.base), s);
        bench::print(QStringLiteral("return.command.vs_sqlcipher") + c.suffix,
                     bench::best(c.ours) / bench::best(c.base), QStringLiteral("x"));
    }
    bench::print(QStringLiteral("return.command.10k"), bench::best(oursSmall), s);
    bench::print(QStringLiteral("return.rss.10k"), rssSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("return.rss.1m"), cases[0].peakMb, QStringLiteral("MB"));
    bench::print(QStringLiteral("return.rss.growth"), cases[0].peakMb - rssSmall,
                 QStringLiteral("MB"));
    return bench::exitStatus();
}
