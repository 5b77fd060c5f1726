// Lot creation from "Todos os Clientes" for 10,000 and 1,000,000 clients, beside the time the
// sqlcipher command-line tool takes to write the same rows with one INSERT ... SELECT; and the
// opening of the lot editor window on the large lot against the small one.
//
// Both writers start from the same file: each round gives each its own fresh copy of the built
// database, so each inserts into an empty ZAV_Remessas; the figures are the best of three
// rounds, the tool going first in every other one. Both open the file with the same password
// and derive the key before their clock starts; both start with a cold page cache of their own
// over a file the system has just written (warm in the system's cache).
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

#include "BenchSupport.h"
#include "lots/LotContents.h"
#include "lots/LotCreation.h"
#include "lots/ui/ListaLote.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Upgrade.h"
#include "tests/lots/LotFixture.h"

using namespace zav;

namespace {

constexpr int kOpenings = 5;
constexpr int kRounds = 3;
constexpr qint32 kLot = 1;

// The database as a first start leaves it, with one company and `clients` clients, none chosen.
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
    for (int i = 0; i < clients; ++i) {
        st.reset();
        st.bindAll(test::validAccount(i), QStringLiteral("CLIENTE %1").arg(i),
                   QStringLiteral("ID%1").arg(i),
                   QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!st.exec()) return false;
    }
    return tx.commit();
}

// The tool's own time for the INSERT alone (".timer on"), after the key was derived; the rows
// it wrote through `written`. -1 when it fails.
double sqlcipherSeconds(const QString& path, qint32 lot, qint64* written) {
    QString password = store::databasePassword();
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString script =
        QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM sqlite_master;\n.timer on\n").arg(password) +
        QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
            " RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao) SELECT 1, %1, CL_Cta_Corrente,"
            " coalesce(CL_Id_Emp, ''), CL_CNPJ_CPF, 0, date('now'), time('now') FROM ZAV_Clientes"
            " ORDER BY rowid;\n.timer off\nSELECT 'rows=' || count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = %1;\n"
            ".quit\n").arg(lot);
    QProcess tool;
    tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    if (!tool.waitForStarted()) {
        std::fprintf(stderr, "the sqlcipher command-line tool could not be started\n");
        return -1;
    }
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpressionMatch time =
        QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    const QRegularExpressionMatch rows = QRegularExpression(QStringLiteral("rows=([0-9]+)")).match(out);
    if (!time.hasMatch() || !rows.hasMatch()) {
        std::fprintf(stderr, "sqlcipher: %s%s\n", qPrintable(out),
                     tool.readAllStandardError().constData());
        return -1;
    }
    *written = rows.captured(1).toLongLong();
    return time.captured(1).toDouble();
}

struct Opening {
    double firstScreen = 0;  // the first screen of rows painted
    double complete = 0;     // and "Total de Clientes" filled: the window is the user's
    double sortByName = 0;   // then a click on the heading "Nome", until repainted
};

// One opening of the lot editor; with `sort`, then a re-sort by name.
Opening openEditor(bool sort = false) {
    Opening o;
    QElapsedTimer timer;
    timer.start();
    ui::ListaLote editor;
    editor.setTag(QString::number(kLot));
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

// The program's writing of the lot on a fresh connection to `path`; -1 when it fails. The
// connection stays open as the main one.
double programSeconds(const QString& path, int clients) {
    store::DbError error;
    store::setMainDb(store::Database::open(path, store::databasePassword(), &error));
    QElapsedTimer timer;
    timer.start();
    lots::LotWriter writer(store::mainDb());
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

    // Best of kRounds for each writer, each round on fresh copies, the order changing.
    r.ours = r.tool = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        store::closeMainDb();
        QFile::remove(path);
        QFile::remove(copy);
        if (!QFile::copy(built, path) || !QFile::copy(built, copy)) return false;
        qint64 toolRows = 0;
        double tool = 0, ours = 0;
        if (round % 2) tool = sqlcipherSeconds(copy, kLot, &toolRows);
        ours = programSeconds(path, clients);
        if (round % 2 == 0) tool = sqlcipherSeconds(copy, kLot, &toolRows);
        if (ours < 0) return false;
        if (tool < 0 || toolRows != clients) {
            std::fprintf(stderr, "the tool wrote %lld of %d rows\n", toolRows, clients);
            return false;
        }
        std::fprintf(stderr, "%d clients, round %d: program %.2f s, sqlcipher %.2f s\n", clients,
                     round + 1, ours, tool);
        r.ours = std::min(r.ours, ours);
        r.tool = std::min(r.tool, tool);
    }
    store::closeMainDb();
    QFile::remove(copy);
    QFile::remove(built);
    return true;
}

// Opens the folder's database as the main connection, as a start of the program does.
bool openDatabase(const Run& r) {
    store::setProgramFolder(r.dir.path());
    store::DbError error;
    store::setMainDb(store::Database::open(r.dir.filePath(QStringLiteral("ZAV.mdb")),
                                           store::databasePassword(), &error));
    resetState();
    state().companyCode = 1;
    state().params.remessa = r.dir.filePath(QStringLiteral("EDI"));
    return store::mainDb().isOpen();
}

// The editor on both lots in alternating rounds, each on a freshly opened connection, so that
// both sizes meet the same conditions of the machine.
bool openings(Run& small, Run& large) {
    for (int i = 0; i <= kOpenings; ++i) {
        for (Run* r : {&small, &large}) {
            if (!openDatabase(*r)) return false;
            const Opening o = openEditor(i == 0);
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
                (void)lots::LotContents(store::mainDb(), kLot, 1).rowCount();
                r->count = timer.nsecsElapsed() / 1e9;
            }
            store::closeMainDb();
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
    bench::print(QStringLiteral("lot.create.10k.seconds"), small.ours, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.10k.sqlcipher_seconds"), small.tool, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.1m.seconds"), large.ours, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.1m.sqlcipher_seconds"), large.tool, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.10k.vs_sqlcipher"), small.ours / small.tool, QStringLiteral("x"));
    bench::print(QStringLiteral("lot.create.vs_sqlcipher"), large.ours / large.tool, QStringLiteral("x"));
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
    return 0;
}
