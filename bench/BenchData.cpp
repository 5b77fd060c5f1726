#include "BenchData.h"

#include "BenchBank.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bankfiles/Remessa.h"
#include "lots/LotCreation.h"
#include "services/Dialogs.h"
#include "store/EngineSettings.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/RowCount.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"
#include "tests/lots/LotFixture.h"

namespace zav::bench {

namespace {

const QString kRegister = QStringLiteral("register.mdb");
const QString kWithLot = QStringLiteral("ZAV.mdb");
// The lot's remittance, kept in the company folder: the return answers a sent lot.
const QString kRemittance = QStringLiteral("DABE0001.txt");

QString stamp(int clients) {
    return QStringLiteral("data 2, clients %1, pages %2, schema %3\n")
        .arg(clients)
        .arg(store::kPageSize)
        .arg(store::kSchemaVersion);
}

QString cacheRoot() {
    const QByteArray env = qgetenv("BENCH_DATA_DIR");
    return env.isEmpty() ? QStringLiteral(ZAV_SOURCE_DIR "/bench-data") : QString::fromLocal8Bit(env);
}

Parameters parametersOf(const QString& folder) {
    Parameters p;
    p.remessa = folder + QStringLiteral("/EDI/Remessa");
    p.retorno = ediReturnFolder(folder);
    p.arquivo = folder + QStringLiteral("/EDI/EDI.EXE");
    p.reimpressao = folder + QStringLiteral("/Reimpressao");
    return p;
}

bool makeFolders(const QString& folder) {
    for (const char* sub : {"Remessas/CV004321", "Retornos", "Ret_Proc", "Reimpressao",
                            "EDI/Remessa", "EDI/Retorno"}) {
        if (!QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub))) return false;
    }
    for (const char* file : {"EDI/EDI.EXE", "Init.log"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(file));
        if (!f.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}

// The register: clients inserted in a shuffled order of their accounts.
bool buildRegister(const QString& folder, int clients) {
    const QString file = folder + QLatin1Char('/') + kRegister;
    store::DbError error;
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) return false;
    store::Database db = store::Database::open(file, store::databasePassword(), &error);
    store::setProgramFolder(folder);
    if (!db.isOpen() || !store::upgradeDatabase(db)) return false;
    if (!store::ensureParameterTable(db) || !store::saveParameters(db, parametersOf(folder)))
        return false;
    std::vector<int> order(clients);
    for (int i = 0; i < clients; ++i) order[i] = i;
    std::mt19937_64 random(20261231);
    std::shuffle(order.begin(), order.end(), random);
    store::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) "
                           "VALUES ('EMPRESA BENCH', '4321', 'BE')"));
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF,"
        " CL_Selecionado) VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    for (int i = 0; i < clients; ++i) {
        const int n = order[i];
        st.reset();
        st.bindAll(registerAccount(n), QStringLiteral("CLIENTE %1").arg((qint64(n) * 48271) % 2147483647),
                   QStringLiteral("ID%1").arg(n),
                   n % 3 ? QVariant(QStringLiteral("%1").arg(qint64(n) * 37 + 10000000000ll))
                         : QVariant());
        if (!st.exec()) return false;
    }
    if (!tx.commit()) return false;
    return ensureRowCounter(db, QStringLiteral("ZAV_Clientes"));
}

