#pragma once

#include <QStringList>

#include <optional>

#include "store/Parameters.h"

namespace zav::store {

// Where a backup may go, and what a backup brings with it.

// The folders the program works in, which never take a backup (the database and its key would
// sit where remittances, returns and the files for the bank are): "Remessas", "Retornos",
// "Ret_Proc", "Reimpressao" and each "Anterior-..." of the program's folder, the folder
// parameters' folders (params: the stored row; none when it cannot be read) and the folder of
// the transfer program when it lies in the program's folder, each with every folder under it,
// whether it exists yet or not. Folders are compared by their real paths (links followed).
bool isProgramWorkFolder(const QString& folder, const std::optional<Parameters>& params);

// The folder parameters of a backup folder's ZAV.mdb (opened with its own ZAV.ini, only read);
// none when it has none or they cannot be read.
std::optional<Parameters> backupParameters(const QString& backupFolder);

// The parameters that point outside the program's folder, one line each ("Retorno: /outra/EDI"),
// in the order of the parameters window: a backup made in another folder brings them along. The
// first start's EDI parameter (the root of the file system) is none.
QStringList parametersOutsideProgramFolder(const Parameters& params);

// The backup's parameters that point outside the program's folder, as a restore of it would
// bring them (empty: none), for the question before a restore. A relative folder is one of the
// program's folder, as for restoreBackup().
QStringList outsideParametersOf(const QString& backupFolder);
// Those lines as the user reads them (empty: none).
QString outsideParametersText(const QStringList& lines);

}  // namespace zav::store
