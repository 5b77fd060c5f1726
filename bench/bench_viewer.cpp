// The record viewer on a remittance of 1,000,000 debit records: the time from opening the window
// to its first record on screen, and of ">|" (last record) just after; beside them the time the
// viewer takes to store all the lines in ZAV_Linha and the time the sqlcipher command-line tool
// takes to load the same lines into the same table of a copy of the same encrypted database as
// one INSERT script in one transaction (best of three rounds, each on a fresh copy).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ui/Form3.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

// The debit records alone; the header and the trailer make the file 1,000,002 lines long, which is
// the count main expects in ZAV_Linha at the end.
constexpr qint64 kRecords = 1000000;
constexpr int kRounds = 3;
const QString kPassword = QStringLiteral("QTZN83");
const QString kName = QStringLiteral("DABE0001.txt");

// Writes the bank file and the tool's script in a single pass, so both sides load the same lines
// in the same order: header, debits, trailer. The script empties ZAV_Linha inside its transaction
// before the first INSERT.
bool writeRemittance(const QString& path, const QString& script) {
    QFile file(path);
    QFile sql(script);
    if (!file.open(QIODevice::WriteOnly) || !sql.open(QIODevice::WriteOnly))
        return false;
    // The key, and the page size the program's files have (the tool's default is another).
    sql.write("PRAGMA key = '" + kPassword.toUtf8() + "';\nPRAGMA cipher_page_size = " +
              QByteArray::number(store::kPageSize) + ";\nBEGIN;\nDELETE FROM ZAV_Linha;\n");
    // The record end goes to the bank file only; the script stores the bare record. The record is
    // placed between single quotes without escaping, so the sample values below must hold no
    // apostrophe.
    auto put = [&](const QByteArray& record) {
        file.write(record + bankfiles::kRecordEnd);
        sql.write("INSERT INTO ZAV_Linha (Linha) VALUES ('" + record + "');\n");
    };
    bankfiles::HeaderValues header;
    header.agreementCode = QStringLiteral("4321");
    header.companyName = QStringLiteral("EMPRESA BENCH");
    header.generationDate = QDate(2026, 12, 31);
    header.nsa = 1;
    put(bankfiles::headerRecord(header));
    // The sum needs 64 bits: 200 cycles of the 5,000 amounts come to 3,499,500,000 centavos,
    // beyond a signed 32-bit integer.
    qint64 total = 0;
    const QString cpf = QStringLiteral("12345678901");
    for (qint64 i = 1; i <= kRecords; ++i) {
        const QString id = QStringLiteral("CLIENTE %1").arg(i);
        // Runs from 10000001 to 11000000, so each account has eight digits and none repeats.
        const QString account = QString::number(10000000 + i);
        bankfiles::DebitValues v;
        v.idEmp = id;
        v.account = account;
        v.dueDate = QDate(2027, 1, 10);
        // Amounts cycle between 1000 and 5999 centavos: record 1 gets 1001, record 4999 gets 5999,
        // record 5000 is back at 1000.
        v.amountCentavos = 1000 + i % 5000;
        v.rmId = i;
        v.cnpjCpf = cpf;
        v.cnpjCpfNull = false;
        total += v.amountCentavos;
        put(bankfiles::debitRecord(v));
    }
    // The count includes the header and the trailer itself, hence the 2 added to the debits.
    put(bankfiles::trailerRecord(kRecords + 2, total));
    sql.write("COMMIT;\n");
    return file.error() == QFileDevice::NoError && sql.error() == QFileDevice::NoError;
}



// A negative time means the step was not reached or its check failed. main ends the run on one,
// and also uses -1 in its own copy to mean that no round has been kept yet.
struct Viewing {
    double openMs = -1, lastMs = -1, tableSeconds = -1;
    QString check;
};