// The lot, made as the program makes it, with due dates and amounts; then its remittance file,
// turned into the bank's return: the same records in the same order, each answered.
bool buildLotAndReturn(const QString& folder) {
    const QString file = folder + QLatin1Char('/') + kWithLot;
    if (!QFile::copy(folder + QLatin1Char('/') + kRegister, file)) return false;
    store::DbError error;
    store::Database db = store::Database::open(file, store::databasePassword(), &error);
    if (!db.isOpen()) return false;
    lots::LotWriter writer(db);
    if (writer.write({kLot, 1, 0}, lots::LotSource::allClients()).status !=
        lots::LotOutcome::Status::Written)
        return false;
    if (!db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Dta_Vencimento = '2027-01-10',"
                                " RM_Vlr_Debito = (RM_Id * 7919) % 100000 + 1")))
        return false;
    // Put the lot's clients back as a register leaves them.
    if (!db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = 'NAO'"))) return false;

    ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    bankfiles::RemittanceJob job;
    job.lotNumber = kLot;
    job.agreementCode = QString::fromLatin1(kAgreement);
    job.acronym = QStringLiteral("BE");
    job.ediFolder = folder + QStringLiteral("/EDI/Remessa");
    job.programFolder = folder;
    job.today = QDate(2027, 1, 5);
    const bankfiles::RemittanceResult made = bankfiles::generateRemittance(db, job, dialogs);
    db.close();
    if (!made.generated) return false;

    QFile remittance(made.filePath);
    QFile answer(folder + QLatin1Char('/') + returnFileName());
    if (!remittance.open(QIODevice::ReadOnly) || !answer.open(QIODevice::WriteOnly)) return false;
    qint64 record = 0;
    while (!remittance.atEnd()) {
        QByteArray line = remittance.readLine();
        if (line.size() < 150) return false;
        switch (line.at(0)) {
        case 'A':
            line[1] = '2';  // a return
            break;
        case 'E':
            line[0] = 'F';
            line.replace(44, 8, "20270110");                 // debit date
            line.replace(67, 2, ++record % 7 ? "00" : "01");  // return code
            break;
        default:
            break;
        }
        answer.write(line);
    }
    // The lot counts as sent by its file in the company folder, as in a user's folder; the
    // transfer folder's copy went to the bank.
    QFile::remove(made.copyPath);
    return answer.error() == QFileDevice::NoError;
}

}  // namespace

// The account of the register's n-th client (from 0): the test series for the first million (the
// sets of up to a million clients stay as they were built), then eight-digit accounts whose
// seven-digit body is n itself, with its check digit, up to ten million.
QString registerAccount(int n) {
    if (n < 1000000) return test::validAccount(n + 1);
    const QString body = QString::number(n);
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        int p = body.at(i).digitValue() * (i % 2 == 0 ? 2 : 1);
        if (p > 9) p -= 9;
        sum += p;
    }
    return Formata_Conta(body + QString::number(sum % 10 == 0 ? 0 : 10 - sum % 10));
}

QString returnFileName() { return QStringLiteral("R0000001.Dbt"); }

bool writeShuffledReturn(const QString& cache, const QString& path) {
    QFile in(cache + QLatin1Char('/') + returnFileName());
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
QString ediReturnFolder(const QString& folder) { return folder + QStringLiteral("/EDI/Retorno"); }

namespace {

QString cacheOf(int clients) { return cacheRoot() + QStringLiteral("/clients-%1").arg(clients); }

bool isBuilt(int clients) {
    QFile stampFile(cacheOf(clients) + QStringLiteral("/stamp.txt"));
    return stampFile.open(QIODevice::ReadOnly) &&
           QString::fromUtf8(stampFile.readAll()) == stamp(clients);
}

// A set built under an earlier schema, and otherwise as this build makes it, is brought to the
// current schema by the program's own upgrade, as a user's data folder is, instead of being built
// again: ten million clients take most of an hour to build. False when it is not such a set.
bool upgradeCached(int clients) {
    const QString cache = cacheOf(clients);
    QFile stampFile(cache + QStringLiteral("/stamp.txt"));
    if (!stampFile.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(stampFile.readAll());
    stampFile.close();
    const QString current = stamp(clients);
    const QString prefix = current.left(current.lastIndexOf(QLatin1Char(' ')) + 1);
    bool number = false;
    const int schema = text.mid(prefix.size()).trimmed().toInt(&number);
    if (!text.startsWith(prefix) || !number || schema >= store::kSchemaVersion) return false;
    std::fprintf(stderr, "upgrading the data of %d clients from schema %d\n", clients, schema);
    store::setProgramFolder(cache);
    for (const QString& name : {kRegister, kWithLot}) {
        store::DbError error;
        store::Database db = store::Database::open(cache + QLatin1Char('/') + name,
                                                   store::databasePassword(), &error);
        if (!db.isOpen() || !store::upgradeDatabase(db)) return false;
    }
    if (!stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    stampFile.write(current.toUtf8());
    return stampFile.error() == QFileDevice::NoError;
}

bool build(int clients) {
    if (upgradeCached(clients)) return true;
    const QString cache = cacheOf(clients);
    std::fprintf(stderr, "building the data of %d clients in %s\n", clients, qPrintable(cache));
    QDir(cache).removeRecursively();
    if (!makeFolders(cache) || !buildRegister(cache, clients) || !buildLotAndReturn(cache)) {
        std::fprintf(stderr, "building the data of %d clients failed\n", clients);
        return false;
    }
    QFile stampFile(cache + QStringLiteral("/stamp.txt"));
    if (!stampFile.open(QIODevice::WriteOnly)) return false;
    stampFile.write(stamp(clients).toUtf8());
    return stampFile.error() == QFileDevice::NoError;
}

}  // namespace

int buildDataSetIfAsked(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--build-data") == 0) {
        QCoreApplication app(argc, argv);
        return build(std::atoi(argv[2])) ? 0 : 1;
    }
    // A program folder as the measured runs get it, left for a profiler: CLIENTS, with the lot
    // and its return; with "real", in the real bank's profile.
    if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], "real") == 0)) &&
        std::strcmp(argv[1], "--folder") == 0) {
        QCoreApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[3]);
        return makeProgramFolder(dataSet(std::atoi(argv[2])), folder, true, true) &&
                       (argc == 4 || useRealBank(folder, true))
                   ? 0
                   : 1;
    }
    return -1;
}

