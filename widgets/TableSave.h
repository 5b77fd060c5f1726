#pragma once

#include <QString>

#include <functional>

#include "store/TableExport.h"

class QWidget;

// "Salvar CSV" and "Salvar XLSX" from a window (a list's buttons, the report viewer's): asks
// where, then writes the table with a progress box that can be cancelled. The target guards are
// those of every report (services/OutputTarget.h): the program's own files are refused with their
// reason, and an existing file is replaced only when the user answers Yes to the question. The
// parent window's run context (widgets/WindowContext.h) gives the register whose folder
// parameters are guarded too.
//
//   saveTable(this, *table, store::SheetFormat::Xlsx);   // the file written, or an empty text
namespace zav::ui {

// Asks for the file to write (a test answers instead of the file dialog): the suggested name
// is the table's title with its extension.
using TableFileChooser =
    std::function<QString(QWidget* parent, const QString& suggested, store::SheetFormat format)>;
void setTableFileChooser(TableFileChooser chooser);  // empty: the system's file dialog

QString saveTable(QWidget* parent, store::Table& table, store::SheetFormat format);

// The button captions and keys every window gives the two: F7 CSV, F8 XLSX.
QString csvButtonCaption();
QString xlsxButtonCaption();

}  // namespace zav::ui
