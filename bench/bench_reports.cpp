// The clients list report on a register of 10,000 and of 1,000,000 clients (names in no
// particular order):
// - the whole report written to PDF as a user runs it, "zav relatorio clientes --pdf", timed from
//   the start of its process to its exit (report.pdf_*), beside a reportlab program
//   (bench/reportlab_clients.py, Debian's python3-reportlab) drawing the same pages with the same
//   text per page and the same fonts embedded from the same rows, also from the start of its
//   process (report.pdf.vs_reportlab); best of three rounds, each on a fresh copy of the data
//   folder, the baseline going first in every other one; the peak memory of the program's run on
//   each register (report.pdf.rss.growth: the large one's over the small one's). Both must give
//   the same pages, and the same text on the pages compared;
// - the viewer opened until page 1 is painted (report.open_*), then the last page shown with the
//   End key (report.last_page_*), each the best of three rounds on a freshly opened connection.
// The PDFs are timed first, while this process is small: a child's peak memory counts the
// parent's at its start.

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bankfiles/BankProfile.h"
#include "BenchData.h"
#include "BenchSupport.h"
#include "reports/DesignerReports.h"
#include "reports/Logo.h"
#include "reports/ui/ReportViewer.h"
#include "services/Dialogs.h"
#include "store/Installation.h"
#include "store/NameOrder.h"

using namespace zav;

namespace {

constexpr int kRuns = 3;
const QString kBaselineScript = QStringLiteral(ZAV_SOURCE_DIR "/bench/reportlab_clients.py");
const QString kPython = QStringLiteral("/usr/bin/python3");

QString databaseOf(const QString& folder) {
    return folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile);
}

// The register the viewer reads, freshly opened (not open when it cannot be).
store::Database openRegister(const QString& folder) {
    store::setProgramFolder(folder);
    store::DbError error;
    return store::Database::open(databaseOf(folder), store::databasePassword(), &error);
}

// The baseline's input, taken before any timing: the rows in the report's order.
bool writeRows(const QString& folder, const QString& file) {
    store::DbError error;
    store::Database db = store::Database::open(databaseOf(folder), store::databasePassword(), &error);
    QFile out(file);
    if (!db.isOpen() || !out.open(QIODevice::WriteOnly)) return false;
    store::Statement rows = db.prepare(QStringLiteral("SELECT CL_Nome, CL_Cta_Corrente FROM ZAV_Clientes ORDER BY ") +
                                       store::kClientNameOrder + QStringLiteral(", CL_Cta_Corrente"));
    while (rows.next()) out.write((rows.text(0) + QLatin1Char('\t') + rows.text(1) + QLatin1Char('\n')).toUtf8());
    return rows.ok() && out.error() == QFileDevice::NoError;
}

QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput();
}

