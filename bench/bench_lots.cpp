// The opening of the lot editor window on a lot of 1,000,000 clients against one of 10,000 (the
// lots are written by the program's lot writer; their creation is measured by bench_lotcreate).
//
// The editor figures are the real window (Lista_Lote): shown, its first screen of rows painted
// and its "Total de Clientes" filled (the count follows the first screen, and the window takes
// no input until it is there). The two sizes are opened in alternating rounds, each on a freshly
// opened connection; the first round is reported on its own and the ratios are the best of the
// five after it. The first round also times one re-sort by name (a heading click).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "bankfiles/BankProfile.h"
#include "lots/LotContents.h"
#include "lots/LotCreation.h"
#include "lots/ui/ListaLote.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "tests/lots/LotFixture.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

constexpr int kOpenings = 5;
constexpr qint32 kLot = 1;

// The database as a first start leaves it, with one company and `clients` clients, none chosen,
// registered in no particular account order.
bool build(const QString& path, int clients) {
    store::DbError error;
    if (!store::createDeliveredDatabase(path, store::databasePassword(), &error)) return false;
    store::Database db = store::Database::open(path, store::databasePassword(), &error);
    if (!store::upgradeDatabase(db)) return false;
    store::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) "
                           "VALUES ('EMPRESA', '4321', 'AB')"));
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado)"
        " VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    // Registered in no particular account order, as a user's register grows.
    std::vector<int> order(clients);
    for (int i = 0; i < clients; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20261231));
    for (const int i : order) {
        st.reset();
        st.bindAll(test::validAccount(i), QStringLiteral("CLIENTE %1").arg(i),
                   QStringLiteral("ID%1").arg(i),
                   QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!st.exec()) return false;
    }
    return tx.commit();
}

struct Opening {
    double firstScreen = 0;  // the first screen of rows painted
    double complete = 0;     // and "Total de Clientes" filled: the window is the user's
    double sortByName = 0;   // then a click on the heading "Nome", until repainted
};

// One opening of the lot editor in the run; with `sort`, then a re-sort by name. The editor
// finds the run through its opener, as under the main window.
Opening openEditor(RunContext& run, bool sort = false) {
    Opening o;
    QWidget opener;
    ui::setRunContext(&opener, &run);
    QElapsedTimer timer;
    timer.start();
    ui::ListaLote editor(kLot, &opener);
    editor.show();
    while (editor.model()->rowCount() == 0) QCoreApplication::processEvents();
    editor.grab();
    o.firstScreen = timer.nsecsElapsed() / 1e9;
    while (editor.countLabel()->text().isEmpty()) QCoreApplication::processEvents();
    editor.grab();
    o.complete = timer.nsecsElapsed() / 1e9;
    if (sort) {
        QHeaderView* header = editor.grid()->horizontalHeader();
        const QPoint name(header->sectionViewportPosition(ui::ListaLote::Name) + 5,
                          header->height() / 2);
        timer.restart();
        bench::click(header->viewport(), name);
        QCoreApplication::processEvents();
        editor.grab();
        o.sortByName = timer.nsecsElapsed() / 1e9;
        if (state().sortColumn != QLatin1String("CL_Nome"))
            std::fprintf(stderr, "the heading click did not order by name\n");
    }
    editor.reject();
    return o;
}

struct Run {
    bool ok = false;
    int clients = 0;
    QTemporaryDir dir;
    double ours = 0, tool = 0, count = 0;
    Opening first;              // the first opening
    Opening best{1e9, 1e9, 0};  // the best of the later ones
};

// The program's writing of the lot on a fresh connection to `path`, opened into `db`; -1 when
// it fails. The connection stays open.
double programSeconds(const QString& path, int clients, store::Database& db) {
    store::DbError error;
    db = store::Database::open(path, store::databasePassword(), &error);
    QElapsedTimer timer;
    timer.start();
    lots::LotWriter writer(db);
    const lots::LotOutcome out = writer.write({kLot, 1, 0}, lots::LotSource::allClients());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (out.status != lots::LotOutcome::Status::Written || out.written != clients) {
        std::fprintf(stderr, "the program wrote %lld of %d rows\n", out.written, clients);
        return -1;
    }
    return seconds;
}

