#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "reports/PageOutput.h"

class QPrinter;
class QWidget;

// Printing and saving pages from a window: the printer set for the layouts, the system print
// dialog with its page range, and the page loop under a progress dialog that can be cancelled.
// The report viewer and the code-drawn critique window both print through here:
//
//   printPages(this, pageCount, currentPage, [&](QPainter& p, int page) { draw(p, page); }, title);
namespace zav::reports::ui {

// A4 portrait, the whole sheet (no device margins: the layouts' margins are their own), grayscale.
void setupPrinter(QPrinter& printer, const QString& title);

// The pages (1-based, in order) a printer's chosen range names within 1..pageCount: all of them
// when the range is empty, the current page when that was chosen.
QList<int> chosenPages(const QPrinter& printer, int pageCount, int currentPage);

// Shows the print dialog (printer, copies, pages 1..pageCount, current page): the pages to
// print, or nothing when the user cancelled.
std::optional<QList<int>> askPrintPages(QPrinter& printer, QWidget* parent, int pageCount, int currentPage);

// A progress dialog over a page loop, shown when the loop lasts; Cancel stops it after the page
// being drawn. Events are processed after every page.
class ProgressDialogProgress : public PageProgress {
public:
    ProgressDialogProgress(QWidget* parent, const QString& label, int total);
    ~ProgressDialogProgress() override;
    bool pageDone(int done, int total) override;

private:
    struct Private;
    Private* d;
};

// The whole print: dialog, then the chosen pages on the printer with progress. False when
// nothing was printed (cancelled in the dialog, cancelled midway, or the printer failed).
bool printPages(QWidget* parent, int pageCount, int currentPage, const PagePainter& paint, const QString& title);

// Asks where to save a PDF (a test can answer instead of the file dialog).
using PdfFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
void setPdfFileChooser(PdfFileChooser chooser);  // empty: the system's file dialog

// "Salvar PDF": asks for the file, refuses the program's own files and folders (db: the run's
// register, which holds the folder parameters), asks before replacing an existing file, then
// writes pages 1..pageCount with progress (a failed write, a full disk included, is shown and
// keeps the older file). The file written, or an empty text when nothing was saved.
QString savePdf(QWidget* parent, store::Database& db, int pageCount, const PagePainter& paint,
                const QString& title, const QString& suggestedName);

}  // namespace zav::reports::ui
