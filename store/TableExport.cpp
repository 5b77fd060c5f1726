/*
 * Saves a table as CSV or XLSX and tells the two apart by the file name's ending. exportTable()
 * lets the writer fill a temporary file and commits it only after the writer reports success.
 */
#include "store/TableExport.h"

#include <QIODevice>

#include "store/OutputFile.h"

namespace zav::store {

std::optional<SheetFormat> sheetFormatOf(const QString& path) {
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return SheetFormat::Csv;
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return SheetFormat::Xlsx;
    // "Lista.CSV" is Csv, but "Lista.txt" has no format.
    return std::nullopt;
}

QString sheetExtension(SheetFormat format) {
    return format == SheetFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
}

WriteOutcome exportTable(Table& table, SheetFormat format, const QString& path, bool replaceExisting,
                         Database& db, const RowProgress& progress) {
    WriteOutcome outcome;
    // Overwrites only status and error, so whatever else the writer reported survives a failed
    // commit.
    auto failed = [&](const QString& error) {
        outcome.status = WriteOutcome::Failed;
        outcome.error = error;
        return outcome;
    };
    if (const QString refused = refuseOutputTarget(path, replaceExisting, db); !refused.isEmpty()) return failed(refused);
    OutputFile file(path);
    QString error;
    if (!file.open(&error)) return failed(error);
    // The CSV writer gets the open device, the XLSX writer the temporary file's path.
    if (format == SheetFormat::Csv)
        outcome = writeCsv(table, *file.device(), progress);
    else
        outcome = writeXlsx(table, file.temporaryPath(), progress);
    if (!outcome.ok()) return outcome;  // the temporary file goes with `file`
    if (!file.commit(&error)) return failed(error);
    return outcome;
}

}  // namespace zav::store
