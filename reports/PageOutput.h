#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

#include "store/Database.h"

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

// The page loop every printed surface shares: the report viewer's print and PDF export, the
// batch run's PDF, and the code-drawn critique pages. Each page is drawn on a painter already in
// twips over the whole A4 sheet (full page, no device margins).
namespace zav::reports {

class ReportDocument;

// Draws page `page` (1-based) on a painter in twips.
using PagePainter = std::function<void(QPainter& painter, int page)>;

// Told after each page; returning false cancels the loop (a window processes its events here).
class PageProgress {
public:
    virtual ~PageProgress() = default;
    virtual bool pageDone(int done, int total) = 0;
};

enum class OutputResult { Done, Cancelled, Failed };

// A PDF writer set for the layouts: A4 portrait, whole page, no margins, 1440 dots an inch (a
// dot is a twip). Call on a new writer.
void setupPdfWriter(QPdfWriter& writer, const QString& title);

// Draws the pages given (1-based, in order) on a device already set up, a newPage() between two
// pages only. The painter begins and ends here; when the progress cancels, `abort` runs while the
// painter is still active (a printer drops the job then, rather than printing what was drawn).
OutputResult paintPages(QPagedPaintDevice& device, const QList<int>& pages, const PagePainter& paint,
                        PageProgress* progress = nullptr, const std::function<void()>& abort = {});

// The pages 1..pageCount written to a PDF file. The file appears only when every page was
// written whole: a cancelled or failed export (a full disk included) leaves no file behind and an
// older file as it was. The program's own files are refused (store::refuseOutputTarget; db is the
// run's register, whose folder parameters are the program's folders too); an existing file is
// replaced, so the caller asks first. *error: why it failed, for the user.
OutputResult writePdf(const QString& file, int pageCount, const PagePainter& paint, const QString& title,
                      store::Database& db, PageProgress* progress = nullptr, QString* error = nullptr);
OutputResult writePdf(const ReportDocument& document, const QString& file, store::Database& db,
                      PageProgress* progress = nullptr, QString* error = nullptr);

// The painter of a report's pages, for a loop over them in order: each page reads on from the
// one before (ReportDocument::Reading::Onward); releaseRows() after the loop.
PagePainter pagesOf(const ReportDocument& document);

// A page drawn on a white image for the screen: `zoom` 1 is 100 % (96 dots an inch), and the
// image has `dpr` device pixels per logical pixel, so it stays sharp on a scaled screen.
QImage renderPage(const QSize& paperTwips, const PagePainter& paint, int page, double zoom, qreal dpr = 1.0);
// The image's size in logical pixels.
QSize renderedSize(const QSize& paperTwips, double zoom);

// The pages 1..pageCount, in order.
QList<int> allPages(int pageCount);

}  // namespace zav::reports
