// Remittance of a lot of 1,000,000 debits: the program's generation (file and copy) beside the
// sqlcipher command-line tool writing the E lines of the same encrypted database with one
// SELECT and printf, in the same order through the same query plan. Each runs as a child
// process, timed from start to exit (the key derived from the same password on both sides),
// with its peak resident memory; best of three rounds.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

#include "BenchSupport.h"
#include "bankfiles/Remessa.h"
#include "services/Dialogs.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

extern char** environ;

using namespace zav;

namespace {

constexpr qint32 kLot = 4242;
constexpr int kRows = 1000000;
constexpr int kRounds = 3;
const QString kPassword = QStringLiteral("QTZN83");

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

// Runs argv with stdin from inputFile (or /dev/null) and stdout to /dev/null.
ChildRun runChild(const QStringList& args, const QString& inputFile = QString()) {
    QList<QByteArray> bytes;
    for (const QString& a : args) bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray in = inputFile.isEmpty() ? QByteArray("/dev/null") : inputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

qint64 countLinesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 lines = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 n;
    while ((n = f.read(chunk.data(), chunk.size())) > 0) lines += chunk.left(n).count('\n');
    return lines;
}

bool buildDatabase(const QString& folder) {
    store::DbError error;
    const QString file = QDir(folder).filePath(QString::fromLatin1(store::kDatabaseFile));
    if (!store::createDeliveredDatabase(file, kPassword, &error)) return false;
    store::Database db = store::Database::open(file, kPassword, &error);
    // The schema as the program leaves it at start, with the lot editor's index.
    store::setProgramFolder(folder);
    if (!db.isOpen() || !store::upgradeDatabase(db)) return false;
    store::Transaction tx(db);
    store::Statement company = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2)"));
    company.bindAll(QStringLiteral("EMPRESA DE TESTE"), QStringLiteral("4321"));
    if (!company.exec()) return false;
    store::Statement row = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
        " RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito, RM_Dta_Criacao, RM_Hra_Criacao)"
        " VALUES (1, ?1, ?2, ?3, ?4, 0, ?5, ?6, ?7, ?8)"));
    quint64 seed = 88172645463325252ull;
    const QDate due(2025, 1, 10);
    const QDate created(2024, 12, 20);
    const QTime at(10, 30, 0);
    for (int i = 0; i < kRows; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const bool eight = seed % 3 != 0;
        const quint64 digits = eight ? 10000000 + seed % 90000000 : 1000000 + seed % 9000000;
        const QString d = QString::number(digits);
        const QString account = eight ? d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5)
                                      : d.left(1) + u'.' + d.mid(1, 3) + u'.' + d.mid(4);
        row.reset();
        row.bind(1, kLot).bind(2, account).bind(3, QStringLiteral("CLIENTE %1").arg(i));
        row.bind(4, i % 2 ? QVariant(QStringLiteral("%1").arg(10000000000ull + seed % 89999999999ull))
                          : QVariant());
        row.bind(5, due).bind(6, qint64(seed % 100000 + 1)).bind(7, created).bind(8, at);
        if (!row.exec()) return false;
    }
    return tx.commit();
}

