#pragma once

#include <QString>

namespace zav::bankfiles {

// What a file in the EDI folders is, read from the last three letters of its name in any case
// ("RET0037.DBT", "cli.cad"): a client list or debit file in the 150-character layout (Cad,
// Dbt), or one of the bank's reports (Rap, Rel), which the program only shows and moves. A path
// gives its file name's kind; only the last three letters count, so a name without a dot
// still has one ("ARQDBT" is a Dbt).
enum class FileKind { Other, Cad, Dbt, Rap, Rel };

FileKind fileKind(const QString& name);

// Cad and Dbt: records of the layout, read line by line.
inline bool isRecordFile(FileKind kind) { return kind == FileKind::Cad || kind == FileKind::Dbt; }
// Rap and Rel: the bank's own reports, moved as they are.
inline bool isBankReport(FileKind kind) { return kind == FileKind::Rap || kind == FileKind::Rel; }

}  // namespace zav::bankfiles
