// The upgrade of a register loaded in bulk into the delivered database (a million clients in no
// particular account order, the file at version 1, as an older installation's or one filled by
// a script leaves it), as a user meets it: the first batch run on the folder, "zav retorno" (no
// company and no return yet: it ends there), timed from the start of its process to its exit
// (opening, the upgrade to the current version), beside the sqlcipher command-line tool making the
// same changes on a copy of the same file: the same new tables and columns, the name order key
// filled with the program's own expression, the same indexes and triggers, the version set, in
// one transaction with the key, page size, page cache and temporary store the program uses;
// also from the start of its process. The tool's statements are read off a copy the program
// upgraded, so they are the program's own. Best of three rounds, each side on a fresh copy, the
// tool going first in every other one. Both must end with the same schema and the same keys.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/NameOrder.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;
constexpr int kClients = 1000000;

QString databaseOf(const QString& folder) {
    return folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile);
}

store::Database openFile(const QString& file) {
    store::DbError error;
    return store::Database::open(file, store::databasePassword(), &error);
}

// The delivered database with `clients` clients written straight into it (no company yet: the
// upgrade's acronyms and company folders are not what is measured).
int prepare(const QString& file, int clients) {
    store::DbError error;
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) return 1;
    store::Database db = openFile(file);
    if (!db.isOpen() || db.userVersion() >= 2) return 1;
    std::vector<int> order(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i) order[size_t(i)] = i;
    std::mt19937_64 random(20261231);
    std::shuffle(order.begin(), order.end(), random);
    store::Transaction tx(db);
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado)"
        " VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    const char* first[] = {"ANA", "BRUNO", "CÉLIA", "DANIEL", "ÉRICO", "FERNANDA", "GABRIEL", "HELENA"};
    for (const int n : order) {
        st.reset();
        const qint64 mix = (qint64(n) * 48271) % 2147483647;
        if (!st.bindAll(bench::validAccount(n), QStringLiteral("%1 %2").arg(QString::fromUtf8(first[mix % 8])).arg(mix),
                        QStringLiteral("ID%1").arg(n), QStringLiteral("%1").arg(qint64(n) * 37 + 10000000000ll))
                 .exec())
            return 1;
    }
    return tx.commit() ? 0 : 1;
}

struct Entry {
    QString type, name, table, sql;
};

QList<Entry> schemaOf(store::Database& db) {
    QList<Entry> entries;
    store::Statement rows = db.prepare(QStringLiteral(
        "SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY type, lower(name)"));
    while (rows.next()) entries.append({rows.text(0), rows.text(1), rows.text(2), rows.text(3)});
    return entries;
}

QStringList columnsOf(store::Database& db, const QString& table) {
    QStringList columns;
    // The table's name is one the engine gave (sqlite_master); the tool's engine has no
    // pragma_table_info() to bind it to.
    store::Statement rows = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (rows.next()) columns << rows.text(1) + QLatin1Char(' ') + rows.text(2);
    return columns;
}

bool contains(const QList<Entry>& entries, const Entry& e) {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& o) {
        return o.type == e.type && o.name.compare(e.name, Qt::CaseInsensitive) == 0;
    });
}

// The tool's script: what the upgrade changed, read off `before` and `after`, in the order a
// database administrator would make it (tables and columns, the keys, then indexes and triggers).
bool writeScript(const QString& before, const QString& after, const QString& script) {
    store::Database old = openFile(before);
    store::Database upgraded = openFile(after);
    if (!old.isOpen() || !upgraded.isOpen()) return false;
    const QList<Entry> was = schemaOf(old);
    const QList<Entry> is = schemaOf(upgraded);
    QByteArray sql;
    sql += bench::toolSettings(store::databasePassword()) + "BEGIN;\n";
    for (const Entry& e : is)
        if (e.type == QLatin1String("table") && !contains(was, e)) sql += e.sql.toUtf8() + ";\n";
    for (const Entry& e : was) {
        if (e.type != QLatin1String("table")) continue;
        const QStringList had = columnsOf(old, e.name);
        for (const QString& column : columnsOf(upgraded, e.name))
            if (!had.contains(column))
                sql += "ALTER TABLE " + e.name.toUtf8() + " ADD COLUMN " + column.toUtf8() + ";\n";
    }
    sql += "UPDATE ZAV_Clientes SET " + store::kClientNameOrder.toUtf8() + " = " +
           store::nameOrderKeySql(QStringLiteral("CL_Nome")).toUtf8() + ";\n";
    // The small tables' rows the upgrade wrote (counters, parameters), as they are after it.
    for (const Entry& e : is) {
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_")) ||
            e.name == QLatin1String("ZAV_Clientes"))
            continue;
        const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(e.name);
        const qint64 had = contains(was, e) ? store::queryValue(old, count).toLongLong() : 0;
        const qint64 has = store::queryValue(upgraded, count).toLongLong();
        if (had == has) continue;
        if (has > 10000) return false;  // not a small table: the script would not be the work
        QStringList quoted;
        for (const QString& column : columnsOf(upgraded, e.name))
            quoted << QStringLiteral("quote(\"%1\")").arg(column.section(QLatin1Char(' '), 0, 0));
        store::Statement rows = upgraded.prepare(
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QStringLiteral(" || ',' || ")), e.name));
        sql += "DELETE FROM " + e.name.toUtf8() + ";\n";
        while (rows.next()) sql += "INSERT INTO " + e.name.toUtf8() + " VALUES (" + rows.text(0).toUtf8() + ");\n";
    }
    for (const char* type : {"index", "trigger"})
        for (const Entry& e : is)
            if (e.type == QLatin1String(type) && !e.sql.isEmpty() && !contains(was, e))
                sql += e.sql.toUtf8() + ";\n";
    for (const Entry& e : was)
        if (e.type == QLatin1String("index") && !e.sql.isEmpty() && !contains(is, e))
            sql += "DROP INDEX " + e.name.toUtf8() + ";\n";
    sql += "PRAGMA user_version = " + QByteArray::number(upgraded.userVersion()) + ";\nCOMMIT;\n";
    QFile out(script);
    return out.open(QIODevice::WriteOnly) && out.write(sql) == sql.size();
}

