#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::bankfiles {

// A demonstration data folder: a delivered ZAV.mdb (the first start upgrades it) holding one
// company and a few dozen clients, the four parameters pointing inside the folder and a small
// stand-in for the bank's transfer program (a shell script) that answers every remittance it
// finds with a return file. A folder that already holds a ZAV.mdb is left as it is.
struct DemoOutcome {
    enum class Status { Created, Kept, Failed };
    Status status = Status::Failed;
    QString databasePath;
    store::DbError error;
};

inline constexpr const char* kDemoCompanyName = "COMERCIAL MODELO";
inline constexpr const char* kDemoAgreement = "4321";
inline constexpr int kDemoClientCount = 36;

// Builds the demo in `folder` (created when missing), its database under `key`.
DemoOutcome createDemoFolder(const QString& folder, const store::DatabaseKey& key);

// The demo's parameter values for a folder: EDI/Envio, EDI/Recepcao, EDI/edi.sh, Reimpressao.
struct DemoPaths {
    QString remessa, retorno, arquivo, reimpressao;
};
DemoPaths demoPaths(const QString& folder);

// The transfer program's script: moves each remittance out of the sending folder and writes
// the bank's answer (every debit "00", debited on its due date) into the return folder.
QByteArray demoEdiScript(const DemoPaths& paths);

}  // namespace zav::bankfiles
