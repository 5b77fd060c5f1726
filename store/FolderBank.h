#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "store/AccountRule.h"

namespace zav::store {

// The data folder's bank as the layers below the bank files see it: the company and client
// forms, the client list, the parameters window and the import read these fields of the folder's
// profile. The whole profile (bankfiles/BankProfile.h) is one of these, so there is one source
// for each fact: the run context points at the folder's profile and every layer reads it there.
struct FolderBank {
    QString code;        // A 43-45, and the folder's choice (`zav banco --codigo`)
    QString name;        // shown in the parameters window and by `zav banco`
    QString headerName;  // A 46-65
    QString version;     // A 80-81 written
    int agreementLength = 20;  // characters the bank's agreement code may have
    // A 3-22 takes only the digits of EM_Cod_Convenio (Corvelta, Caixa); otherwise the code is
    // kept as given, letters too (Sicredi's "CW0"), in the header and the company folder's name.
    bool agreementDigitsOnly = false;
    AccountRule account;       // stored form, check digit, agency
    QString panelText;         // the main window's status panel while no company is chosen
    // The bank the program was written for: the windows and reports name it with the program's
    // own texts and mark ("EDI Corvelta", the CORVELTA mark). Any other bank is named by `name`
    // ("EDI Banco do Brasil", under the program's own ZAV mark on the reports), never by a
    // mark of the bank's.
    bool writtenFor = false;
    // The company form shows the bank's code, name and version as the company's row holds them
    // (the first bank's rows carry them); false: the profile's own, whatever the row's defaults.
    bool formShowsRowBank = false;
    // Caixa (SIACC): the agreement is its code (6 digits), the commitment type (2, "11" for
    // automatic debit) and the commitment number (4), A 3-14; the company adds its commitment
    // account (A 99-114) and its and the bank's environment (A 115, 116: P production, T test).
    bool commitment = false;
};

// The three parts of a commitment agreement ("432109" "11" "0001"), from its digits; nothing
// when the code is not 12 digits (separators aside) or its commitment type is not 11.
struct CommitmentAgreement {
    QString code, type, number;
};
std::optional<CommitmentAgreement> commitmentAgreement(QStringView agreement);

}  // namespace zav::store