// The viewer as the file chooser opens it on the company's remittance, a child of a window
// that carries the run's context.
Viewing view(QWidget& opener) {
    Viewing v;
    // Started before the window is built and never restarted: openMs and tableSeconds both count
    // from here, so the second includes the first and the jump to the last record.
    QElapsedTimer timer;
    timer.start();
    auto w = std::make_unique<ui::Form3>(bankfiles::RecordViewRequest{kName, bankfiles::ChooserMode::Remittance}, &opener);
    w->show();
    auto* first = w->findChild<QLineEdit*>(QStringLiteral("A_1"));
    // The first field showing the header's code "A" is the sign that a record is on screen. Events
    // must be processed here for the window to go on working; after 60 seconds the wait gives up
    // and the times stay at -1.
    while (first->text() != QLatin1String("A") && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    v.openMs = timer.nsecsElapsed() / 1e6;
    if (first->text() != QLatin1String("A"))
        return v;

    auto* button = w->findChild<QPushButton*>(QStringLiteral("Command1_3"));
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QElapsedTimer last;
    last.start();
    bench::click(button, button->rect().center());
    v.lastMs = last.nsecsElapsed() / 1e6;
    // Checks that the jump really reached the trailer, outside the timed part. The field shows six
    // digits, so the trailer's count of 1,000,002 reads "000002".
    if (tabs->tabText(tabs->currentIndex()) != QLatin1String("Trailler") ||
        w->findChild<QLineEdit*>(QStringLiteral("Z_2"))->text() != QLatin1String("000002"))
        v.lastMs = -1;

    while (!w->loaded()) QCoreApplication::processEvents();
    v.tableSeconds = timer.nsecsElapsed() / 1e9;
    // Read as a property, so the widget's class does not matter here; main prints the text on the
    // round's progress line.
    v.check = w->findChild<QWidget*>(QStringLiteral("lbl_formato"))->property("text").toString();
    w->reject();
    return v;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    QTemporaryDir dir;
    store::setProgramFolder(dir.path());
    store::setDatabasePassword(kPassword);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    const QString base = dir.path() + QStringLiteral("/base.mdb");
    const QString ourDb = dir.path() + QStringLiteral("/ZAV.mdb");
    const QString cliDb = dir.path() + QStringLiteral("/cli.mdb");
    const QString script = dir.path() + QStringLiteral("/lines.sql");
    {
        // The base file is created and upgraded once, outside the timings. Both sides start each
        // round from a copy of it, so they work on the same schema.
        store::DbError error;
        if (!store::createDeliveredDatabase(base, kPassword, &error))
            return 1;
        store::Database db = store::Database::open(base, kPassword, &error);
        if (!db.isOpen() || !store::upgradeDatabase(db))
            return 1;
    }
    // Not open yet when the context is built on it; each round assigns the newly opened database
    // to this same object.
    store::Database db;
    RunContext context(db, dir.path(), bankfiles::corveltaProfile());
    context.selectCompany(Company{1, QStringLiteral("BE"), QStringLiteral("4321"),
                                  QStringLiteral("EMPRESA BENCH")});
    QWidget opener;
    ui::setRunContext(&opener, &context);
    // The folder's name carries the selected company's code, 4321, padded to six digits. The
    // request made in view gives only the file's name, so this folder and the company must agree.
    const QString folder = dir.path() + QStringLiteral("/Remessas/CV004321");
    QDir().mkpath(folder);
    if (!writeRemittance(folder + QLatin1Char('/') + kName, script))
        return 1;

    Viewing best;
    double cliSeconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        // The previous round's database has to be closed before its file is replaced by a fresh
        // copy.
        store::closeRegister(db);
        if (!bench::freshCopy(base, ourDb) || !bench::freshCopy(base, cliDb))
            return 1;
        double theirs = -1;
        // The tool goes first in round 1 and the viewer in rounds 0 and 2, so neither side has the
        // same place in every round.
        if (round % 2)
            theirs = bench::runSqlcipher(cliDb, script);
        store::DbError error;
        db = store::Database::open(ourDb, kPassword, &error);
        const Viewing v = view(opener);
        if (round % 2 == 0)
            theirs = bench::runSqlcipher(cliDb, script);
        if (v.openMs < 0 || v.lastMs < 0 || v.tableSeconds < 0 || theirs < 0) {
            std::fprintf(stderr, "round %d failed (%s)\n", round + 1, qPrintable(dialogs.lastText()));
            return 1;
        }
        std::fprintf(stderr, "round %d: open %.1f ms, >| %.2f ms, table %.2f s, sqlcipher %.2f s; %s\n",
                     round + 1, v.openMs, v.lastMs, v.tableSeconds, theirs, qPrintable(v.check));
        // Each figure keeps its own minimum, so the best opening and the best table time may come
        // from different rounds.
        if (best.openMs < 0 || v.openMs < best.openMs) best.openMs = v.openMs;
        if (best.lastMs < 0 || v.lastMs < best.lastMs) best.lastMs = v.lastMs;
        if (best.tableSeconds < 0 || v.tableSeconds < best.tableSeconds) best.tableSeconds = v.tableSeconds;
        cliSeconds = std::min(cliSeconds, theirs);
    }
    // Must run before the register is closed. It reads the last round's copy and confirms that the
    // viewer stored each line, so no figures are printed for an incomplete load.
    const qint64 lines =
        store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Linha")).toLongLong();
    store::closeRegister(db);
    if (lines != kRecords + 2) {
        std::fprintf(stderr, "ZAV_Linha holds %lld lines\n", lines);
        return 1;
    }
    bench::print(QStringLiteral("viewer.open_1m"), best.openMs, QStringLiteral("ms"));
    bench::print(QStringLiteral("viewer.last_1m"), best.lastMs, QStringLiteral("ms"));
    bench::print(QStringLiteral("viewer.table_1m"), best.tableSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("viewer.sqlcipher_load_1m"), cliSeconds, QStringLiteral("s"));
    return bench::exitStatus();
}
