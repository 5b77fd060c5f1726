// The clients list report on a register of 10,000 and of 1,000,000 clients: the viewer opened
// until page 1 is painted (report.open_*), then the last page shown with the End key
// (report.last_page_*), each the best of three rounds on a freshly opened connection; and the
// whole report written to PDF (report.pdf_*), once per size, each in a child process of its own
// so that its peak memory is its own (report.pdf.rss.growth: the large one's over the small one's).
// The registers are built by a child process too, names in an order of their own.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "reports/DesignerReports.h"
#include "reports/PageOutput.h"
#include "reports/ui/ReportViewer.h"
#include "services/Dialogs.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

constexpr int kRuns = 3;

bool buildRegister(const QString& folder, int clients) {
    store::setProgramFolder(folder);
    const QString file = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    store::DbError error;
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) return false;
    store::Database db = store::Database::open(file, store::databasePassword(), &error);
    store::Transaction tx(db);
    store::Statement insert = db.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado)"
        " VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    const char* first[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EDUARDO", "FERNANDA", "GABRIEL", "HELENA"};
    const char* last[] = {"SILVA", "SOUZA", "OLIVEIRA", "PEREIRA", "ALMEIDA", "NASCIMENTO", "RODRIGUES"};
    for (int i = 0; i < clients; ++i) {
        insert.reset();
        const qint64 mix = (qint64(i) * 48271) % 2147483647;
        insert.bindAll(bench::validAccount(i),
                       QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(first[mix % 8]), QString::fromLatin1(last[(mix / 8) % 7])).arg(mix % 100000),
                       QStringLiteral("ID%1").arg(i), QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        if (!insert.exec()) return false;
    }
    if (!tx.commit()) return false;
    return store::upgradeDatabase(db);
}

bool runChild(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    if (output) *output = child.readAllStandardOutput();
    return true;
}

bool openRegister(const QString& folder) {
    store::setProgramFolder(folder);
    store::DbError error;
    store::setMainDb(store::Database::open(store::programPath(QString::fromLatin1(store::kDatabaseFile)),
                                           store::databasePassword(), &error));
    return store::mainDb().isOpen();
}

// Child: the whole report to PDF; prints seconds, peak memory and pages.
int writeWholePdf(const QString& folder, const QString& file) {
    if (!openRegister(folder)) return 1;
    QElapsedTimer timer;
    timer.start();
    auto doc = reports::clientsListReport(store::mainDb());
    if (!doc->paginate()) return 1;
    if (reports::writePdf(*doc, file) != reports::OutputResult::Done) return 1;
    std::printf("%.3f %.2f %d\n", timer.nsecsElapsed() / 1e9, bench::peakRssMb(), doc->pageCount());
    store::closeMainDb();
    return 0;
}

struct Times {
    double openMs = 0, lastMs = 0;
    int pages = 0;
};

Times measureViewer() {
    Times t;
    QElapsedTimer timer;
    timer.start();
    reports::ui::ReportViewer viewer([] { return reports::clientsListReport(store::mainDb()); });
    viewer.show();
    while (!viewer.document() && viewer.isVisible()) QCoreApplication::processEvents();
    viewer.grab();  // page 1 on screen
    t.openMs = timer.nsecsElapsed() / 1e6;
    if (viewer.currentPage() != 1 || viewer.pagePaints() == 0) return {};
    t.pages = viewer.pageCount();

    QWidget* area = viewer.findChild<QWidget*>(QStringLiteral("areaPagina"));
    timer.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(area, &end);
    viewer.grab();
    t.lastMs = timer.nsecsElapsed() / 1e6;
    if (viewer.currentPage() != t.pages) return {};
    viewer.reject();
    return t;
}

struct Register {
    int clients;
    QString label;
    QTemporaryDir dir;
    std::vector<double> open, last;
    int pages = 0;
    double pdfSeconds = 0, pdfRss = 0;
    int pdfPages = 0;
};

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char* argv[]) {
    store::setDatabasePassword(QStringLiteral("bench"));
    if (argc == 4 && QByteArray(argv[1]) == "--build") {
        QCoreApplication app(argc, argv);
        return buildRegister(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt()) ? 0 : 1;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--pdf") {
        QApplication app(argc, argv);
        return writeWholePdf(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    Register small{10000, QStringLiteral("10k"), {}, {}, {}, 0, 0, 0, 0};
    Register large{1000000, QStringLiteral("1m"), {}, {}, {}, 0, 0, 0, 0};
    for (Register* r : {&small, &large}) {
        QElapsedTimer build;
        build.start();
        if (!runChild({QStringLiteral("--build"), r->dir.path(), QString::number(r->clients)})) {
            bench::print(QStringLiteral("report.error.build"), r->clients, QStringLiteral("rows"));
            return 1;
        }
        bench::print(QStringLiteral("report.build.") + r->label, build.elapsed() / 1000.0, QStringLiteral("s"));
    }
    for (int run = 0; run < kRuns; ++run) {
        for (Register* r : {&small, &large}) {
            if (!openRegister(r->dir.path())) return 1;
            const Times t = measureViewer();
            store::closeMainDb();
            if (t.pages == 0) {
                bench::print(QStringLiteral("report.error.viewer"), r->clients, QStringLiteral("rows"));
                return 1;
            }
            r->pages = t.pages;
            r->open.push_back(t.openMs);
            r->last.push_back(t.lastMs);
        }
    }
    for (Register* r : {&small, &large}) {
        QByteArray out;
        const QString file = r->dir.filePath(QStringLiteral("clientes.pdf"));
        if (!runChild({QStringLiteral("--pdf"), r->dir.path(), file}, &out)) {
            bench::print(QStringLiteral("report.error.pdf"), r->clients, QStringLiteral("rows"));
            return 1;
        }
        const QList<QByteArray> f = out.trimmed().split(' ');
        r->pdfSeconds = f.value(0).toDouble();
        r->pdfRss = f.value(1).toDouble();
        r->pdfPages = f.value(2).toInt();
        if (r->pdfPages != r->pages) bench::print(QStringLiteral("report.error.pages"), r->pdfPages, QStringLiteral("pages"));
        bench::print(QStringLiteral("report.pdf.size.") + r->label, QFileInfo(file).size() / 1048576.0, QStringLiteral("MB"));
    }
    const auto ms = QStringLiteral("ms");
    bench::print(QStringLiteral("report.pages_1m"), large.pages, QStringLiteral("pages"));
    bench::print(QStringLiteral("report.open_10k"), minOf(small.open), ms);
    bench::print(QStringLiteral("report.open_1m"), minOf(large.open), ms);
    bench::print(QStringLiteral("report.last_page_10k"), minOf(small.last), ms);
    bench::print(QStringLiteral("report.last_page_1m"), minOf(large.last), ms);
    bench::print(QStringLiteral("report.pdf_10k"), small.pdfSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("report.pdf_1m"), large.pdfSeconds, QStringLiteral("s"));
    bench::print(QStringLiteral("report.pdf.rss.growth"), large.pdfRss - small.pdfRss, QStringLiteral("MB"));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (!shown.isInput) bench::print(QStringLiteral("report.error.message"), 1, QString());
    Dialogs::setInstance(nullptr);
    return 0;
}
