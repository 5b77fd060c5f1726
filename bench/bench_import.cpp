// Client import of a 1,000,000-line client list (about 3 % refused for a wrong check digit, the
// accounts in no order) as a user runs it: the batch command "zav importar", timed from the start
// of its process to its exit (opening, the staging database, the register, the file's move),
// beside the sqlcipher command-line tool loading the same valid rows into the same register of a
// copy of the same data folder the way a database administrator would: the file's rows with
// `.import` into a temporary table, then one INSERT OR IGNORE ... SELECT, with the key, page
// size, page cache and temporary store the program uses, also from the start of its process.
// Each round gives each side a fresh copy; best of three rounds, the tool going first in every
// other one. Both must end with the same clients. The program's peak memory is taken on a
// 10,000-line list and on the million-line one.
//
// The database and the files are prepared by a child run of this program (--prepare DIR), so the
// measuring process's peak memory is its own.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "bankfiles/ClientImport.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/RowCount.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr qint64 kLines = 1000000;
constexpr qint64 kSmall = 10000;
constexpr int kRounds = 3;
const QString kPassword = QStringLiteral("QTZN83");

// Eight-digit accounts 10,000,000 + 7k with their check digit, shuffled.
std::vector<QString> accounts(qint64 count) {
    std::vector<QString> out;
    out.reserve(size_t(count));
    for (qint64 k = 0; k < count; ++k) {
        const QString base = QString::number(1000000 + k * 7);  // seven digits
        for (int digit = 0; digit <= 9; ++digit) {
            const QString account = base + QString::number(digit);
            if (Valida_Conta(Formata_Conta(account))) {
                out.push_back(account);
                break;
            }
        }
    }
    QRandomGenerator random(20261231);
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

QByteArray line(qint64 i, const QString& account, bool refused) {
    QString digits = account;
    if (refused)  // a wrong check digit
        digits[7] = QChar(u'0' + (digits[7].digitValue() + 1) % 10);
    return (QStringLiteral("cliente numero %1").arg(i).leftJustified(30, QLatin1Char(' ')) +
            QStringLiteral("ID%1").arg(i).leftJustified(25, QLatin1Char(' ')) +
            digits.leftJustified(14, QLatin1Char(' ')))
               .toLatin1() +
           "\r\n";
}

// The client list, and for the large one the tool's rows (its valid lines, as the register
// keeps them, tab-separated) and its script.
bool writeFiles(const QString& list, const QString& rowsFile, const QString& script, qint64 count) {
    const std::vector<QString> all = accounts(count);
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QFile rows(rowsFile);
    if (!rowsFile.isEmpty() && !rows.open(QIODevice::WriteOnly))
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const bool refused = i % 33 == 7;
        out.write(line(i, all[size_t(i)], refused));
        if (rowsFile.isEmpty() || refused)
            continue;
        rows.write(QStringLiteral("CLIENTE NUMERO %1").arg(i).leftJustified(30).toLatin1() + '\t' +
                   QStringLiteral("ID%1").arg(i).leftJustified(25).toLatin1() + '\t' +
                   Formata_Conta(all[size_t(i)]).toLatin1() + '\n');
    }
    if (!rowsFile.isEmpty()) {
        QFile sql(script);
        if (!sql.open(QIODevice::WriteOnly))
            return false;
        // The program's settings (store/EngineSettings.h), in the key form the file has.
        sql.write(bench::toolSettings(kPassword) +
                  "CREATE TEMP TABLE Carga (Nome TEXT, Id TEXT, Conta TEXT);\n"
                  ".separator \"\\t\" \"\\n\"\n"
                  ".import " + rowsFile.toLocal8Bit() + " Carga\n"
                  "BEGIN;\n"
                  "INSERT OR IGNORE INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, CL_Cta_Corrente, CL_Selecionado)"
                  " SELECT Nome, Id, Conta, 'NAO' FROM temp.Carga;\n"
                  "COMMIT;\n");
        if (sql.error() != QFileDevice::NoError || rows.error() != QFileDevice::NoError)
            return false;
    }
    return out.error() == QFileDevice::NoError;
}

int prepare(const QString& dir) {
    store::setProgramFolder(dir);
    const QString dbPath = dir + QStringLiteral("/base.mdb");
    store::DbError error;
    if (!store::createDeliveredDatabase(dbPath, kPassword, &error))
        return 1;
    {
        store::Database db = store::Database::open(dbPath, kPassword, &error);
        // As an installation whose client list has been opened: the register's counter is kept.
        if (!db.isOpen() || !store::upgradeDatabase(db) ||
            !ensureRowCounter(db, QStringLiteral("ZAV_Clientes")))
            return 1;
    }
    if (!store::createImportDatabase(dir + QStringLiteral("/import-base.mdb"), kPassword, &error))
        return 1;
    QDir().mkpath(dir + QStringLiteral("/src"));
    if (!writeFiles(dir + QStringLiteral("/src/C10K.Cad"), QString(), QString(), kSmall) ||
        !writeFiles(dir + QStringLiteral("/src/C1M.Cad"), dir + QStringLiteral("/rows.tsv"),
                    dir + QStringLiteral("/load.sql"), kLines))
        return 1;
    return 0;
}


