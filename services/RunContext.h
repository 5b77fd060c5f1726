#pragma once

#include <QString>

#include <functional>

#include "store/Database.h"
#include "store/FolderBank.h"
#include "store/Parameters.h"

namespace zav {

// The current company: the one chosen in the company list (a window run) or named by its
// agreement on the command line (a batch run). All lot, file and report work is done for it.
struct Company {
    qint16 code = 0;   // EM_Codigo; 0 = none chosen
    QString sigla;     // EM_Sigla
    QString convenio;  // EM_Cod_Convenio
    QString nome;      // EM_Nome

    bool isChosen() const { return code != 0; }
};

// What one run works on, gathered once and passed down by reference:
// - the windows: the main window makes it when the database is open (app/Startup.cpp) and keeps
//   it for the whole run; the company list changes its company, the parameters window its
//   parameters; every window reaches it through the window that opened it (widgets/ZavDialog.h);
// - a batch run: the command line opens the database and the company, makes one and hands it to
//   the command's routine (app/CommandLine.cpp);
// - the rules take it, or the parts of it they need, as arguments: none of them reads a global
//   connection, a shared state or the process's current folder.
//
//   RunContext& ctx = ...;
//   Gerar_Remessa(ctx, lot, dialogs);          // the company's remittance, into ctx.params
//   ctx.db.prepare(...);                       // the opened register
//   ctx.bank().account;                        // the folder's bank: how it numbers accounts
struct RunContext {
    RunContext(store::Database& database, QString dataFolder, const store::FolderBank& folderBank)
        : db(database), folder(std::move(dataFolder)), m_bank(&folderBank) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    store::Database& db;  // the opened register
    QString folder;       // the data folder, absolute: ZAV.mdb, Remessas, Retornos, Ret_Proc

    // Folder parameters as loaded from ZAV_Parametro, and the parameters-invalid flag (1 when a
    // parameter names no existing folder or file).
    Parameters params;
    int paramsInvalid = 0;

    // The folder's bank profile, read once from its database (bankfiles::useFolderProfile).
    const store::FolderBank& bank() const { return *m_bank; }
    void setBank(const store::FolderBank& folderBank) { m_bank = &folderBank; }

    const Company& company() const { return m_company; }
    // Makes it the current company and tells the one who listens (the main window's status bar).
    void selectCompany(const Company& company);
    std::function<void(const Company&)> onCompanyChanged;

    // A restore replaced the database under the running program: the menu ends it.
    bool databaseReplaced = false;

    // The data folder joined with a relative path written with '/' ("Remessas/Tmp").
    QString path(const QString& relative) const;

private:
    const store::FolderBank* m_bank;
    Company m_company;
};

// "3 - ACME": the main window's second status panel for company 3 named ACME.
QString companyStatusText(const Company& company);

}  // namespace zav