DataSet dataSet(int clients) {
    DataSet set;
    set.clients = clients;
    if (!isBuilt(clients)) {
        const ChildRun run = runChild({QCoreApplication::applicationFilePath(),
                                       QStringLiteral("--build-data"), QString::number(clients)},
                                      QString(), QString(), true);
        if (!run.ok || !isBuilt(clients)) return set;
    }
    set.cache = cacheOf(clients);
    return set;
}

bool makeProgramFolder(const DataSet& set, const QString& folder, bool withLot, bool withReturn,
                       History history) {
    if (set.cache.isEmpty()) return false;
    if (!makeProgramFolderWith(set.cache + QLatin1Char('/') + (withLot ? kWithLot : kRegister), folder,
                               history))
        return false;
    // With its return, the lot was sent: its remittance is in the company folder. Without, it
    // waits for its remittance, which the remittance benchmarks make.
    if (withLot && withReturn) {
        const QString sent = QStringLiteral("/Remessas/CV004321/") + kRemittance;
        QFile::remove(folder + sent);
        if (!QFile::copy(set.cache + sent, folder + sent)) return false;
    }
    if (withReturn) {
        const QString target = ediReturnFolder(folder) + QLatin1Char('/') + returnFileName();
        QFile::remove(target);
        if (!QFile::copy(set.cache + QLatin1Char('/') + returnFileName(), target)) return false;
    }
    return true;
}

bool makeProgramFolderWith(const QString& database, const QString& folder, History history,
                           bool withParameters) {
    if (!makeFolders(folder)) return false;
    const QString file = folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile);
    QFile::remove(file);
    if (!QFile::copy(database, file)) return false;
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (withParameters) {
        store::DbError error;
        store::Database db = store::Database::open(file, store::databasePassword(), &error);
        if (!db.isOpen() || !store::saveParameters(db, parametersOf(folder))) return false;
    }
    QFile::remove(folder + QLatin1Char('/') + QString::fromLatin1(store::kFolderLockFile));
    if (history == History::CheckDue) return true;
    return recordCheckedToday(folder);
}

bool recordCheckedToday(const QString& folder) {
    const QString file = folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile);
    // The record the program's own lock leaves after a run that checked this file today and
    // ended cleanly.
    store::FolderLock lock;
    if (lock.acquire(folder, 0) != store::FolderLock::Status::Held) return false;
    {
        store::DbError error;
        store::Database db = store::Database::open(file, store::databasePassword(), &error);
        const std::optional<QString> mark =
            db.isOpen() ? store::writeCheckMark(db) : std::optional<QString>();
        if (!mark) return false;
        db.close();
        lock.recordCheck(*mark, file, QDate::currentDate());
    }
    lock.release();
    return true;
}

}  // namespace zav::bench
