#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

#include "store/AccountRule.h"
#include "store/Database.h"

namespace zav::registers {

// One row of ZAV_Clientes. The account is kept in its formatted form (1.234.567, 12.345.678).
struct Client {
    QString account;  // CL_Cta_Corrente
    QString nome;     // CL_Nome
    QString idEmp;    // CL_Id_Emp
    QString cnpjCpf;  // CL_CNPJ_CPF
    // CL_Agencia: the agency, 4 digits, for a bank whose clients carry one (the folder's
    // account rule); null otherwise, and then the column is not written (a database of the bank the
    // program was written for may not have it before its first start).
    QString agency;
    // The debit authorisation last reported by the bank; shown, never written by the form.
    QDate dtaOpcao;      // CL_Dta_Opcao (null date: none)
    QVariant tpOpcao;    // CL_Tp_Opcao: 1 exclusion, 2 inclusion (null: none)
};

// The client of the account (at the agency, when one is given: the same account at two
// agencies is two clients). The folder's account rule says whether clients carry an agency.
std::optional<Client> loadClient(store::Database& db, const store::AccountRule& rule,
                                 const QString& account, const QString& agency = QString());
// A client with any debit row (RM_Cta_Corrente, of any lot or company) cannot be deleted.
bool clientHasDebits(store::Database& db, const QString& account);
bool deleteClient(store::Database& db, const QString& account, store::DbError* error = nullptr);

// Inserts the client when `originalAccount` is empty, else updates the row stored under it
// (the account itself may change). A second row with the same account is refused by the
// table's unique index: false with *error set.
bool saveClient(store::Database& db, const Client& client, const QString& originalAccount,
                store::DbError* error = nullptr, const QString& originalAgency = QString());

// Whether another client has the account at the agency, padding and separators aside
// (store::accountKey): "0010532-7" and "10532-7" are one account. `except` keeps the row being
// edited out (its account and agency as stored).
bool accountTaken(store::Database& db, const QString& agency, const QString& account,
                  const QString& exceptAccount = QString(), const QString& exceptAgency = QString());

// The account a user typed into the client search, formatted (Formata_Conta); nothing when it
// fails the check digit (Valida_Conta). A real bank's folder (rule): its stored form, nothing
// when it has no significant character.
std::optional<QString> searchAccount(const store::AccountRule& rule, const QString& typed);

// The account of the first client, in name order (store/NameOrder.h), whose name begins with
// `typed`, accents and case ignored, among the clients that meet `condition` (over
// ZAV_Clientes, with anonymous '?' bound to `values`; empty: every client). Nothing when none
// does or `typed` is empty.
std::optional<QString> firstClientNamed(store::Database& db, const QString& typed,
                                        const QString& condition = QString(),
                                        const QVariantList& values = {});

// The condition (for ListQuery::where over ZAV_Clientes) of the clients without a row in one
// lot of one company; binds the company code, then the lot number. NOT EXISTS rather than
// NOT IN: a debit row without an account must not hide every client.
QString clientsOutsideLotCondition();

}  // namespace zav::registers
