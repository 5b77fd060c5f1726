// The preview of a debit return's critique on a return of 1,000,000 rows (1,000,000 clients,
// three return codes): the time to open it (read the totals and the first page's rows and draw
// page 1, as the window does on opening), the time to read the return's rows whole (as the window
// does on the first turn of a page), and to draw its first, a middle and its last page on the
// preview image once the rows are read, as on each page turn (best of three each); and the time to
// draw a 5,000-line rel file to a PDF.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "reports/CritiquePage.h"
#include "reports/DebitCritique.h"
#include "reports/FileCritique.h"
#include "reports/PainterSurface.h"
#include "services/Dialogs.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr qint64 kRows = 1000000;
constexpr int kRounds = 3;
const QString kPassword = QStringLiteral("QTZN83");

bool prepare(store::Database& db) {
    if (!db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, "
                                "EM_Sigla) VALUES (1, 'EMPRESA BENCH', '4321', 'BE')")))
        return false;
    store::Transaction tx(db);
    store::Statement client = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
    store::Statement debit = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento,"
        " RM_Dta_Vencimento, RM_Vlr_Debito, RM_Cod_Retorno, RM_NSA_Ret, RM_Nm_Arq_Ret)"
        " VALUES (1, 1, ?1, 0, '2024-03-10', ?2, ?3, 77, 'R1M.Dbt')"));
    for (qint64 i = 0; i < kRows; ++i) {
        const QString account = QString::number(10000000 + i);
        // Names in no particular order, as a register grown by users.
        const QString name = QStringLiteral("CLIENTE %1").arg((i * 7919) % kRows, 7, 10, QLatin1Char('0'));
        client.reset();
        if (!client.bindAll(account, name).exec()) return false;
        debit.reset();
        const char* code = i % 10 == 0 ? "01" : i % 17 == 0 ? "02" : "00";
        if (!debit.bindAll(account, i % 100000, QString::fromLatin1(code)).exec()) return false;
    }
    return tx.commit();
}

// Seconds to draw page `page` on the preview image; -1 when it fails. rows: as the window keeps
// them (empty: read them now).
double drawPage(store::Database& db, int page, int* pages, reports::DebitReturnRows& rows) {
    QImage image = reports::previewImage(QSize(reports::kA4Width, reports::kA4Height));
    reports::PainterSurface surface(image);
    QElapsedTimer timer;
    timer.start();
    const auto result =
        reports::Imprimir_Retorno_aux(surface, 77, QStringLiteral("R1M.Dbt"), page, db, &rows);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result.status != reports::DebitCritiquePage::Drawn) return -1;
    *pages = result.Total_Paginas;
    return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    store::setProgramFolder(dir.path());
    store::setDatabasePassword(kPassword);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    const QString path = dir.path() + QStringLiteral("/ZAV.mdb");
    store::DbError error;
    if (!store::createDeliveredDatabase(path, kPassword, &error)) return 1;
    store::Database db = store::Database::open(path, kPassword, &error);
    if (!store::upgradeDatabase(db) || !prepare(db)) {
        std::fprintf(stderr, "preparing the database failed\n");
        return 1;
    }

    const int expectedPages = int((kRows + 10) / 11);
    int pages = 0;
    double open = 1e9, whole = 1e9;
    reports::DebitReturnRows rows;
    for (int round = 0; round < kRounds; ++round) {
        rows = reports::DebitReturnRows();
        QElapsedTimer timer;
        timer.start();
        if (!rows.loadFirstPage(db, 77)) return 1;
        const double read = timer.nsecsElapsed() / 1e9;
        const double seconds = drawPage(db, 1, &pages, rows);
        if (seconds < 0) return 1;
        open = std::min(open, read + seconds);
        timer.restart();
        if (!rows.load(db, 77)) return 1;
        whole = std::min(whole, timer.nsecsElapsed() / 1e9);
    }
    bench::print(QStringLiteral("critique.dbt.open"), open * 1000, QStringLiteral("ms"));
    bench::print(QStringLiteral("critique.dbt.read_whole"), whole * 1000, QStringLiteral("ms"));
    if (drawPage(db, 1, &pages, rows) < 0) return 1;  // the page count, from the rows read whole
    bench::print(QStringLiteral("critique.dbt.pages"), pages, QStringLiteral("pages"));
    // A wrong result is a figure named *.error* (bench/run fails on it), printed only then.
    if (pages != expectedPages)
        bench::print(QStringLiteral("critique.error.pages"), expectedPages, QStringLiteral("pages"));
    const struct {
        const char* name;
        int page;
    } cases[] = {{"critique.dbt.page_first", 1},
                 {"critique.dbt.page_middle", expectedPages / 2},
                 {"critique.dbt.page_last", expectedPages}};
    for (const auto& c : cases) {
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const double seconds = drawPage(db, c.page, &pages, rows);
            if (seconds < 0) return 1;
            best = std::min(best, seconds);
        }
        bench::print(QString::fromLatin1(c.name), best * 1000, QStringLiteral("ms"));
    }

    // A long rel file printed to a PDF.
    QByteArray rel;
    for (int i = 1; i <= 5000; ++i)
        rel += "  " + QByteArray::number(i).rightJustified(5, '0') + "   1.234.566   DEBITO EFETUADO   1.000,00\r\n";
    QDir().mkpath(dir.path() + QStringLiteral("/Ret_Proc"));
    QFile file(dir.path() + QStringLiteral("/Ret_Proc/LONG.Rel"));
    if (!file.open(QIODevice::WriteOnly) || file.write(rel) != rel.size()) return 1;
    file.close();
    QPdfWriter pdf(dir.path() + QStringLiteral("/long.pdf"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QElapsedTimer timer;
    timer.start();
    reports::PainterSurface surface(pdf);
    // From Ret_Proc (Sta 0): the reprint folder is not read.
    const QString reprint = dir.path() + QStringLiteral("/Reimpressao");
    if (!reports::Imprimir_Retorno_rel(surface, QStringLiteral("LONG.Rel"), reports::Printer, 0,
                                       reprint))
        return 1;
    bench::print(QStringLiteral("critique.rel5000.pdf"), timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    bench::print(QStringLiteral("critique.rel5000.pages"), surface.pageCount(), QStringLiteral("pages"));
    bench::print(QStringLiteral("critique.peak_rss"), bench::peakRssMb(), QStringLiteral("MB"));
    return bench::exitStatus();
}
