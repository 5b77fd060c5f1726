// Return processing of a 1,000,000-record file (F records answering a 1,000,000-row lot) against
// the sqlcipher command-line tool running the same updates by RM_Id as one script in one
// transaction on a copy of the same encrypted database (best of three rounds, each side on a
// fresh copy); and the memory a return costs, from a 10,000-record file to the 1,000,000-record
// one.
//
// The database and the files are prepared by a child run of this program (--prepare DIR), so the
// measuring process's peak memory is its own.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "bankfiles/Retorno.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kSmall = 10000;
constexpr int kRounds = 3;
const QString kPassword = QStringLiteral("QTZN83");

QByteArray header() {
    QByteArray line(150, ' ');
    line.replace(0, 6, "A24321");
    line.replace(22, 13, "EMPRESA BENCH");
    line.replace(42, 11, "857CORVELTA");
    line.replace(65, 16,
                 "20240320000077"
                 "04");
    line.replace(81, 17, "DEBITO AUTOMATICO");
    return line;
}

QByteArray result(qint64 rmId) {
    QByteArray line(150, ' ');
    line.replace(0, 8, "FCLIENTE");
    line.replace(30, 10, "0001234566");
    line.replace(44, 8, "20240315");
    line.replace(52, 15, "000000000001234");
    line.replace(67, 2, rmId % 7 ? "00" : "01");
    const QByteArray id = QByteArray::number(rmId);
    line.replace(69, id.size(), id);
    line[130] = '0';
    line[149] = '0';
    return line;
}

bool writeReturn(const QString& path, qint64 records) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header() + "\r\n");
    for (qint64 id = 1; id <= records; ++id) file.write(result(id) + "\r\n");
    QByteArray trailer(150, ' ');
    trailer[0] = 'Z';
    // The count's field has six digits: a longer count keeps its last six, as the writer does.
    trailer.replace(1, 6, QByteArray::number((records + 2) % 1000000).rightJustified(6, '0'));
    file.write(trailer + "\r\n");
    return file.error() == QFileDevice::NoError;
}

// The same updates as the return run, as the script a database administrator would run.
bool writeScript(const QString& path, const QString& fileName) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("PRAGMA key = '" + kPassword.toUtf8() + "';\nBEGIN;\n");
    const QByteArray name = fileName.toUtf8();
    for (qint64 id = 1; id <= kRows; ++id) {
        file.write("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '" + QByteArray(id % 7 ? "00" : "01") +
                   "', RM_Dta_Debito = '2024-03-15', RM_Dta_Processamento = '2024-03-15', "
                   "RM_NSA_Ret = 77, RM_Nm_Arq_Ret = '" +
                   name + "' WHERE RM_Id = " + QByteArray::number(id) + ";\n");
    }
    file.write("COMMIT;\n");
    return file.error() == QFileDevice::NoError;
}

int prepare(const QString& dir) {
    store::setProgramFolder(dir);
    const QString dbPath = dir + QStringLiteral("/ZAV.mdb");
    store::DbError error;
    if (!store::createDeliveredDatabase(dbPath, kPassword, &error))
        return 1;
    store::Database db = store::Database::open(dbPath, kPassword, &error);
    if (!db.isOpen() || !store::upgradeDatabase(db))
        return 1;
    db.exec(
        QStringLiteral("INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, "
                       "EM_Sigla) VALUES (1, 'EMPRESA BENCH', '4321', 'BE')"));
    {
        store::Transaction tx(db);
        store::Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, "
            "RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito) "
            "VALUES (?1, 1, 1, ?2, 0, '2024-03-10', ?3)"));
        for (qint64 id = 1; id <= kRows; ++id) {
            if (!insert.bindAll(id, QString::number(1000000 + id), id % 100000).exec())
                return 1;
        }
        if (!tx.commit())
            return 1;
    }
    db.close();
    if (!QFile::rename(dbPath, dir + QStringLiteral("/base.mdb")))
        return 1;
    QDir().mkpath(dir + QStringLiteral("/src"));
    QDir().mkpath(dir + QStringLiteral("/edi"));
    QDir().mkpath(dir + QStringLiteral("/Retornos"));
    QDir().mkpath(dir + QStringLiteral("/Ret_Proc"));
    if (!writeReturn(dir + QStringLiteral("/src/R10K.Dbt"), kSmall))
        return 1;
    if (!writeReturn(dir + QStringLiteral("/src/R1M.Dbt"), kRows))
        return 1;
    if (!writeScript(dir + QStringLiteral("/updates.sql"), QStringLiteral("R1M.Dbt")))
        return 1;
    return 0;
}