bench::ChildRun ours(const QString& folder) {
    return bench::runChild({bench::programPath(), QStringLiteral("--data"), folder, QStringLiteral("retorno"),
                            QStringLiteral("--convenio"), QString::fromLatin1(bench::kAgreement)},
                           QString(), folder + QStringLiteral("/console.txt"));
}

bench::ChildRun tool(const QString& folder, const QString& script) {
    return bench::runChild({QStringLiteral("sqlcipher"), QStringLiteral("-batch"), QStringLiteral("-bail"), databaseOf(folder)},
                           script, folder + QStringLiteral("/console.txt"));
}

// The schema's names and the keys' digest.
QString stateOf(const QString& file) {
    store::Database db = openFile(file);
    QStringList names;
    for (const Entry& e : schemaOf(db)) names << e.type + QLatin1Char(' ') + e.name.toUpper();
    names.sort();
    const QString keys = store::queryValue(db, QStringLiteral("SELECT count(*) || ' ' || sum(length(CL_Nome_Ordem)) "
                                                              "FROM ZAV_Clientes WHERE CL_Nome_Ordem IS NOT NULL"))
                             .toString();
    return QStringLiteral("version %1, %2; keys %3").arg(db.userVersion()).arg(names.join(QLatin1Char(','))).arg(keys);
}


}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--prepare"))
        return prepare(args.at(2), args.at(3).toInt());
    const int clients = args.size() == 3 && args.at(1) == QLatin1String("--clients") ? args.at(2).toInt() : kClients;

    QTemporaryDir work;
    const QString base = work.filePath(QStringLiteral("delivered.mdb"));
    const bench::ChildRun prepared = bench::runChild(
        {app.applicationFilePath(), QStringLiteral("--prepare"), base, QString::number(clients)}, QString(), QString(),
        true);
    if (!prepared.ok) {
        std::fprintf(stderr, "preparing the register failed\n");
        return 1;
    }
    const QString mine = work.filePath(QStringLiteral("program"));
    const QString theirs = work.filePath(QStringLiteral("tool"));
    const QString script = work.filePath(QStringLiteral("upgrade.sql"));
    QList<double> oursTimes, toolTimes;
    QString ourState, toolState;
    for (int round = 0; round < kRounds; ++round) {
        QDir(mine).removeRecursively();
        QDir(theirs).removeRecursively();
        if (!bench::makeProgramFolderWith(base, mine, bench::History::UsedBefore, false) ||
            !bench::makeProgramFolderWith(base, theirs, bench::History::UsedBefore, false))
            return 1;
        bench::ChildRun o, t;
        if (round == 0) {
            // The tool's script comes from the program's first upgrade.
            o = ours(mine);
            if (!writeScript(databaseOf(theirs), databaseOf(mine), script)) {
                std::fprintf(stderr, "reading the upgrade's changes failed\n");
                return 1;
            }
            t = tool(theirs, script);
        } else {
            if (round % 2) t = tool(theirs, script);
            o = ours(mine);
            if (round % 2 == 0) t = tool(theirs, script);
        }
        // No company and no return: the run ends refusing, once the folder is open and upgraded.
        if (!stateOf(databaseOf(mine)).startsWith(QStringLiteral("version %1,").arg(store::kSchemaVersion))) {
            bench::printConsole("the program's run did not upgrade the register", mine);
            return 1;
        }
        if (!t.ok) {
            bench::printConsole("the sqlcipher command-line tool failed", theirs);
            return 1;
        }
        std::fprintf(stderr, "round %d: program %s s (%s MB), sqlcipher %s s\n", round + 1,
                     bench::number(o.seconds, 2).constData(), bench::number(o.peakMb, 0).constData(),
                     bench::number(t.seconds, 2).constData());
        oursTimes << o.seconds;
        toolTimes << t.seconds;
        if (round == kRounds - 1) {
            ourState = stateOf(databaseOf(mine));
            toolState = stateOf(databaseOf(theirs));
        }
    }
    if (ourState != toolState || !ourState.startsWith(QStringLiteral("version %1,").arg(store::kSchemaVersion))) {
        std::fprintf(stderr, "after the upgrade: %s\nafter the tool: %s\n", qPrintable(ourState), qPrintable(toolState));
        bench::print(QStringLiteral("upgrade.error.schema"), 1, QString());
    }
    const auto s = QStringLiteral("s");
    bench::print(QStringLiteral("upgrade.command.1m"), bench::best(oursTimes), s);
    bench::print(QStringLiteral("upgrade.sqlcipher.1m"), bench::best(toolTimes), s);
    bench::print(QStringLiteral("upgrade.vs_sqlcipher"), bench::best(oursTimes) / bench::best(toolTimes),
                 QStringLiteral("x"));
    return bench::exitStatus();
}
