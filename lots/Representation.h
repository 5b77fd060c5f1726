#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "store/Database.h"
#include "store/FolderBank.h"

namespace zav::lots {

// A lot of the debits a processed return refused for a reason the folder's bank allows to present
// again (store/ReturnCodes.h: presentsAgain), each with the same client, agency, account,
// company id, CPF/CNPJ, agreement (company) and amount, due on the date the user gives. A debit
// already presented again (a row names it in RM_Id_Origem) is left out, and so is one paid since
// (a later return answered it with another code: its row is then no longer that return's). The
// new lot is an ordinary lot of normal debits from then on.
//
//   PresentAgain again{number, company, due};
//   const PresentAgainOutcome o = presentAgain(db, ctx.bank(), returnNumber, again, now());
struct PresentAgain {
    qint32 lot = 0;       // the new lot's number, not used yet
    qint16 company = 0;   // the agreement's company; 0: the return's, when it has one only
    QDate dueDate;
};

struct PresentAgainOutcome {
    enum class Status {
        Written,
        NoReturn,          // no debit of the company carries that return
        SeveralCompanies,  // company 0 and the return answers debits of several companies
        NoSource,          // nothing left to present again
        Failed,
    };
    Status status = Status::Failed;
    qint16 company = 0;
    qint64 written = 0;
    store::DbError error;
};

// The return is known by its number (RM_NSA_Ret, as the critique names it).
PresentAgainOutcome presentAgain(store::Database& db, const store::FolderBank& bank, qint32 returnNumber,
                                 const PresentAgain& again, const QDateTime& now);

// The texts the window and the batch run give for each outcome but Written.
QString presentAgainRefusal(const PresentAgainOutcome& outcome, qint32 returnNumber);

}  // namespace zav::lots
