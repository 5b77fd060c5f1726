#include "reports/PageOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "reports/Canvas.h"
#include "reports/ReportDocument.h"
#include "reports/Twips.h"

namespace zav::reports {

void setupPdfWriter(QPdfWriter& writer, const QString& title) {
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("ZAV"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    writer.setResolution(kTwipsPerInch);
}

OutputResult paintPages(QPagedPaintDevice& device, const QList<int>& pages, const PagePainter& paint,
                        PageProgress* progress) {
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
            painter.end();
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
                      PageProgress* progress) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return OutputResult::Failed;
    OutputResult result;
    {
        QPdfWriter writer(&out);
        setupPdfWriter(writer, title);
        result = paintPages(writer, allPages(pageCount), paint, progress);
    }
    if (result != OutputResult::Done) {
        out.cancelWriting();
        return result;
    }
    return out.commit() ? OutputResult::Done : OutputResult::Failed;
}

PagePainter pagesOf(const ReportDocument& document) {
    return [&document](QPainter& painter, int page) {
        PainterCanvas canvas(painter);
        document.paintPage(canvas, page);
    };
}

OutputResult writePdf(const ReportDocument& document, const QString& file, PageProgress* progress) {
    return writePdf(file, document.pageCount(), pagesOf(document), document.layout().title, progress);
}

}  // namespace zav::reports
