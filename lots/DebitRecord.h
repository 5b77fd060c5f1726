#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "lots/Money.h"
#include "store/Database.h"

namespace zav::lots {

// One debit row as the record editor shows it, with its client and return.
struct DebitRecord {
    qint64 id = 0;  // RM_Id
    qint32 lot = 0;
    qint16 movement = 0;
    QString account;   // RM_Cta_Corrente
    QString idEmp;     // RM_Id_Emp
    QString cnpj;      // RM_CNPJ_CPF as stored
    QString dueDate;   // RM_Dta_Vencimento shown dd/mm/yyyy; empty when none
    std::optional<Money> amount;
    QString returnCode;        // RM_Cod_Retorno
    QString processingDate;    // RM_Dta_Processamento, dd/mm/yyyy
    QString returnFile;        // RM_Nm_Arq_Ret
    std::optional<qint32> returnNsa;  // RM_NSA_Ret

    bool clientFound = false;
    QString clientName;  // CL_Nome
    QString clientCnpj;  // CL_CNPJ_CPF, the empty text when the client has none
    QString returnDescription;  // CR_Descricao, at most 65 characters
};

inline constexpr int kReturnDescriptionChars = 65;

// The row of the lot with the account (the first one, should there be several).
std::optional<DebitRecord> loadDebitRecord(store::Database& db, qint32 lot, const QString& account);

// Salvar: the due date, the amount and the CPF/CNPJ shown (the client's current one).
bool saveDebitRecord(store::Database& db, qint64 id, const QDate& due, Money amount,
                     const QString& cnpj, store::DbError* error);

// Stored dates are "yyyy-MM-dd"; shown "dd/mm/yyyy" (other text as it is).
QString showStoredDate(const QString& stored);

}  // namespace zav::lots
