// Helper program of the crash and fault driver (run.py):
//   zav_crashdriver prepare DIR CLIENTS   a demo data folder with CLIENTS more clients in random
//                                         account order and lot 1 of every client with a due
//                                         date and an amount (the remittance and the return are
//                                         then made by the program itself)
//   zav_crashdriver lote DIR              writes the next lot of every client ("Todos os Clientes")
//   zav_crashdriver compactar DIR         compacts ZAV.mdb
//   zav_crashdriver relocate DIR OLD      points the folder parameters that lie under OLD (the
//                                         folder this one was copied from) into DIR
//   zav_crashdriver digest DIR            prints the integrity check's answer and a digest of
//                                         every table (creation times left out), and whether
//                                         Import.Mdb opens with the folder's keys
//   zav_crashdriver hot-journal DIR       leaves a writer of DIR's ZAV.mdb killed half way
//                                         through a large change: the file partly written and
//                                         the journal the engine rolls back into it at its next
//                                         opening (as a killed writer leaves a backup folder)
// Exit status 0 when the step succeeded.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

#include "bankfiles/Demo.h"
#include "lots/LotCreation.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Store.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

int fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

// The step's register, open for the whole step.
store::Database& registerDb() {
    static store::Database db;
    return db;
}

bool openMain(const QString& dir, QString* error) {
    store::setProgramFolder(dir);
    store::DbError e;
    registerDb() = store::openInstallationDatabase(store::programPath(QString::fromLatin1(store::kDatabaseFile)), &e);
    if (!registerDb().isOpen()) {
        *error = e.text();
        return false;
    }
    return true;
}

// A valid account for n: six digits and the check digit.
QString account(qint64 n) {
    const QString base = QString::number(n).rightJustified(6, QLatin1Char('0')).right(6);
    for (int digit = 0; digit <= 9; ++digit) {
        const QString candidate = Formata_Conta(base + QString::number(digit));
        if (Valida_Conta(candidate)) return candidate;
    }
    return {};
}

int prepare(const QString& dir, qint64 clients) {
    store::DbError keyError;
    QDir().mkpath(dir);
    const auto key = store::ensureInstallationKey(&keyError);
    if (!key) return fail(QStringLiteral("key: ") + keyError.text());
    const auto demo = bankfiles::createDemoFolder(dir, *key);
    if (demo.status != bankfiles::DemoOutcome::Status::Created) return fail(QStringLiteral("demo: ") + demo.error.text());
    QString error;
    if (!openMain(dir, &error)) return fail(error);
    store::Database& db = registerDb();
    if (!store::upgradeDatabase(db)) return fail(QStringLiteral("upgrade: ") + db.lastError().text());
    {
        store::Transaction tx(db);
        store::Statement insert = db.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado) "
            "VALUES (?1, ?2, ?3, ?4, 'NAO')"));
        QRandomGenerator random(20261231);
        for (qint64 i = 0; i < clients; ++i) {
            insert.reset();
            insert.bindAll(account(100000 + random.bounded(899999)), QStringLiteral("CLIENTE %1").arg(i),
                           QString::number(i), QStringLiteral("12345678901"));
            if (!insert.exec()) return fail(insert.error().text());
        }
        if (!tx.commit()) return fail(db.lastError().text());
    }
    lots::LotWriter writer(db);
    const qint16 company = qint16(store::queryValue(db, QStringLiteral("SELECT min(EM_Codigo) FROM ZAV_Empresa")).toInt());
    const lots::LotOutcome lot = writer.write({1, company, 0}, lots::LotSource::allClients());
    if (lot.status != lots::LotOutcome::Status::Written) return fail(QStringLiteral("lot: ") + lot.error.text());
    store::Statement due = db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1, RM_Vlr_Debito = 1000 + RM_Id % 977 WHERE RM_NSA_Rem = 1"));
    if (!due.bindAll(QDate(2027, 1, 10)).exec()) return fail(due.error().text());
    std::printf("%lld\n", static_cast<long long>(lot.written));
    return 0;
}

int newLot(const QString& dir) {
    QString error;
    if (!openMain(dir, &error)) return fail(error);
    store::Database& db = registerDb();
    store::DbError e;
    const auto number = lots::proposeLotNumber(db, &e);
    if (!number) return fail(e.text());
    const qint16 company = qint16(store::queryValue(db, QStringLiteral("SELECT min(EM_Codigo) FROM ZAV_Empresa")).toInt());
    lots::LotWriter writer(db);
    writer.setBlockRows(500);
    const lots::LotOutcome lot = writer.write({qint32(*number), company, 0}, lots::LotSource::allClients());
    return lot.status == lots::LotOutcome::Status::Written ? 0 : fail(lot.error.text());
}