int pagesOf(const QString& pdf) {
    for (const QByteArray& line : runTool(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// The text of one page in reading order, without its spaces: where a reader of the file puts a
// space between two words close together depends on the writer's rounding, not on the text.
QByteArray textOf(const QString& pdf, int page) {
    QByteArray text = runTool(QStringLiteral("pdftotext"),
                              {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page),
                               QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    text = text.simplified();
    text.replace(' ', QByteArray());
    return text;
}

struct Times {
    double openMs = 0, lastMs = 0;
    int pages = 0;
};

Times measureViewer(store::Database& db) {
    Times t;
    QElapsedTimer timer;
    timer.start();
    reports::ui::ReportViewer viewer([&db] { return reports::clientsListReport(db, bankfiles::corveltaProfile()); });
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
    bench::DataSet set;
    QString label;
    QString folder, rows, pdf, baselinePdf;
    QList<double> open, last, pdfSeconds, baselineSeconds;
    double pdfRss = bench::kNotMeasured;
    int pages = 0;
};

double minOf(const QList<double>& v) { return bench::best(v); }

bool samePages(const Register& r) {
    const int ours = pagesOf(r.pdf);
    const int theirs = pagesOf(r.baselinePdf);
    if (ours == 0 || ours != theirs) {
        std::fprintf(stderr, "%s: %d pages here, %d by reportlab\n", qPrintable(r.label), ours, theirs);
        return false;
    }
    // Every page of the small one; the first, a middle one and the last of the large one.
    QList<int> compared;
    if (ours <= 300) {
        for (int p = 1; p <= ours; ++p) compared << p;
    } else {
        compared = {1, 2, ours / 2, ours - 1, ours};
    }
    for (const int p : compared) {
        if (textOf(r.pdf, p).isEmpty() || textOf(r.pdf, p) != textOf(r.baselinePdf, p)) {
            std::fprintf(stderr, "%s: page %d has another text than reportlab's\n", qPrintable(r.label), p);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int built = bench::buildDataSetIfAsked(argc, argv); built >= 0) return built;
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import reportlab")}) != 0) {
        bench::notMeasured(QStringLiteral("report.pdf.vs_reportlab"),
                           QStringLiteral("no reportlab for /usr/bin/python3 (Debian: apt-get install python3-reportlab)"));
        return 1;
    }

    QTemporaryDir work;
    Register small{bench::dataSet(10000), QStringLiteral("10k"), {}, {}, {}, {}, {}, {}, {}, {}, {}};
    Register large{bench::dataSet(1000000), QStringLiteral("1m"), {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (small.set.cache.isEmpty() || large.set.cache.isEmpty()) return 1;
    const QString logo = work.filePath(QStringLiteral("logo.png"));
    if (!reports::bankLogo().save(logo)) return 1;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (Register* r : {&small, &large}) {
        r->folder = work.filePath(r->label);
        r->rows = work.filePath(r->label + QStringLiteral(".tsv"));
        r->pdf = work.filePath(r->label + QStringLiteral(".pdf"));
        r->baselinePdf = work.filePath(r->label + QStringLiteral("-reportlab.pdf"));
        if (!bench::makeProgramFolder(r->set, r->folder, false, false) || !writeRows(r->folder, r->rows)) return 1;
    }

    for (int run = 0; run < kRuns; ++run) {
        for (Register* r : {&small, &large}) {
            QDir(r->folder).removeRecursively();
            QFile::remove(r->pdf);
            QFile::remove(r->baselinePdf);
            if (!bench::makeProgramFolder(r->set, r->folder, false, false)) return 1;
            const auto baseline = [&] {
                return bench::runChild({kPython, kBaselineScript, r->rows, logo, today, r->baselinePdf});
            };
            bench::ChildRun o, b;
            if (run % 2) b = baseline();
            o = bench::runChild({bench::programPath(), QStringLiteral("--data"), r->folder,
                                 QStringLiteral("relatorio"), QStringLiteral("clientes"), QStringLiteral("--pdf"),
                                 r->pdf});
            if (run % 2 == 0) b = baseline();
            if (!o.ok || !b.ok) {
                std::fprintf(stderr, "%s: the %s failed\n", qPrintable(r->label),
                             o.ok ? "reportlab program" : "program's report");
                bench::print(QStringLiteral("report.error.pdf"), r->set.clients, QStringLiteral("rows"));
                return 1;
            }
            std::fprintf(stderr, "round %d, %s: program %s s (%s MB), reportlab %s s\n", run + 1,
                         qPrintable(r->label), bench::number(o.seconds, 2).constData(),
                         bench::number(o.peakMb, 0).constData(), bench::number(b.seconds, 2).constData());
            r->pdfSeconds << o.seconds;
            r->baselineSeconds << b.seconds;
            r->pdfRss = run == 0 ? o.peakMb : std::min(r->pdfRss, o.peakMb);
        }
    }
    for (Register* r : {&small, &large}) {
        if (!samePages(*r)) bench::print(QStringLiteral("report.error.pages"), r->set.clients, QStringLiteral("rows"));
        bench::print(QStringLiteral("report.pdf.size.") + r->label, QFileInfo(r->pdf).size() / 1048576.0,
                     QStringLiteral("MB"));
    }

    for (int run = 0; run < kRuns; ++run) {
        for (Register* r : {&small, &large}) {
            store::Database db = openRegister(r->folder);
            if (!db.isOpen()) return 1;
            const Times t = measureViewer(db);
            db.close();
            if (t.pages == 0) {
                bench::print(QStringLiteral("report.error.viewer"), r->set.clients, QStringLiteral("rows"));
                return 1;
            }
            r->pages = t.pages;
            r->open << t.openMs;
            r->last << t.lastMs;
        }
    }
    const auto ms = QStringLiteral("ms");
    const auto s = QStringLiteral("s");
    bench::print(QStringLiteral("report.pages_1m"), large.pages, QStringLiteral("pages"));
    bench::print(QStringLiteral("report.open_10k"), minOf(small.open), ms);
    bench::print(QStringLiteral("report.open_1m"), minOf(large.open), ms);
    bench::print(QStringLiteral("report.last_page_10k"), minOf(small.last), ms);
    bench::print(QStringLiteral("report.last_page_1m"), minOf(large.last), ms);
    bench::print(QStringLiteral("report.pdf_10k"), minOf(small.pdfSeconds), s);
    bench::print(QStringLiteral("report.pdf_1m"), minOf(large.pdfSeconds), s);
    bench::print(QStringLiteral("report.pdf.reportlab_1m"), minOf(large.baselineSeconds), s);
    bench::print(QStringLiteral("report.pdf.vs_reportlab"), minOf(large.pdfSeconds) / minOf(large.baselineSeconds),
                 QStringLiteral("x"));
    bench::print(QStringLiteral("report.pdf.rss_10k"), small.pdfRss, QStringLiteral("MB"));
    bench::print(QStringLiteral("report.pdf.rss_1m"), large.pdfRss, QStringLiteral("MB"));
    bench::print(QStringLiteral("report.pdf.rss.growth"), large.pdfRss - small.pdfRss, QStringLiteral("MB"));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (!shown.isInput) bench::print(QStringLiteral("report.error.message"), 1, QString());
    Dialogs::setInstance(nullptr);
    return bench::exitStatus();
}
