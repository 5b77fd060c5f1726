// A backup and its restoration on a data folder of 1,000,000 clients with a million-row lot,
// under the installation's own key, against the same work done by hand with the sqlcipher tool:
//
//   the program  zav copia-seguranca --destino B   (online backup, fsync, reopen, quick check)
//                zav restaurar --origem B          (full integrity check, current file kept
//                                                   aside, the copy put in place, fsync)
//   the tool     (with the program's cache and temporary-storage settings)
//                ATTACH B/ZAV.mdb KEY ...; SELECT sqlcipher_export(...); cp ZAV.ini; sync;
//                PRAGMA quick_check on the copy
//                PRAGMA integrity_check on the copy; mv ZAV.mdb aside; cp the copy and its
//                ZAV.ini in; sync
//
// Every step is a process of its own, timed from its start to its exit, on a fresh copy of the
// same folder; best of three rounds, the program and the tool taking turns to go first.
// backup.vs_sqlcipher is the program's backup and restore over the tool's (goal at most 1.2).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>
#include <cstdio>

#include "BenchData.h"
#include "BenchSupport.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;
constexpr int kClients = 1000000;

// The top-level files of a program folder (the database, its key file, the lock's record and
// the first-run marker): what a backup and a restore touch.
bool freshFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to)) return false;
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) return false;
    return true;
}

QString writeScript(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(text.toUtf8());
    return path;
}

double step(const QStringList& argv, const QString& input = QString()) {
    const bench::ChildRun run = bench::runChild(argv, input);
    if (!run.ok) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(argv.join(u' ')));
        return -1;
    }
    return run.seconds;
}

struct Times {
    double backup = 0;
    double restore = 0;
};

std::optional<Times> program(const QString& folder, const QString& copy) {
    const QString zav = bench::programPath();
    Times t;
    t.backup = step({zav, QStringLiteral("--data"), folder, QStringLiteral("copia-seguranca"),
                     QStringLiteral("--destino"), copy});
    t.restore = step({zav, QStringLiteral("--data"), folder, QStringLiteral("restaurar"), QStringLiteral("--origem"), copy});
    if (t.backup < 0 || t.restore < 0) return std::nullopt;
    return t;
}

