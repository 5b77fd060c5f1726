// Lot creation from "Todos os Clientes" as a user meets it, on registers of 10,000 and 1,000,000
// clients filled in no particular account order: the lot type window opened, Ok (F10) with its
// proposals, until the lot editor opens on the new lot. Beside it the sqlcipher command-line tool
// doing the same work on a fresh copy of the same file: every client marked "SIM", then one
// INSERT ... SELECT of the same rows in the same order, in one transaction (its own timer, after
// the key was derived, as the program's connection was opened before the window). Best of three
// rounds, the tool going first in every other one; each side on a fresh copy every round.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "BenchData.h"
#include "BenchSupport.h"
#include "bankfiles/BankProfile.h"
#include "lots/ui/TipoSelecao.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/EngineSettings.h"
#include "store/Installation.h"
#include "store/Store.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;

qint64 lotRows(const QString& folder) {
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
        store::databasePassword(), &error);
    return store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                "RM_NSA_Rem = 1 AND RM_Cod_Emp = 1")).toLongLong() +
           1000000000ll * store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes "
                                                               "WHERE CL_Selecionado IS NOT 'SIM'"))
                              .toLongLong();
}

// The window, from its opening until the lot editor is there; -1 when it fails.
double program(const QString& folder) {
    store::setProgramFolder(folder);
    store::DbError error;
    store::Database db = store::Database::open(
        folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
        store::databasePassword(), &error);
    if (!db.isOpen()) return -1;
    resetState();
    RunContext run(db, folder, bankfiles::corveltaProfile());
    run.selectCompany(Company{1, QStringLiteral("BE"), QString::fromLatin1(bench::kAgreement),
                              QStringLiteral("EMPRESA BENCH")});
    // The window finds the run through its opener, as under the main window.
    QWidget opener;
    ui::setRunContext(&opener, &run);

    double seconds = -1;
    QElapsedTimer timer;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == QLatin1String("Lista_Lote")) {
            seconds = timer.nsecsElapsed() / 1e9;
            watch.stop();
            static_cast<QDialog*>(w)->reject();
        }
    });
    timer.start();
    {
        ui::TipoSelecao form(&opener);
        form.show();
        QCoreApplication::processEvents();  // its first activation: the proposed number
        watch.start();
        QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QApplication::sendEvent(&form, &f10);
    }
    store::closeRegister(db);
    return seconds;
}

// The tool's time for the statements (".timer on"), summed; -1 when it fails.
double tool(const QString& folder) {
    QString password = store::databasePassword();
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString script =
        QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = %2;\n"
                       "SELECT count(*) FROM sqlite_master;\n.timer on\nBEGIN;\n")
            .arg(password)
            .arg(store::kPageSize) +
        QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Selecionado = 'SIM' WHERE CL_Selecionado IS NOT 'SIM';\n"
            "INSERT OR IGNORE INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente,"
            " RM_Id_Emp, RM_CNPJ_CPF, RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao)"
            " SELECT 1, 1, CL_Cta_Corrente, coalesce(CL_Id_Emp, ''), CL_CNPJ_CPF, 0,"
            " date('now'), time('now') FROM ZAV_Clientes WHERE CL_Selecionado = 'SIM'"
            " ORDER BY +CL_Cta_Corrente, rowid;\nCOMMIT;\n.quit\n");
    QProcess cli;
    cli.start(QStringLiteral("sqlcipher"),
              {QStringLiteral("-batch"),
               folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile)});
    if (!cli.waitForStarted()) return -1;
    cli.write(script.toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished(-1);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    double seconds = 0;
    int timed = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).globalMatch(out);
    while (it.hasNext()) {
        seconds += it.next().captured(1).toDouble();
        ++timed;
    }
    if (timed < 4 || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher: %s%s\n", qPrintable(out), cli.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    const bench::DataSet small = bench::dataSet(10000);
    const bench::DataSet large = bench::dataSet(1000000);
    if (small.cache.isEmpty() || large.cache.isEmpty()) return 1;

    QTemporaryDir work;
    const QString mine = work.filePath(QStringLiteral("program"));
    const QString theirs = work.filePath(QStringLiteral("tool"));
    QList<double> oursSmall, oursLarge, toolLarge;
    for (int round = 0; round < kRounds; ++round) {
        for (const bench::DataSet* set : {&small, &large}) {
            QDir(mine).removeRecursively();
            QDir(theirs).removeRecursively();
            if (!bench::makeProgramFolder(*set, mine, false, false)) return 1;
            const bool compare = set == &large;
            if (compare && !bench::makeProgramFolder(*set, theirs, false, false)) return 1;
            double t = 0;
            if (compare && round % 2) t = tool(theirs);
            const double o = program(mine);
            if (compare && round % 2 == 0) t = tool(theirs);
            if (o < 0 || t < 0 || lotRows(mine) != set->clients ||
                (compare && lotRows(theirs) != set->clients)) {
                std::fprintf(stderr, "the lot of %d clients was not written: %s\n", set->clients,
                             qPrintable(dialogs.texts().join(u'|')));
                return 1;
            }
            std::fprintf(stderr, "%d clients, round %d: program %.2f s, sqlcipher %.2f s\n",
                         set->clients, round + 1, o, t);
            (compare ? oursLarge : oursSmall) << o;
            if (compare) toolLarge << t;
        }
    }
    Dialogs::setInstance(nullptr);
    const auto s = QStringLiteral("s");
    bench::print(QStringLiteral("lot.create.10k.seconds"), bench::best(oursSmall), s);
    bench::print(QStringLiteral("lot.create.1m.seconds"), bench::best(oursLarge), s);
    bench::print(QStringLiteral("lot.create.1m.sqlcipher_seconds"), bench::best(toolLarge), s);
    bench::print(QStringLiteral("lot.create.vs_sqlcipher"),
                 bench::best(oursLarge) / bench::best(toolLarge), QStringLiteral("x"));
    return bench::exitStatus();
}
