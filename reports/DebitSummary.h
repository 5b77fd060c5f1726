#pragma once

#include <QString>

#include <vector>

#include "store/Database.h"

// "Resumo de Débitos": the normal debits of every lot, per month of their due date and per lot
// inside it: those sent (every debit row with a due date), debited, refused (by return code,
// with its description) and not yet answered by a return, each as a count and an amount.
//
//   const DebitSummary s = summarizeDebits(db, "2024-01", "2024-06");
//   for (const MonthSummary& m : s.months) ... m.debited.amount ...
//
// - A debit is debited when its return code is one of a debit made in the folder's bank's table
//   (store/ReturnCodes.h): the interbank "00" and "31" (debit made on another date than asked, a
//   holiday where it was debited), Caixa's "00".
// - Refused: any other return code; not yet answered: no code (null or the empty text).
// - Cancellations (movement 1) are not debits and are left out; so are rows with no due date
//   (a lot still being filled), which belong to no month.
// - The months run from `fromMonth` to `toMonth` ("yyyy-MM", inclusive); an empty bound is open.
//
// One pass over the debit rows, added up as they are read; what it yields is small (a line per
// month, lot and code), so it is held whole.
namespace zav::reports {

struct Figures {
    qint64 count = 0;
    qint64 amount = 0;  // centavos
    Figures& operator+=(const Figures& o) {
        count += o.count;
        amount += o.amount;
        return *this;
    }
};

struct Refusal {
    QString code;
    QString description;  // empty when the code has no row in ZAV_Cod_Retorno
    Figures figures;
};

struct LotSummary {
    qint32 lot = 0;
    QString company;  // the company's acronym
    Figures sent, debited, refused, unanswered;
    std::vector<Refusal> refusals;  // by code
};

struct MonthSummary {
    QString month;  // "yyyy-MM"
    std::vector<LotSummary> lots;  // by lot number
    Figures sent, debited, refused, unanswered;
    std::vector<Refusal> refusals;  // the month's, by code
};

struct DebitSummary {
    std::vector<MonthSummary> months;  // in order
    store::DbError error;
};

DebitSummary summarizeDebits(store::Database& db, const QString& fromMonth = {}, const QString& toMonth = {});

// "Março de 2024" for "2024-03".
QString monthCaption(const QString& month);

}  // namespace zav::reports