// The child: one generation as the lot register runs it, answering Yes to the confirmation.
int generate(const QString& folder) {
    store::setProgramFolder(folder);
    store::DbError error;
    store::Database db = store::Database::open(
        QDir(folder).filePath(QString::fromLatin1(store::kDatabaseFile)), kPassword, &error);
    if (!db.isOpen()) return 2;
    ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    bankfiles::RemittanceJob job;
    job.lotNumber = kLot;
    job.agreementCode = QStringLiteral("4321");
    job.acronym = QStringLiteral("BX");
    job.ediFolder = QDir(folder).filePath(QStringLiteral("EDI"));
    job.programFolder = folder;
    job.today = QDate::currentDate();
    const bool ok = bankfiles::generateRemittance(db, job, dialogs).generated;
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(dialogs.texts().join(u'|')));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--generate")) return generate(args.at(2));

    QTemporaryDir dir;
    const QString folder = dir.path();
    if (!buildDatabase(folder)) {
        std::fprintf(stderr, "could not build the database\n");
        return 1;
    }
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Remessas/CV004321")));
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("EDI")));

    const QString cliOut = QDir(folder).filePath(QStringLiteral("cli_lines.txt"));
    const QString script = QDir(folder).filePath(QStringLiteral("select.sql"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("PRAGMA key = '" + kPassword.toUtf8() + "';\n"
                ".headers off\n"
                ".mode list\n"
                ".separator \"\" \"\\r\\n\"\n"
                ".output " + cliOut.toLocal8Bit() + "\n"
                "SELECT printf('E%-25s    %010d    %s%015d03%-60d%s0%014d    %d',"
                " ifnull(RM_Id_Emp, ''),"
                " CAST(replace(replace(RM_Cta_Corrente, '.', ''), '-', '') AS INTEGER),"
                " replace(RM_Dta_Vencimento, '-', ''), RM_Vlr_Debito, RM_Id,"
                " CASE WHEN RM_CNPJ_CPF IS NULL THEN '0' WHEN length(RM_CNPJ_CPF) = 11 THEN '2'"
                " ELSE '1' END,"
                " CAST(ifnull(RM_CNPJ_CPF, '0') AS INTEGER), RM_Cod_Movimento)"
                " FROM ZAV_Remessas WHERE RM_NSA_Rem = " + QByteArray::number(kLot) +
                " ORDER BY +RM_Cta_Corrente, RM_Id;\n");
    }

    // Best of three rounds for each side, the tool going first in every other one; the files
    // of a round are removed before the next, so each generation writes anew.
    const QString self = QCoreApplication::applicationFilePath();
    const QString file = QDir(folder).filePath(QStringLiteral("Remessas/CV004321/DABX4242.txt"));
    const QString copy = QDir(folder).filePath(QStringLiteral("EDI/DABX4242.Txt"));
    const QStringList tool = {QStringLiteral("sqlcipher"), QStringLiteral("-batch"),
                              QDir(folder).filePath(QString::fromLatin1(store::kDatabaseFile))};
    ChildRun ours, cli;
    ours.seconds = cli.seconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(file);
        QFile::remove(copy);
        QFile::remove(cliOut);
        ChildRun o, c;
        if (round % 2) c = runChild(tool, script);
        o = runChild({self, QStringLiteral("--generate"), folder});
        if (round % 2 == 0) c = runChild(tool, script);
        if (!o.ok) {
            std::fprintf(stderr, "the program's generation failed\n");
            return 1;
        }
        if (!c.ok) {
            std::fprintf(stderr, "the sqlcipher command-line tool failed or is not on PATH\n");
            return 1;
        }
        std::fprintf(stderr, "round %d: program %.2f s, sqlcipher %.2f s\n", round + 1, o.seconds,
                     c.seconds);
        if (o.seconds < ours.seconds) ours = o;
        if (c.seconds < cli.seconds) cli = c;
    }
    const qint64 fileLines = countLinesOf(file);
    const qint64 cliLines = countLinesOf(cliOut);
    if (fileLines != kRows + 2 || cliLines != kRows) {
        std::fprintf(stderr, "unexpected line counts: %lld, %lld\n", fileLines, cliLines);
        return 1;
    }

    bench::print(QStringLiteral("remittance.generate_1m"), ours.seconds, QStringLiteral("s"));
    bench::print(QStringLiteral("remittance.generate_1m_peak_rss"), ours.peakMb, QStringLiteral("MB"));
    bench::print(QStringLiteral("remittance.sqlcipher_1m"), cli.seconds, QStringLiteral("s"));
    bench::print(QStringLiteral("remittance.sqlcipher_1m_peak_rss"), cli.peakMb, QStringLiteral("MB"));
    bench::print(QStringLiteral("remittance.vs_sqlcipher"), ours.seconds / cli.seconds,
                 QStringLiteral("x"));
    return 0;
}
