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

// Asks for the file to write (a test answers instead of the file dialog): `suggested` is the
// table's title with its extension in the folder the user saved the last spreadsheet in (kept
// per user, in the user's settings of the program), at first the user's documents folder.
using TableFileChooser =
    std::function<QString(QWidget* parent, const QString& suggested, store::SheetFormat format)>;
void setTableFileChooser(TableFileChooser chooser);  // empty: the system's file dialog

// The file written, said with its rows ("Planilha gravada em /x/Lote.csv\r12 linha(s)."), or
// an empty text (cancelled, refused, or failed with its message).
QString saveTable(QWidget* parent, store::Table& table, store::SheetFormat format);

// The folder the next save starts in (the last one used, at first the documents folder), and
// the remembering of one used.
QString lastSheetFolder();
void rememberSheetFolder(const QString& folder);

// The button captions and keys every window gives the two: F7 CSV, F8 XLSX.
QString csvButtonCaption();
QString xlsxButtonCaption();

}  // namespace zav::ui
