#pragma once

#include <QDate>
#include <QString>

#include "bankfiles/BankProfile.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Database.h"

namespace zav::bankfiles {

// ---- Names of the remittance files --------------------------------------------------------

// programFolder + "/Remessas".
QString remittanceBaseFolder(const QString& programFolder);
// programFolder + "/Remessas/CV" + the agreement code's numeric value formatted "000000"
// (store::companyFolderIn, the one rule for company folders).
QString companyRemittanceFolder(const QString& programFolder, const QString& agreementCode);
// "DA" + acronym + lot formatted "0000" + ".txt" (lot 37 of "AB": DAAB0037.txt).
QString remittanceFileName(const QString& acronym, qint64 lotNumber);
// The name of the copy in the transfer program's folder: the same with ".Txt".
QString remittanceCopyName(const QString& acronym, qint64 lotNumber);

// ---- Generation --------------------------------------------------------------------------

// Everything one generation reads besides the database.
struct RemittanceJob {
    qint32 lotNumber = 0;
    QString agreementCode;  // the current company's EM_Cod_Convenio
    QString acronym;        // the current company's EM_Sigla
    QString ediFolder;      // PR_Remessa, used as it is
    QString programFolder;
    QDate today;
    // The folder's bank: the layout of the records and the bank's check of the file.
    const BankProfile* profile = &corveltaProfile();
};

struct RemittanceResult {
    bool generated = false;
    QString filePath;  // in the company folder
    QString copyPath;  // in PR_Remessa
    qint64 records = 0;
    qint64 totalCentavos = 0;
};

// Writes the remittance of one lot: the folder checks (offering to create what is missing), the
// replace question, the checks of the lot, the confirmation, the file in the company folder and
// its copy in the transfer folder, and the closing message, all through dialogs.
//
// A file only ever appears complete under its own name: each is written under a temporary name
// and renamed when whole, so a failure leaves the previous file (or none) in place. Both are
// written whole before either is renamed; then an older copy leaves the transfer folder, the
// company folder's file takes its name and the copy in the transfer folder takes its own last,
// so the transfer program never finds a file the company folder lacks or an older one. A
// failure is shown once as "number ==> description" and ends the generation.
RemittanceResult generateRemittance(store::Database& db, const RemittanceJob& job,
                                    Dialogs& dialogs);

// The generation for the context's company (agreement, acronym), its PR_Remessa, data folder
// and bank, and today. True when both files were written.
bool Gerar_Remessa(RunContext& context, qint32 lotNumber, Dialogs& dialogs);

}  // namespace zav::bankfiles