// A data folder of the register with the list `name` beside it and a fresh Import.Mdb.
bool makeFolder(const QString& dir, const QString& folder, const QString& name) {
    QDir(folder).removeRecursively();
    return bench::makeProgramFolderWith(dir + QStringLiteral("/base.mdb"), folder) &&
           bench::freshCopy(dir + QStringLiteral("/import-base.mdb"),
                            folder + QLatin1Char('/') + QString::fromLatin1(store::kImportDatabaseFile)) &&
           (name.isEmpty() || bench::freshCopy(dir + QStringLiteral("/src/") + name,
                                               folder + QLatin1Char('/') + name));
}

bench::ChildRun ours(const QString& folder, const QString& name) {
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder,
                            QStringLiteral("importar"), QStringLiteral("--arquivo"),
                            folder + QLatin1Char('/') + name},
                           QString(), folder + QStringLiteral("/console.txt"));
}

bench::ChildRun tool(const QString& folder, const QString& script) {
    return bench::runChild({QStringLiteral("sqlcipher"), QStringLiteral("-batch"),
                            folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile)},
                           script);
}

// The register's clients, and a digest of their names, ids and accounts in account order.
QString clients(const QString& folder) {
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile), kPassword, &error);
    const qint64 count =
        store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toLongLong();
    store::Statement rows = db.prepare(QStringLiteral(
        "SELECT CL_Nome, CL_Id_Emp, CL_Cta_Corrente, CL_Selecionado FROM ZAV_Clientes ORDER BY CL_Cta_Corrente"));
    quint64 digest = 1469598103934665603ull;
    while (rows.next()) {
        const QByteArray row = (rows.text(0) + QLatin1Char('|') + rows.text(1) + QLatin1Char('|') +
                                rows.text(2) + QLatin1Char('|') + rows.text(3)).toUtf8();
        for (const char c : row) digest = (digest ^ quint8(c)) * 1099511628211ull;
    }
    return QStringLiteral("%1 clients, digest %2").arg(count).arg(digest, 16, 16, QLatin1Char('0'));
}


}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    store::setDatabasePassword(kPassword);
    if (args.size() == 3 && args.at(1) == QLatin1String("--prepare"))
        return prepare(args.at(2));

    QTemporaryDir dir;
    const bench::ChildRun prepared =
        bench::runChild({app.applicationFilePath(), QStringLiteral("--prepare"), dir.path()},
                        QString(), QString(), true);
    if (!prepared.ok) {
        std::fprintf(stderr, "preparing the files failed\n");
        return 1;
    }

    const QString mine = dir.filePath(QStringLiteral("program"));
    const QString theirs = dir.filePath(QStringLiteral("tool"));
    const QString script = dir.filePath(QStringLiteral("load.sql"));
    const QString large = QStringLiteral("C1M.Cad");
    QList<double> oursLarge, toolLarge;
    double rssSmall = bench::kNotMeasured, rssLarge = bench::kNotMeasured;
    QString ourRows, toolRows;
    for (int round = 0; round < kRounds; ++round) {
        if (round == 0) {
            if (!makeFolder(dir.path(), mine, QStringLiteral("C10K.Cad"))) return 1;
            const bench::ChildRun s = ours(mine, QStringLiteral("C10K.Cad"));
            if (!s.ok) {
                bench::printConsole("the import of the small list failed", mine);
                return 1;
            }
            rssSmall = s.peakMb;
        }
        if (!makeFolder(dir.path(), mine, large) || !makeFolder(dir.path(), theirs, QString()))
            return 1;
        bench::ChildRun o, t;
        if (round % 2) t = tool(theirs, script);
        o = ours(mine, large);
        if (round % 2 == 0) t = tool(theirs, script);
        if (!o.ok) {
            bench::printConsole("the import of the large list failed", mine);
            return 1;
        }
        if (!t.ok) {
            std::fprintf(stderr, "the sqlcipher command-line tool failed\n");
            return 1;
        }
        std::fprintf(stderr, "round %d: program %s s (%s MB), sqlcipher %s s\n", round + 1,
                     bench::number(o.seconds, 2).constData(), bench::number(o.peakMb, 0).constData(),
                     bench::number(t.seconds, 2).constData());
        oursLarge << o.seconds;
        toolLarge << t.seconds;
        rssLarge = round == 0 ? o.peakMb : std::min(rssLarge, o.peakMb);
        if (round == kRounds - 1) {
            ourRows = clients(mine);
            toolRows = clients(theirs);
        }
    }

    // Both loaded the same valid rows.
    const QString expected = QStringLiteral("%1 clients").arg(kLines - (kLines + 25) / 33);
    if (ourRows != toolRows || !ourRows.startsWith(expected + QLatin1Char(','))) {
        std::fprintf(stderr, "clients: %s here, %s by sqlcipher, %s expected\n", qPrintable(ourRows),
                     qPrintable(toolRows), qPrintable(expected));
        bench::print(QStringLiteral("import.error.rows"), 1, QString());
    }

    bench::print(QStringLiteral("import.seconds"), bench::best(oursLarge), QStringLiteral("s"));
    bench::print(QStringLiteral("import.sqlcipher.seconds"), bench::best(toolLarge), QStringLiteral("s"));
    bench::print(QStringLiteral("import.vs_sqlcipher"), bench::best(oursLarge) / bench::best(toolLarge),
                 QStringLiteral("x"));
    bench::print(QStringLiteral("import.rss.peak_10k"), rssSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("import.rss.peak_1m"), rssLarge, QStringLiteral("MB"));
    bench::print(QStringLiteral("import.rss.growth"), rssLarge - rssSmall, QStringLiteral("MB"));
    return bench::exitStatus();
}
