#include "reports/PageOutput.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reports/Canvas.h"
#include "reports/PdfFile.h"
#include "reports/ReportDocument.h"
#include "reports/Twips.h"
#include "store/OutputFile.h"

namespace zav::reports {

void setupPdfWriter(QPdfWriter& writer, const QString& title) {
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("ZAV"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    writer.setResolution(kTwipsPerInch);
}

OutputResult paintPages(QPagedPaintDevice& device, const QList<int>& pages, const PagePainter& paint,
                        PageProgress* progress, const std::function<void()>& abort) {
    QPainter painter;
    if (!painter.begin(&device)) return OutputResult::Failed;
    int done = 0;
    for (int page : pages) {
        if (done > 0 && !device.newPage()) {
            painter.end();
            return OutputResult::Failed;
        }
        painter.save();
        beginTwips(painter, device);
        paint(painter, page);
        painter.restore();
        ++done;
        if (progress && !progress->pageDone(done, int(pages.size()))) {
            if (abort) abort();
            if (painter.isActive()) painter.end();
            return OutputResult::Cancelled;
        }
    }
    return painter.end() ? OutputResult::Done : OutputResult::Failed;
}

QList<int> allPages(int pageCount) {
    QList<int> pages;
    pages.reserve(pageCount);
    for (int p = 1; p <= pageCount; ++p) pages << p;
    return pages;
}

OutputResult writePdf(const QString& file, int pageCount, const PagePainter& paint, const QString& title,
                      store::Database& db, PageProgress* progress, QString* error) {
    // The callers ask before replacing a file; the program's own files are never a report's.
    if (const QString refusal = store::refuseOutputTarget(file, true, db); !refusal.isEmpty()) {
        if (error) *error = refusal;
        return OutputResult::Failed;
    }
    store::OutputFile out(file);
    if (!out.open(error)) return OutputResult::Failed;
    OutputResult result;
    {
        // The writer says nothing of a device that refused bytes: commit() knows.
        QPdfWriter writer(out.device());
        setupPdfWriter(writer, title);
        result = paintPages(writer, allPages(pageCount), paint, progress);
    }
    if (result != OutputResult::Done) {
        if (result == OutputResult::Failed && error)
            *error = QStringLiteral("Não foi possível gravar o arquivo < ") + QDir::toNativeSeparators(file) +
                     QStringLiteral(" >.");
        return result;  // out goes, and the older file stays
    }
    return out.commit(error) ? OutputResult::Done : OutputResult::Failed;
}

QSize renderedSize(const QSize& paperTwips, double zoom) {
    const double scale = zoom * 96.0 / kTwipsPerInch;
    return QSize(qRound(paperTwips.width() * scale), qRound(paperTwips.height() * scale));
}

QImage renderPage(const QSize& paperTwips, const PagePainter& paint, int page, double zoom, qreal dpr) {
    const QSize logical = renderedSize(paperTwips, zoom);
    QImage image(logical * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter works in logical pixels; the image's ratio takes it to device pixels.
    painter.scale(double(logical.width()) / paperTwips.width(), double(logical.height()) / paperTwips.height());
    paint(painter, page);
    return image;
}

PagePainter pagesOf(const ReportDocument& document) {
    return [&document](QPainter& painter, int page) {
        PainterCanvas canvas(painter);
        document.paintPage(canvas, page, ReportDocument::Reading::Onward);
    };
}

OutputResult writePdf(const ReportDocument& document, const QString& file, store::Database& db,
                      PageProgress* progress, QString* error) {
    if (const QString refusal = store::refuseOutputTarget(file, true, db); !refusal.isEmpty()) {
        if (error) *error = refusal;
        return OutputResult::Failed;
    }
    store::OutputFile out(file);
    if (!out.open(error)) return OutputResult::Failed;
    // The layouts draw text, rules and pictures only: written straight as PDF drawing, each
    // text one string of glyphs (PdfFile), where the general painter places glyph by glyph.
    OutputResult result = OutputResult::Done;
    {
        PdfFile pdf(*out.device(), document.layout().title, QStringLiteral("ZAV"));
        const int total = document.pageCount();
        for (int page = 1; page <= total && result == OutputResult::Done; ++page) {
            pdf.beginPage();
            document.paintPage(pdf, page, ReportDocument::Reading::Onward);
            if (!pdf.endPage()) result = OutputResult::Failed;
            else if (progress && !progress->pageDone(page, total)) result = OutputResult::Cancelled;
        }
        if (result == OutputResult::Done && !pdf.finish()) result = OutputResult::Failed;
    }
    document.releaseRows();
    if (result == OutputResult::Cancelled) return result;  // out goes, and the older file stays
    if (result == OutputResult::Done) return out.commit(error) ? result : OutputResult::Failed;
    // Only a write the device refused fails the file: commit() refuses it then, and says why.
    out.commit(error);
    return OutputResult::Failed;
}

}  // namespace zav::reports
