#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace zav::ui {

// The printer of the code-drawn critique pages: A4, portrait, the full page with no margins (the
// pages place everything themselves), grayscale. The system print dialog chooses the printer or
// a PDF file; false when the user cancels it.
bool choosePrinter(QPrinter& printer, QWidget* parent);

// Replaces the print dialog (tests point the printer at a PDF file and accept or cancel). An
// empty hook brings the dialog back.
using PrintDialogHook = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setPrintDialogHook(PrintDialogHook hook);

}  // namespace zav::ui