// Builds the database and writes the lot both ways; leaves the program's database, with the
// lot, as the folder's ZAV.mdb.
bool create(Run& r) {
    const int clients = r.clients;
    QTemporaryDir& dir = r.dir;
    store::setProgramFolder(dir.path());
    const QString built = dir.filePath(QStringLiteral("built.mdb"));
    const QString path = dir.filePath(QStringLiteral("ZAV.mdb"));
    const QString copy = dir.filePath(QStringLiteral("tool.mdb"));
    if (!build(built, clients)) {
        std::fprintf(stderr, "could not build the database of %d clients\n", clients);
        return false;
    }

    // The lot as the program writes it (its creation is measured by bench_lotcreate).
    QFile::remove(path);
    if (!QFile::copy(built, path)) return false;
    store::Database db;
    r.ours = programSeconds(path, clients, db);
    if (r.ours < 0) return false;
    store::closeRegister(db);
    QFile::remove(copy);
    QFile::remove(built);
    return true;
}

// Opens the folder's database into the run's connection, as a start of the program does.
bool openDatabase(const Run& r, store::Database& into) {
    store::setProgramFolder(r.dir.path());
    store::DbError error;
    into = store::Database::open(r.dir.filePath(QStringLiteral("ZAV.mdb")),
                                 store::databasePassword(), &error);
    resetState();
    return into.isOpen();
}

// The run over the folder's register: its company chosen, its transfer folder "EDI".
void prepareRun(RunContext& run, const Run& r) {
    run.selectCompany(
        Company{1, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("EMPRESA")});
    run.params.remessa = r.dir.filePath(QStringLiteral("EDI"));
}

// The editor on both lots in alternating rounds, each on a freshly opened connection, so that
// both sizes meet the same conditions of the machine.
bool openings(Run& small, Run& large) {
    for (int i = 0; i <= kOpenings; ++i) {
        for (Run* r : {&small, &large}) {
            store::Database db;
            if (!openDatabase(*r, db)) return false;
            RunContext run(db, r->dir.path(), bankfiles::corveltaProfile());
            prepareRun(run, *r);
            const Opening o = openEditor(run, i == 0);
            if (i == 0) {
                r->first = o;
            } else {
                r->best.firstScreen = std::min(r->best.firstScreen, o.firstScreen);
                r->best.complete = std::min(r->best.complete, o.complete);
            }
            if (i == kOpenings) {
                // The count under the grid, part of every opening.
                QElapsedTimer timer;
                timer.start();
                (void)lots::LotContents(db, kLot, 1).rowCount();
                r->count = timer.nsecsElapsed() / 1e9;
            }
            store::closeRegister(db);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    Run small, large;
    small.clients = 10000;
    large.clients = 1000000;
    const bool ok = create(small) && create(large) && openings(small, large);
    Dialogs::setInstance(nullptr);
    if (!ok) return 1;
    if (!dialogs.shown().isEmpty()) {
        std::fprintf(stderr, "the editor showed: %s\n", qPrintable(dialogs.texts().join(u'|')));
        return 1;
    }
    const auto ms = QStringLiteral("ms");
    bench::print(QStringLiteral("lot.open.10k.ms"), small.best.complete * 1000, ms);
    bench::print(QStringLiteral("lot.open.1m.ms"), large.best.complete * 1000, ms);
    bench::print(QStringLiteral("lot.open.first_screen.10k.ms"), small.best.firstScreen * 1000, ms);
    bench::print(QStringLiteral("lot.open.first_screen.1m.ms"), large.best.firstScreen * 1000, ms);
    bench::print(QStringLiteral("lot.open.first.10k.ms"), small.first.complete * 1000, ms);
    bench::print(QStringLiteral("lot.open.first.1m.ms"), large.first.complete * 1000, ms);
    bench::print(QStringLiteral("lot.count.1m.ms"), large.count * 1000, ms);
    bench::print(QStringLiteral("lot.sort.10k.ms"), small.first.sortByName * 1000, ms);
    bench::print(QStringLiteral("lot.sort.1m.ms"), large.first.sortByName * 1000, ms);
    bench::print(QStringLiteral("lot.open.first_screen.ratio"),
                 large.best.firstScreen / small.best.firstScreen, QStringLiteral("x"));
    bench::print(QStringLiteral("lot.open.ratio"), large.best.complete / small.best.complete,
                 QStringLiteral("x"));
    bench::print(QStringLiteral("lot.peak_rss"), bench::peakRssMb(), QStringLiteral("MB"));
    return bench::exitStatus();
}
