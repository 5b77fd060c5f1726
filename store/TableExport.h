#pragma once

#include <QString>

#include <optional>

#include "store/TableWriters.h"

// A table saved as a spreadsheet file, with the same guards as every file the program writes
// for the user: never over one of the program's own files, over an existing file only when
// asked, and through a temporary name that takes the final one only when the file is whole
// (store/OutputFile.h; db is the run's register, whose folder parameters are the program's too).
// A cancelled or failed export leaves the older file, or none.
//
//   const WriteOutcome done = exportTable(table, SheetFormat::Xlsx, "clientes.xlsx", false, ctx.db);
namespace zav::store {

enum class SheetFormat { Csv, Xlsx };

// The format a file name asks for by its extension (.csv, .xlsx); nothing for any other.
std::optional<SheetFormat> sheetFormatOf(const QString& path);
// ".csv" or ".xlsx".
QString sheetExtension(SheetFormat format);

WriteOutcome exportTable(Table& table, SheetFormat format, const QString& path, bool replaceExisting,
                         Database& db, const RowProgress& progress = {});

}  // namespace zav::store