// One return run of src/<name>, put into the EDI folder first; the copies an earlier run left
// in the program's folders are removed, so every run does the same work. -1 when it fails.
double runReturn(const QString& dir, const QString& name, ScriptedDialogs& dialogs) {
    const QString path = dir + QStringLiteral("/edi/") + name;
    for (const QString& folder : {QStringLiteral("/edi/"), QStringLiteral("/Retornos/"),
                                  QStringLiteral("/Ret_Proc/")})
        QFile::remove(dir + folder + name);
    if (!QFile::copy(dir + QStringLiteral("/src/") + name, path)) {
        std::fprintf(stderr, "copying %s failed\n", qPrintable(name));
        return -1;
    }
    bankfiles::ReturnProcessor processor(store::mainDb(), dialogs);
    QElapsedTimer timer;
    timer.start();
    const bankfiles::ReturnOutcome outcome = processor.process(path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (outcome.status != bankfiles::ReturnStatus::Processed) {
        std::fprintf(stderr, "return run failed: %s\n", qPrintable(dialogs.lastText()));
        return -1;
    }
    return seconds;
}

// The command-line tool running the update script on `database`; -1 when it fails.
double runTool(const QString& database, const QString& script) {
    QProcess cli;
    cli.setStandardInputFile(script);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral("sqlcipher"), {database});
    if (!cli.waitForStarted(-1)) {
        std::fprintf(stderr, "the sqlcipher command-line tool could not be started: %s\n",
                     qPrintable(cli.errorString()));
        return -1;
    }
    if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher failed: %s\n", cli.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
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
        std::fprintf(stderr, "preparing the database failed\n");
        return 1;
    }

    const QString base = dir.path() + QStringLiteral("/base.mdb");
    const QString ourDb = dir.path() + QStringLiteral("/ZAV.mdb");
    const QString cliDb = dir.path() + QStringLiteral("/cli.mdb");
    store::setProgramFolder(dir.path());
    store::setDatabasePassword(kPassword);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    state().companyCode = 1;
    state().params.retorno = dir.path() + QStringLiteral("/edi");

    // Best of three rounds for each side, each round on fresh copies of the same database, the
    // tool going first in every other one. The program's first round also runs the small file
    // before the large one, for the memory figures.
    double seconds = 1e9, cliSeconds = 1e9, smallSeconds = 0;
    double baseline = 0, peakSmall = 0, peakLarge = 0;
    for (int round = 0; round < kRounds; ++round) {
        store::closeMainDb();
        for (const QString& f : {ourDb, cliDb}) {
            QFile::remove(f);
            if (!QFile::copy(base, f)) {
                std::fprintf(stderr, "copying the database failed\n");
                return 1;
            }
        }
        double ours = -1, theirs = -1;
        if (round % 2) theirs = runTool(cliDb, dir.path() + QStringLiteral("/updates.sql"));
        store::DbError error;
        store::setMainDb(store::Database::open(ourDb, kPassword, &error));
        if (round == 0) {
            baseline = bench::peakRssMb();
            smallSeconds = runReturn(dir.path(), QStringLiteral("R10K.Dbt"), dialogs);
            peakSmall = bench::peakRssMb();
            ours = runReturn(dir.path(), QStringLiteral("R1M.Dbt"), dialogs);
            peakLarge = bench::peakRssMb();
            if (smallSeconds < 0) return 1;
        } else {
            ours = runReturn(dir.path(), QStringLiteral("R1M.Dbt"), dialogs);
        }
        if (round % 2 == 0) theirs = runTool(cliDb, dir.path() + QStringLiteral("/updates.sql"));
        if (ours < 0 || theirs < 0)
            return 1;
        std::fprintf(stderr, "round %d: program %.2f s, sqlcipher %.2f s\n", round + 1, ours, theirs);
        seconds = std::min(seconds, ours);
        cliSeconds = std::min(cliSeconds, theirs);
    }

    // Both ended with the same rows.
    const QVariant ours = store::queryValue(
        store::mainDb(), QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Ret = 77 "
                                        "AND RM_Nm_Arq_Ret = 'R1M.Dbt'"));
    store::closeMainDb();
    Dialogs::setInstance(nullptr);
    store::DbError error;
    store::Database cliCheck = store::Database::open(cliDb, kPassword, &error);
    const QVariant theirs = store::queryValue(
        cliCheck, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Ret = 77 "
                                 "AND RM_Nm_Arq_Ret = 'R1M.Dbt'"));
    if (ours.toLongLong() != kRows || theirs.toLongLong() != kRows) {
        std::fprintf(stderr, "rows updated: %lld here, %lld by sqlcipher\n", ours.toLongLong(),
                     theirs.toLongLong());
        return 1;
    }

    bench::print(QStringLiteral("return.seconds"), seconds, QStringLiteral("s"));
    bench::print(QStringLiteral("return.sqlcipher.seconds"), cliSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("return.vs_sqlcipher"), seconds / cliSeconds, QStringLiteral("x"));
    bench::print(QStringLiteral("return.small.seconds"), smallSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("return.rss.baseline"), baseline, QStringLiteral("MB"));
    bench::print(QStringLiteral("return.rss.peak_10k"), peakSmall, QStringLiteral("MB"));
    bench::print(QStringLiteral("return.rss.peak_1m"), peakLarge, QStringLiteral("MB"));
    bench::print(QStringLiteral("return.rss.growth"), peakLarge - peakSmall, QStringLiteral("MB"));
    return 0;
}
