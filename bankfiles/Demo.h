#pragma once

#include <QString>

#include "bankfiles/BankProfile.h"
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
// A real bank's demo: an agreement code longer than Corvelta's six digits, as banks assign them;
// for Caixa it reads as its three parts (agreement 432109, commitment type 11, number 0001).
inline constexpr const char* kDemoBankAgreement = "432109110001";
// Caixa's demo company's commitment account (agency 1487, operation 003, account 00012345,
// digit 1), which its company form requires and its remittance header carries at 099-114.
inline constexpr const char* kDemoCommitmentAccount = "1487003000123451";
inline constexpr int kDemoClientCount = 36;

// Builds the demo in `folder` (created when missing), its database under `key`, for the bank of
// `profile`. A real bank's demo is stored with its profile: its clients carry agencies (two of
// them) and accounts with that bank's check digits, the client list puts the agency at 70-73,
// and the stand-in answers in the bank's layout (the header as the bank writes it, F records,
// a return named RET + NSA + ".ret").
DemoOutcome createDemoFolder(const QString& folder, const store::DatabaseKey& key,
                             const BankProfile& profile = corveltaProfile());

// The demo's agency and account of client `index` for a profile (Corvelta (857): no agency,
// a seven-digit account that passes Valida_Conta).
struct DemoAccount {
    QString agency;
    QString account;
};
DemoAccount demoAccountFor(const BankProfile& profile, int index);

// The demo's parameter values for a folder: EDI/Envio, EDI/Recepcao, EDI/edi.sh, Reimpressao.
struct DemoPaths {
    QString remessa, retorno, arquivo, reimpressao;
};
DemoPaths demoPaths(const QString& folder);

// The transfer program's script: moves each remittance out of the sending folder and writes
// the bank's answer (every debit "00", debited on its due date) into the return folder.
QByteArray demoEdiScript(const DemoPaths& paths, const BankProfile& profile = corveltaProfile());

}  // namespace zav::bankfiles
