// Return processing of the million-record return as a user runs it: the batch command
// "zav retorno", timed from the start of its process to its exit (opening, checks, the copy into
// "Retornos", the updates, the move into "Ret_Proc"), beside a plain program doing only the
// updates the way a database administrator would: it opens the same file with the program's
// engine settings (store/EngineSettings.h), reads the same return and runs one prepared UPDATE
// per F record, by RM_Id, in one transaction, in the file's order. Each round gives each side a
// fresh copy of the same data folder; best of three rounds, the baseline going first in every
// other one. Both must end with the same rows answered.
//
// The return lists the debits in no particular order ("return.command.vs_sqlcipher"): a bank
// answers in an order of its own, and a lot whose rows were added over time has its RM_Ids in
// no order of the remittance's accounts. The same return in the order of the lot's remittance
// file, which for a lot the program made at once is the order of its RM_Ids too:
// "return.command.vs_sqlcipher.lot_order". The program's peak memory is taken on the
// 10,000-record return and on the million-record one. The same is done, in the remittance's
// order, with the folder a real bank's (BenchBank.h): "return.command.vs_sqlcipher.real".

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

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

// The baseline, in a child process of its own: the updates alone, prepared once, in one
// transaction, on a connection opened as the program opens its files: the same flags (no
// engine locking), the same key form (the file's: the installation's password), page size, page
// cache and temporary store.
int baseline(const char* database, const char* returnFile, const char* fileName) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READWRITE | store::connectionFlags(), nullptr) != SQLITE_OK)
        return 2;
    const QByteArray key = store::DatabaseKey(store::databasePassword()).engineText();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK ||
        !store::setPageSize(db, store::kPageSize) || !store::applyEngineSettings(db) ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(db,
                           "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_Dta_Debito = ?2,"
                           " RM_Dta_Processamento = ?2, RM_NSA_Ret = ?3, RM_Nm_Arq_Ret = ?4"
                           " WHERE RM_Id = ?5",
                           -1, &update, nullptr) != SQLITE_OK)
        return 4;
    std::FILE* in = std::fopen(returnFile, "rb");
    if (!in) return 5;
    char line[512];
    long long nsa = 0;
    while (std::fgets(line, sizeof line, in)) {
        if (std::strlen(line) < 150) continue;
        if (line[0] == 'A') {
            nsa = std::stoll(std::string(line + 73, 6));
        } else if (line[0] == 'F') {
            const long long id = std::stoll(std::string(line + 69, 60));
            const std::string d(line + 44, 8);
            const std::string date = d.substr(0, 4) + '-' + d.substr(4, 2) + '-' + d.substr(6, 2);
            sqlite3_bind_text(update, 1, line + 67, 2, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 3, nsa);
            sqlite3_bind_text(update, 4, fileName, -1, SQLITE_STATIC);
            sqlite3_bind_int64(update, 5, id);
            if (sqlite3_step(update) != SQLITE_DONE) return 6;
            sqlite3_reset(update);
        }
    }
    std::fclose(in);
    sqlite3_finalize(update);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return 7;
    return sqlite3_close(db) == SQLITE_OK ? 0 : 8;
}

bench::ChildRun theirs(const QString& folder) {
    return bench::runChild(
        {QCoreApplication::applicationFilePath(), QStringLiteral("--baseline"),
         folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
         bench::ediReturnFolder(folder) + QLatin1Char('/') + bench::returnFileName(),
         bench::returnFileName()});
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

// The return of `cache` with its records between the header and the trailer shuffled (by a fixed
// seed: the same order in every round), written to `path`. Run in a child process of its own
// (--shuffle): the memory it takes would count in the peaks of this process's later children.
bool writeShuffled(const QString& cache, const QString& path) {
    QFile in(cache + QLatin1Char('/') + bench::returnFileName());
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    const qint64 size = in.size();
    const char* bytes = reinterpret_cast<const char*>(in.map(0, size));
    if (!bytes) return false;
    std::vector<qint64> starts;
    for (qint64 at = 0; at < size;) {
        starts.push_back(at);
        const void* end = std::memchr(bytes + at, '\n', size_t(size - at));
        at = end ? static_cast<const char*>(end) - bytes + 1 : size;
    }
    if (starts.size() < 3) return false;
    std::vector<std::size_t> order(starts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::mt19937_64 random(20270110);
    std::shuffle(order.begin() + 1, order.end() - 1, random);
    for (std::size_t i : order) {
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : size;
        out.write(bytes + starts[i], end - starts[i]);
    }
    return out.error() == QFileDevice::NoError;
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
        return writeShuffled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--baseline") == 0) {
        QCoreApplication app(argc, argv);  // for the installation's password setting
        return baseline(argv[2], argv[3], argv[4]);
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
        std::function<bool(const QString&)> make;
        QList<double> ours{}, base{};
        QString ourRows{}, baseRows{};
        double peakMb = 1e9;
    };
    Case cases[] = {
        {QString(), "in no particular order",
         [&](const QString& f) { return makeShuffledFolder(large, f, shuffled); }},
        {QStringLiteral(".lot_order"), "in the lot's order",
         [&](const QString& f) { return bench::makeProgramFolder(large, f, true, true); }},
        // A real bank's: its records matched to their client by agency and account before the
        // debit row is answered. The baseline does the same updates it does for Corvelta (857).
        {QStringLiteral(".real"), "of a real bank",
         [&](const QString& f) {
             return bench::makeProgramFolder(large, f, true, true) && bench::useRealBank(f, true);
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
            if (round % 2) b = theirs(other);
            o = ours(mine);
            if (round % 2 == 0) b = theirs(other);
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
