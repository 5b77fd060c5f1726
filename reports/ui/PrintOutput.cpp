/*
 * Takes pages from a window to a printer or a PDF file. Both routes ask the user first, then run a
 * page loop with the caller's PagePainter under a ProgressDialogProgress, whose pageDone() reports
 * each page and passes on a cancel. printPages() narrows the loop to the pages chosen in the
 * dialog, while savePdf() writes them all. The PDF file chooser is process-wide state that
 * setPdfFileChooser() replaces.
 */
#include "reports/ui/PrintOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "services/Dialogs.h"
#include "services/OutputTarget.h"

namespace zav::reports::ui {

namespace {

// A function-local static is built on first use, so it exists even if set during static
// initialisation. It starts empty, which selects the system's dialog.
PdfFileChooser& fileChooser() {
    static PdfFileChooser chooser;
    return chooser;
}

}  // namespace

void setupPrinter(QPrinter& printer, const QString& title) {
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode has to come before the zero margins: in the standard mode margins below the
    // printer's minimum are not accepted.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setColorMode(QPrinter::GrayScale);
}

// A current page outside 1..pageCount yields an empty list, which printPages() treats as nothing
// to print.
QList<int> chosenPages(const QPrinter& printer, int pageCount, int currentPage) {
    if (printer.printRange() == QPrinter::CurrentPage)
        return currentPage >= 1 && currentPage <= pageCount ? QList<int>{currentPage} : QList<int>{};
    const QPageRanges ranges = printer.pageRanges();
    if (printer.printRange() != QPrinter::PageRange || ranges.isEmpty()) return allPages(pageCount);
    // A range such as "1-3,8" is more than its first and last page.
    QList<int> pages;
    // Walking the document's pages gives ascending order without duplicates and drops what lies
    // beyond the end: "1-3,8" of 5 pages gives 1, 2, 3.
    for (int p = 1; p <= pageCount; ++p)
        if (ranges.contains(p)) pages << p;
    return pages;
}

// No value means the user cancelled; an empty list means the dialog was accepted but its choice
// matches no page.
std::optional<QList<int>> askPrintPages(QPrinter& printer, QWidget* parent, int pageCount, int currentPage) {
    QPrintDialog dialog(&printer, parent);
    // Keeps the maximum from falling below the minimum when there are no pages.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosenPages(printer, pageCount, currentPage);
}

struct ProgressDialogProgress::Private {
    QProgressDialog dialog;
    Private(QWidget* parent, const QString& label, int total) : dialog(label, QStringLiteral("Cancelar"), 0, total, parent) {
        dialog.setWindowTitle(kAppTitle);
        dialog.setWindowModality(Qt::WindowModal);
        // In milliseconds: a job expected to finish sooner does not flash a dialog.
        dialog.setMinimumDuration(400);
        // Otherwise the dialog would reset and hide itself on reaching its maximum; here it stays
        // until the object is destroyed.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setValue(0);
    }
};

ProgressDialogProgress::ProgressDialogProgress(QWidget* parent, const QString& label, int total)
    : d(new Private(parent, label, total)) {}

ProgressDialogProgress::~ProgressDialogProgress() { delete d; }

// Events are processed so that a click on Cancel is delivered while the loop holds the thread. The
// answer is taken after that, and false asks the loop to stop.
bool ProgressDialogProgress::pageDone(int done, int total) {
    d->dialog.setMaximum(total);
    d->dialog.setLabelText(QStringLiteral("Página %1 de %2").arg(done).arg(total));
    d->dialog.setValue(done);
    QApplication::processEvents();
    return !d->dialog.wasCanceled();
}

bool printPages(QWidget* parent, int pageCount, int currentPage, const PagePainter& paint, const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, title);
    const std::optional<QList<int>> pages = askPrintPages(printer, parent, pageCount, currentPage);
    if (!pages || pages->isEmpty()) return false;
    // The dialog may have changed the paper; the layouts are A4 portrait, whole sheet.
    setupPrinter(printer, title);
    // The total is the number of chosen pages: printing pages 4 and 9 counts to 2.
    ProgressDialogProgress progress(parent, QStringLiteral("Imprimindo..."), int(pages->size()));
    const OutputResult result = paintPages(printer, *pages, paint, &progress, [&printer] { printer.abort(); });
    return result == OutputResult::Done;
}

void setPdfFileChooser(PdfFileChooser chooser) { fileChooser() = std::move(chooser); }

QString savePdf(QWidget* parent, store::Database& db, int pageCount, const PagePainter& paint,
                const QString& title, const QString& suggestedName) {
    QString file;
    if (fileChooser()) {
        file = fileChooser()(parent, suggestedName);
    } else {
        // The question of replacing a file is the program's own (below), asked of the name the
        // file really gets.
        file = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar PDF"),
                                            QDir::home().absoluteFilePath(suggestedName),
                                            QStringLiteral("PDF (*.pdf)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    if (file.isEmpty()) return {};
    // The suffix is added before the target is confirmed, so the name checked is the one written:
    // "resumo" becomes "resumo.pdf", and "resumo.PDF" stays as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    Dialogs& dialogs = Dialogs::instance();
    if (!confirmOutputTarget(file, db, dialogs)) return {};
    ProgressDialogProgress progress(parent, QStringLiteral("Salvando PDF..."), pageCount);
    QString error;
    const OutputResult result = writePdf(file, pageCount, paint, title, db, &progress, &error);
    // Only a failure shows a message; a cancelled save falls through and returns an empty text.
    if (result == OutputResult::Failed) {
        dialogs.critical(error);
        return {};
    }
    return result == OutputResult::Done ? file : QString();
}

}  // namespace zav::reports::ui