std::optional<Times> tool(const QString& folder, const QString& copy, const QString& hex, const QString& scripts) {
    // The program's engine settings (store/EngineSettings.h): its page cache, sorts in memory.
    const QString key = QStringLiteral("PRAGMA key = \"x'%1'\";\nPRAGMA cipher_page_size = 4096;\n"
                                       "PRAGMA cache_size = -8192;\nPRAGMA temp_store = MEMORY;\n")
                            .arg(hex);
    const QString exportScript = writeScript(
        scripts + QStringLiteral("/export.sql"),
        key + QStringLiteral("ATTACH DATABASE '%1/ZAV.mdb' AS copia KEY \"x'%2'\";\n"
                             "PRAGMA copia.cipher_page_size = 4096;\nSELECT sqlcipher_export('copia');\n"
                             "DETACH DATABASE copia;\n")
                  .arg(copy, hex));
    const QString quick = writeScript(scripts + QStringLiteral("/quick.sql"), key + QStringLiteral("PRAGMA quick_check;\n"));
    const QString full = writeScript(scripts + QStringLiteral("/full.sql"), key + QStringLiteral("PRAGMA integrity_check;\n"));
    QDir().mkpath(copy);
    const QString db = folder + QStringLiteral("/ZAV.mdb");
    const QString copied = copy + QStringLiteral("/ZAV.mdb");
    const QStringList backupSteps[] = {
        {QStringLiteral("sqlcipher"), db},
        {QStringLiteral("cp"), folder + QStringLiteral("/ZAV.ini"), copy + QStringLiteral("/ZAV.ini")},
        {QStringLiteral("sync"), copied, copy + QStringLiteral("/ZAV.ini")},
        {QStringLiteral("sqlcipher"), copied},
    };
    const QString backupInputs[] = {exportScript, {}, {}, quick};
    const QStringList restoreSteps[] = {
        {QStringLiteral("sqlcipher"), copied},
        {QStringLiteral("mv"), db, folder + QStringLiteral("/ZAV-anterior.mdb")},
        {QStringLiteral("cp"), copied, db},
        {QStringLiteral("cp"), copy + QStringLiteral("/ZAV.ini"), folder + QStringLiteral("/ZAV.ini")},
        {QStringLiteral("sync"), db, folder + QStringLiteral("/ZAV.ini")},
    };
    const QString restoreInputs[] = {full, {}, {}, {}, {}};
    Times t;
    for (int i = 0; i < 4; ++i) {
        const double s = step(backupSteps[i], backupInputs[i]);
        if (s < 0) return std::nullopt;
        t.backup += s;
    }
    for (int i = 0; i < 5; ++i) {
        const double s = step(restoreSteps[i], restoreInputs[i]);
        if (s < 0) return std::nullopt;
        t.restore += s;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // figures with a dot, whatever the locale
    const bench::DataSet set = bench::dataSet(kClients);
    if (set.cache.isEmpty()) return 1;

    // The folder of a real installation: its database under the installation's own raw key.
    QTemporaryDir work;
    const QString master = work.filePath(QStringLiteral("master"));
    if (!bench::makeProgramFolder(set, master, true, false)) return 1;
    if (step({bench::programPath(), QStringLiteral("--data"), master, QStringLiteral("trocar-senha")}) < 0) return 1;
    const QString hex = QSettings(master + QStringLiteral("/ZAV.ini"), QSettings::IniFormat)
                            .value(QStringLiteral("Banco/Chave"))
                            .toString();
    if (hex.size() != 64) return 1;

    const QString folder = work.filePath(QStringLiteral("programa"));
    const QString copy = work.filePath(QStringLiteral("copia"));
    QList<double> ourBackup, ourRestore, toolBackup, toolRestore, ours, tools;
    for (int round = 0; round < kRounds; ++round) {
        for (const bool programFirst : {round % 2 == 0, round % 2 != 0}) {
            if (!freshFolder(master, folder)) return 1;
            QDir(copy).removeRecursively();
            if (programFirst) {
                const auto t = program(folder, copy);
                if (!t) return 1;
                std::fprintf(stderr, "round %d, program: backup %.2f s, restore %.2f s\n", round + 1, t->backup,
                             t->restore);
                ourBackup << t->backup;
                ourRestore << t->restore;
                ours << t->backup + t->restore;
            } else {
                const auto t = tool(folder, copy, hex, work.path());
                if (!t) return 1;
                std::fprintf(stderr, "round %d, tool: backup %.2f s, restore %.2f s\n", round + 1, t->backup,
                             t->restore);
                toolBackup << t->backup;
                toolRestore << t->restore;
                tools << t->backup + t->restore;
            }
        }
    }
    const QString s = QStringLiteral("s");
    const QString x = QStringLiteral("x");
    bench::print(QStringLiteral("backup.backup_1m"), bench::best(ourBackup), s);
    bench::print(QStringLiteral("backup.restore_1m"), bench::best(ourRestore), s);
    bench::print(QStringLiteral("backup.sqlcipher_backup_1m"), bench::best(toolBackup), s);
    bench::print(QStringLiteral("backup.sqlcipher_restore_1m"), bench::best(toolRestore), s);
    bench::print(QStringLiteral("backup.backup.vs_sqlcipher"), bench::best(ourBackup) / bench::best(toolBackup), x);
    bench::print(QStringLiteral("backup.restore.vs_sqlcipher"), bench::best(ourRestore) / bench::best(toolRestore), x);
    bench::print(QStringLiteral("backup.vs_sqlcipher"), bench::best(ours) / bench::best(tools), x);
    return bench::exitStatus();
}
