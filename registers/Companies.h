#pragma once

#include <QString>

#include <optional>

#include "store/Database.h"
#include "store/FolderBank.h"

namespace zav::registers {

// One row of ZAV_Empresa. The five bank fields are read-only: the program never writes them,
// a new row takes them from the table's column defaults.
struct Company {
    qint64 code = 0;  // EM_Codigo; 0 for a row not yet written
    QString nome;      // EM_Nome
    QString convenio;  // EM_Cod_Convenio
    QString sigla;     // EM_Sigla
    QString codBanco, nmeBanco, layOut, servico, moeda;
    // Caixa's header (store::FolderBank::commitment): EM_Cta_Compromisso (16 digits),
    // EM_Amb_Cliente and EM_Amb_Banco ("P" production, "T" test).
    QString commitmentAccount, companyEnvironment, bankEnvironment;
};

std::optional<Company> loadCompany(store::Database& db, qint64 code);
// A company not yet written, its bank fields as the table will fill them (the column defaults),
// for the form to show while the company is typed.
Company newCompany(store::Database& db);
qint64 companyCount(store::Database& db);
// A company with any debit row (RM_Cod_Emp) cannot be deleted.
bool companyHasDebits(store::Database& db, qint64 code);
bool deleteCompany(store::Database& db, qint64 code, store::DbError* error = nullptr);

// The agreement code as the number that names the company folder; nothing when the text is not
// a whole number of at most six digits (blanks around it allowed).
std::optional<qint64> convenioNumber(const QString& convenio);
// Whether the company form takes the code: a whole number, or for a bank whose agreements may
// carry letters (store::FolderBank::agreementDigitsOnly false) letters and digits, at least one
// letter, within the bank's length.
bool agreementAccepted(const store::FolderBank& bank, const QString& convenio);
// The company's folder under dataFolder (store/CompanyFolder.h: CV + the agreement number
// formatted "000000", or a code with letters as it is); empty when the agreement code is
// neither a number nor letters and digits.
QString companyFolder(const QString& dataFolder, const QString& convenio);

// What the company form refuses in a commitment agreement's fields (store::FolderBank::commitment):
// the agreement not in its three parts with type 11, the commitment account not 16 digits, an
// environment other than P or T (empty is P). Empty when they are sound.
enum class CommitmentFault { None, Agreement, Account, Environment };
CommitmentFault commitmentFault(const Company& company);

// Writing a company row (the form has checked that agreement code and acronym are given) and
// then its folder. The row and the folder stand or fall together: when the folder cannot be
// made, the row is not written either.
enum class CompanySave {
    Saved,          // row written; the folder was created, or a file of its name is in the way
    FolderExisted,  // row written; the folder was there already (the form stays open)
    Failed          // nothing written: the table refused the row or the folder failed
};
struct CompanySaveResult {
    CompanySave status = CompanySave::Failed;
    store::DbError error;
};
// Inserts when company.code is 0 (and sets company.code), else updates that row; the folder
// is the company's under the data folder (the run's, RunContext::folder).
CompanySaveResult saveCompany(store::Database& db, Company& company, const QString& dataFolder);

}  // namespace zav::registers
