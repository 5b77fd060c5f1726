/*
 * Lets the user choose a printer and leaves it set to full-page A4 portrait in grayscale, with the
 * question put either by the system dialog or by a replaceable hook.
 */
#include "reports/ui/PrinterChoice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace zav::ui {

namespace {

PrintDialogHook& hook() {
    static PrintDialogHook instance;
    return instance;
}

void setUpPage(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setColorMode(QPrinter::GrayScale);
}

}  // namespace

// An empty hook brings the system dialog back, since choosePrinter() tests it on each call.
void setPrintDialogHook(PrintDialogHook h) { hook() = std::move(h); }

bool choosePrinter(QPrinter& printer, QWidget* parent) {
    // Done before asking too, so the dialog opens with this layout. After a cancel the printer
    // does not get the second set-up, and the caller receives false.
    setUpPage(printer);
    bool accepted = false;
    if (hook()) {
        accepted = hook()(printer, parent);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // The dialog may have switched the output to a file: the page set-up comes after it.
    if (accepted) setUpPage(printer);
    return accepted;
}

}  // namespace zav::ui
