// Client import of a 1,000,000-line client list (about 3 % refused for a wrong check digit, the
// accounts in no order) against the sqlcipher command-line tool loading the same valid rows into
// the same table of a copy of the same encrypted database, as one INSERT script in one
// transaction (best of three rounds, each side on a fresh copy); and the memory an import costs,
// from a 10,000-line list to the 1,000,000-line one.
//
// The database and the files are prepared by a child run of this program (--prepare DIR), so the
// measuring process's peak memory is its own.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "bankfiles/ClientImport.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/Connection.h"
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

// The client list, and for the large one the tool's script loading its valid rows.
bool writeFiles(const QString& list, const QString& script, qint64 count) {
    const std::vector<QString> all = accounts(count);
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QFile sql(script);
    if (!script.isEmpty()) {
        if (!sql.open(QIODevice::WriteOnly))
            return false;
        // The key, and the page size the program's files have (the tool's default is another).
        sql.write("PRAGMA key = '" + kPassword.toUtf8() + "';\nPRAGMA cipher_page_size = " +
                  QByteArray::number(store::kPageSize) + ";\nBEGIN;\n");
    }
    for (qint64 i = 0; i < count; ++i) {
        const bool refused = i % 33 == 7;
        out.write(line(i, all[size_t(i)], refused));
        if (script.isEmpty() || refused)
            continue;
        sql.write("INSERT INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, CL_Cta_Corrente, "
                  "CL_Selecionado) VALUES ('" +
                  QStringLiteral("CLIENTE NUMERO %1").arg(i).leftJustified(30).toLatin1() +
                  "', '" + QStringLiteral("ID%1").arg(i).leftJustified(25).toLatin1() + "', '" +
                  Formata_Conta(all[size_t(i)]).toLatin1() + "', 'NAO');\n");
    }
    if (!script.isEmpty()) {
        sql.write("COMMIT;\n");
        if (sql.error() != QFileDevice::NoError)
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
    if (!writeFiles(dir + QStringLiteral("/src/C10K.Cad"), QString(), kSmall) ||
        !writeFiles(dir + QStringLiteral("/src/C1M.Cad"), dir + QStringLiteral("/load.sql"), kLines))
        return 1;
    return 0;
}


// One import of src/<name>, with a fresh Import.Mdb; -1 when it fails.
double runImport(const QString& dir, const QString& name, ScriptedDialogs& dialogs,
                 qint64* added) {
    const QString path = dir + QStringLiteral("/") + name;
    QFile::remove(dir + QStringLiteral("/Ret_Proc/") + name);
    if (!bench::freshCopy(dir + QStringLiteral("/src/") + name, path) ||
        !bench::freshCopy(dir + QStringLiteral("/import-base.mdb"), dir + QStringLiteral("/Import.Mdb")))
        return -1;
    bankfiles::ClientImporter importer(store::mainDb(), dialogs);
    QElapsedTimer timer;
    timer.start();
    const bankfiles::ImportOutcome outcome = importer.run(path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (outcome.status != bankfiles::ImportStatus::Imported) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(dialogs.lastText()));
        return -1;
    }
    *added = outcome.added;
    return seconds;
}


qint64 clientCount(const QString& database) {
    store::DbError error;
    store::Database db = store::Database::open(database, kPassword, &error);
    return store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toLongLong();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--prepare"))
        return prepare(args.at(2));

    QTemporaryDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(), {QStringLiteral("--prepare"), dir.path()});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "preparing the files failed\n");
        return 1;
    }

    const QString base = dir.path() + QStringLiteral("/base.mdb");
    const QString ourDb = dir.path() + QStringLiteral("/ZAV.mdb");
    const QString cliDb = dir.path() + QStringLiteral("/cli.mdb");
    const QString script = dir.path() + QStringLiteral("/load.sql");
    store::setProgramFolder(dir.path());
    store::setDatabasePassword(kPassword);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    double seconds = 1e9, cliSeconds = 1e9;
    double peakSmall = 0, peakLarge = 0;
    qint64 added = 0;
    for (int round = 0; round < kRounds; ++round) {
        store::closeMainDb();
        if (!bench::freshCopy(base, ourDb) || !bench::freshCopy(base, cliDb))
            return 1;
        double ours = -1, theirs = -1;
        if (round % 2)
            theirs = bench::runSqlcipher(cliDb, script);
        store::DbError error;
        store::setMainDb(store::Database::open(ourDb, kPassword, &error));
        if (round == 0) {
            qint64 smallAdded = 0;
            if (runImport(dir.path(), QStringLiteral("C10K.Cad"), dialogs, &smallAdded) < 0)
                return 1;
            peakSmall = bench::peakRssMb();
            // The large list into the same register as a fresh one would: start from the copy.
            store::closeMainDb();
            if (!bench::freshCopy(base, ourDb))
                return 1;
            store::setMainDb(store::Database::open(ourDb, kPassword, &error));
            ours = runImport(dir.path(), QStringLiteral("C1M.Cad"), dialogs, &added);
            peakLarge = bench::peakRssMb();
        } else {
            ours = runImport(dir.path(), QStringLiteral("C1M.Cad"), dialogs, &added);
        }
        if (round % 2 == 0)
            theirs = bench::runSqlcipher(cliDb, script);
        if (ours < 0 || theirs < 0)
            return 1;
        std::fprintf(stderr, "round %d: program %.2f s, sqlcipher %.2f s\n", round + 1, ours,
                     theirs);
        seconds = std::min(seconds, ours);
        cliSeconds = std::min(cliSeconds, theirs);
    }
    store::closeMainDb();
    Dialogs::setInstance(nullptr);

    // Both loaded the same valid rows.
    const qint64 here = clientCount(ourDb);
    const qint64 there = clientCount(cliDb);
    if (here != there || here != added || here < kLines * 9 / 10) {
        std::fprintf(stderr, "clients: %lld here (%lld added), %lld by sqlcipher\n", here, added,
                     there);
        return 1;
    }

    bench::print(QStringLiteral("import.seconds"), seconds, QStringLiteral("s"));
    bench::print(QStringLiteral("import.sqlcipher.seconds"), cliSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("import.vs_sqlcipher"), seconds / cliSeconds, QStringLiteral("x"));
    bench::print(QStringLiteral("import.rss.peak_10k"), peakSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("import.rss.peak_1m"), peakLarge, QStringLiteral("MB"));
    bench::print(QStringLiteral("import.rss.growth"), peakLarge - peakSmall, QStringLiteral("MB"));
    return 0;
}