int compact(const QString& dir) {
    store::setProgramFolder(dir);
    const store::CompactOutcome outcome = store::compactDatabase(nullptr);
    return outcome.status == store::CompactOutcome::Status::Compacted ? 0 : fail(QStringLiteral("compaction: ") + outcome.error.text());
}

int relocate(const QString& dir, const QString& old) {
    QString error;
    if (!openMain(dir, &error)) return fail(error);
    auto params = store::loadParameters(registerDb());
    if (!params) return fail(QStringLiteral("no parameters"));
    for (QString* path : {&params->remessa, &params->retorno, &params->arquivo, &params->reimpressao}) {
        if (path->startsWith(old)) *path = dir + path->mid(old.size());
    }
    if (!store::saveParameters(registerDb(), *params)) return fail(registerDb().lastError().text());
    // The stand-in transfer program names its folders too.
    QFile script(dir + QStringLiteral("/EDI/edi.sh"));
    if (script.open(QIODevice::ReadOnly)) {
        QByteArray text = script.readAll();
        script.close();
        text.replace(old.toUtf8(), dir.toUtf8());
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate)) script.write(text);
    }
    return 0;
}

bool volatileColumn(const QString& name) {
    // The clock's columns: two runs of the same step differ only there; and the folder
    // parameters, which name the copy's own folder.
    return name.startsWith(QLatin1String("PR_"), Qt::CaseInsensitive) || name.contains(QLatin1String("Criacao"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("Hra_"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("Quando"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("Aplicado_Em"), Qt::CaseInsensitive);
}

// "ok", "none" or why the folder's Import.Mdb does not open with its keys.
const char* importState(const QString& dir) {
    const QString path = dir + QStringLiteral("/") + QString::fromLatin1(store::kImportDatabaseFile);
    if (!QFile::exists(path)) return "none";
    store::DbError e;
    store::Database import = store::openInstallationDatabase(path, &e);
    if (!import.isOpen()) return "unopenable";
    return store::queryValue(import, QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok") ? "ok" : "damaged";
}

int digest(const QString& dir) {
    QString error;
    if (!openMain(dir, &error)) return fail(error);
    store::Database& db = registerDb();
    QStringList problems;
    {
        store::Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        while (check.next()) problems << check.text(0);
        if (!check.ok()) problems << check.error().text();
    }
    QStringList tables;
    {
        // The check mark is written by whichever run checks the file, killed or not.
        store::Statement list = db.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
            "AND name <> 'ZAV_Verificacao' ORDER BY name"));
        while (list.next()) tables << list.text(0);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 rows = 0;
    for (const QString& table : tables) {
        // Names from the database's own catalogue.
        store::Statement select = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        hash.addData(table.toUtf8());
        while (select.next()) {
            ++rows;
            for (int c = 0; c < select.columnCount(); ++c) {
                if (volatileColumn(select.columnName(c))) continue;
                hash.addData(select.isNull(c) ? QByteArray("\x01") : select.text(c).toUtf8());
                hash.addData(QByteArray("\x00", 1));
            }
        }
        if (!select.ok()) problems << select.error().text();
    }
    std::printf("integrity %s\nrows %lld\ndigest %s\nimport %s\n", qPrintable(problems.join(QLatin1Char(';'))),
                static_cast<long long>(rows), hash.result().toHex().constData(), importState(dir));
    return 0;
}

// A writer killed with its change half on the disk: a tiny page cache makes the engine write
// changed pages into the file (after their originals went to the journal) before the end.
int hotJournal(const QString& dir) {
    QString error;
    if (!openMain(dir, &error)) return fail(error);
    store::Database& db = registerDb();
    db.exec(QStringLiteral("PRAGMA cache_size = 10"));
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome = CL_Nome || ' ALTERADO', CL_Id_Emp = CL_Id_Emp || 'X'"));
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return fail(QStringLiteral("use: zav_crashdriver prepare|lote|compactar|digest DIR [CLIENTS]"));
    const QString command = args.at(1);
    const QString dir = args.at(2);
    store::setProgramFolder(dir);
    if (command == QLatin1String("prepare")) return prepare(dir, args.value(3, QStringLiteral("1000")).toLongLong());
    if (command == QLatin1String("lote")) return newLot(dir);
    if (command == QLatin1String("compactar")) return compact(dir);
    if (command == QLatin1String("digest")) return digest(dir);
    if (command == QLatin1String("hot-journal")) return hotJournal(dir);
    if (command == QLatin1String("relocate") && args.size() > 3) return relocate(dir, args.at(3));
    return fail(QStringLiteral("unknown command ") + command);
}
