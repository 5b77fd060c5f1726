#pragma once

#include <QString>

#include "store/AccountRule.h"
#include "store/Parameters.h"

namespace zav {

// The values the windows share for the whole run. One copy, here; no window keeps its own.
struct SharedState {
    // Current company (set by the company list's "Seleciona").
    qint16 companyCode = 0;  // EM_Codigo; 0 = none chosen
    QString companySigla;     // EM_Sigla
    QString companyConvenio;  // EM_Cod_Convenio

    // List state shared by every list window.
    QString sortColumn;             // empty: each list's default
    QString repositionKey = "0";    // "0": none

    // Folder parameters, loaded at start, and the parameters-invalid flag.
    Parameters params;
    int paramsInvalid = 0;

    QString pickerResult;  // the folder picker's answer

    // How the folder's bank numbers accounts (its profile's, bankfiles/BankProfile.h): the
    // client form, the client list and the import ask it. Corvelta (857) until a database is
    // opened.
    store::AccountRule accountRule;
    // The same profile's header fields, shown by the company and parameters windows, and the
    // length of its agreement codes (the company form's box).
    QString bankCode = QStringLiteral("857");
    QString bankName = QStringLiteral("CORVELTA");
    QString layoutVersion = QStringLiteral("04");
    int agreementLength = 6;

    // Handed by the file chooser to the record viewer and the reports.
    QString nmArquivo;
    qint32 nrRemessa = 0;
    qint32 borderoRemessa = 0;  // the borderô's lot (its query's "remessa" parameter)
    int sta = 0;
    int semDados = 0;

    // A restore replaced the database under the running program: the menu ends it.
    bool databaseReplaced = false;
};

SharedState& state();
// Back to the initial values (tests, a new run in the same process).
void resetState();

}  // namespace zav
