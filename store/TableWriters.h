#pragma once

#include <QString>

#include <functional>

#include "store/Table.h"

class QIODevice;

// The two spreadsheet forms a table is saved in.
//
// CSV as Brazilian spreadsheets open it: UTF-8 with a byte-order mark, ";" between fields, CR LF
// after each line, one heading line of the captions; amounts with a decimal comma and no
// thousands separator (-1234,56), dates dd/mm/yyyy, whole numbers as digits; every text cell in
// double quotes (an inner quote doubled), so a reader told to take quoted fields as text keeps
// an account's or a CPF's leading zeros. A text that a spreadsheet would run as a formula (it
// begins with =, +, -, @, a tab or a CR) gets a leading apostrophe: names come from client files.
//
// XLSX through libxlsxwriter in constant-memory mode (each row leaves memory once written): text
// as text cells (format "@"), amounts as numbers with the format "#,##0.00", dates as dates
// ("dd/mm/yyyy"), whole numbers as numbers; the heading row bold and frozen, each column as wide
// as its longest cell (up to 60 characters). A table longer than a sheet goes on in further
// sheets, each with its heading.
namespace zav::store {

// Told every few thousand rows how many were written; false cancels the writing.
using RowProgress = std::function<bool(qint64 rows)>;

struct WriteOutcome {
    enum Status { Done, Cancelled, Failed };
    Status status = Done;
    qint64 rows = 0;  // data rows written
    QString error;    // Failed: what went wrong
    bool ok() const { return status == Done; }
};

// Writes the table to the device (already open for writing).
WriteOutcome writeCsv(Table& table, QIODevice& device, const RowProgress& progress = {});
// Writes the table to the file of that name (libxlsxwriter writes it by name).
WriteOutcome writeXlsx(Table& table, const QString& path, const RowProgress& progress = {});

// A sheet's name as spreadsheets take it: at most 31 characters, none of []:*?/\.
QString sheetName(const QString& title);

}  // namespace zav::store
