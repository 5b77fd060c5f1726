// Lot creation from "Todos os Clientes" for 10,000 and 1,000,000 clients, beside the time the
// sqlcipher command-line tool takes to write the same rows with one INSERT ... SELECT on the same
// encrypted database; and opening the lot editor's grid on the large lot against the small one.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchSupport.h"
#include "lots/LotContents.h"
#include "lots/LotCreation.h"
#include "app/ui/ListModel.h"
#include "lots/ui/ListaLote.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"

using namespace zav;

namespace {

QString account(int base) {
    const QString six = QStringLiteral("%1").arg(base % 1000000, 6, 10, QLatin1Char('0'));
    const QString padded = QLatin1Char('0') + six;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        int p = padded.at(i).digitValue() * (i % 2 == 0 ? 2 : 1);
        if (p > 9) p -= 9;
        sum += p;
    }
    const QString seven = six + QString::number(sum % 10 == 0 ? 0 : 10 - sum % 10);
    return seven.left(1) + QLatin1Char('.') + seven.mid(1, 3) + QLatin1Char('.') + seven.mid(4);
}

bool fill(store::Database& db, int clients) {
    store::Transaction tx(db);
    db.exec(QStringLiteral("ALTER TABLE ZAV_Empresa ADD COLUMN EM_Sigla TEXT(2)"));
    db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) "
                           "VALUES ('EMPRESA', '4321', 'AB')"));
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado)"
        " VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    for (int i = 0; i < clients; ++i) {
        st.reset();
        st.bindAll(account(i), QStringLiteral("CLIENTE %1").arg(i), QStringLiteral("ID%1").arg(i),
                   QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!st.exec()) return false;
    }
    return tx.commit();
}

// Seconds the tool reports for the INSERT alone (".timer on"); the key is derived before it.
double sqlcipherSeconds(const QString& path, qint32 lot) {
    QString password = store::databasePassword();
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString script =
        QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM sqlite_master;\n.timer on\n").arg(password) +
        QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
            " RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao) SELECT 1, %1, CL_Cta_Corrente,"
            " coalesce(CL_Id_Emp, ''), CL_CNPJ_CPF, 0, date('now'), time('now') FROM ZAV_Clientes"
            " WHERE CL_Selecionado = 'SIM';\n.quit\n").arg(lot);
    QProcess tool;
    tool.start(QStringLiteral("sqlcipher"), {path});
    if (!tool.waitForStarted()) return -1;
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

struct Run {
    double ours = 0, tool = 0, open = 0, openCold = 0, index = 0, count = 0;
};

Run run(int clients) {
    Run r;
    QTemporaryDir dir;
    store::setProgramFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("ZAV.mdb"));
    store::DbError error;
    if (!store::createDeliveredDatabase(path, store::databasePassword(), &error)) return r;
    store::setMainDb(store::Database::open(path, store::databasePassword(), &error));
    store::Database& db = store::mainDb();
    if (!fill(db, clients)) return r;

    QElapsedTimer timer;
    timer.start();
    lots::LotWriter writer(db);
    const lots::LotOutcome out = writer.write({1, 1, 0}, lots::LotSource::allClients());
    r.ours = timer.nsecsElapsed() / 1e9;
    if (out.written != clients) std::fprintf(stderr, "wrote %lld of %d\n", out.written, clients);

    r.tool = sqlcipherSeconds(path, 2);

    // The grid's index, made once per database.
    timer.restart();
    lots::LotContents::ensureIndexes(db);
    r.index = timer.nsecsElapsed() / 1e9;

    // The editor's first screen: the grid model over the lot and its first rows. The first
    // opening reads cold pages; the figure is the best of three, as the user meets it again.
    r.open = 1e9;
    for (int i = 0; i < 3; ++i) {
        timer.restart();
        ui::ListModel model;
        model.setQuery(ui::ListaLote::lotQuery(1, 1), QStringLiteral("RM_Cta_Corrente"));
        for (int row = 0; row < std::min(40, model.rowCount()); ++row)
            for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(row, c));
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (model.rowCount() < 40) std::fprintf(stderr, "first screen has %d rows\n", model.rowCount());
        if (i == 0) r.openCold = seconds;
        r.open = std::min(r.open, seconds);
    }
    // The count under the grid, filled once the first screen is shown.
    timer.restart();
    (void)lots::LotContents(db, 1, 1).rowCount();
    r.count = timer.nsecsElapsed() / 1e9;
    store::closeMainDb();
    return r;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const Run small = run(10000);
    const Run large = run(1000000);
    bench::print(QStringLiteral("lot.create.10k.seconds"), small.ours, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.10k.sqlcipher_seconds"), small.tool, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.1m.seconds"), large.ours, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.1m.sqlcipher_seconds"), large.tool, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.create.10k.vs_sqlcipher"), small.tool > 0 ? small.ours / small.tool : -1,
                 QStringLiteral("x"));
    bench::print(QStringLiteral("lot.create.vs_sqlcipher"), large.tool > 0 ? large.ours / large.tool : -1,
                 QStringLiteral("x"));
    bench::print(QStringLiteral("lot.open.10k.ms"), small.open * 1000, QStringLiteral("ms"));
    bench::print(QStringLiteral("lot.open.1m.ms"), large.open * 1000, QStringLiteral("ms"));
    bench::print(QStringLiteral("lot.open.10k.cold_ms"), small.openCold * 1000, QStringLiteral("ms"));
    bench::print(QStringLiteral("lot.open.1m.cold_ms"), large.openCold * 1000, QStringLiteral("ms"));
    bench::print(QStringLiteral("lot.open.1m.index_seconds"), large.index, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.count.1m.seconds"), large.count, QStringLiteral("s"));
    bench::print(QStringLiteral("lot.open.ratio"), small.open > 0 ? large.open / small.open : -1,
                 QStringLiteral("x"));
    bench::print(QStringLiteral("lot.peak_rss"), bench::peakRssMb(), QStringLiteral("MB"));
    return 0;
}
