#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "lots/Money.h"

namespace zav::lots {

// The due-date and amount rules of a debit row, shared by the lot editor's "Vencimento Único"
// and "Valor Único" and by the record editor's Salvar. Each rule returns the questions to ask,
// in order; the caller asks them through the dialog service.
struct DebitQuestion {
    enum class Kind {
        Retype,   // the value is refused; "Deseja redigitar?" (Yes: type again)
        Confirm,  // the value is unusual; "Confirma esta data?" or the amount warning (No: stop)
    };
    Kind kind = Kind::Confirm;
    QString text;
};

template <typename Value>
struct DebitVerdict {
    std::optional<Value> value;    // the value read; empty when the text was no date/amount
    QList<DebitQuestion> questions;  // a Retype question comes alone; Confirm ones may be several
    bool refused() const {
        return !questions.isEmpty() && questions.first().kind == DebitQuestion::Kind::Retype;
    }
};

using DateVerdict = DebitVerdict<QDate>;
using AmountVerdict = DebitVerdict<Money>;

// A date typed as day/month/year: "dd/mm/yyyy", also one-digit day or month and "-" or "."
// between the parts; a two-digit year is 20yy. Digits without separators are no date here (the
// record editor's box turns them into one on leaving).
std::optional<QDate> readDate(const QString& text);
// "dd/mm/yyyy".
QString showDate(const QDate& date);

// Not a date; before today; more than 90 days after today; a Sunday; a Saturday.
DateVerdict checkDueDate(const QString& text, const QDate& today);
// Not numeric; zero or less; more than 5000 (5000,00 itself passes).
AmountVerdict checkAmount(const QString& text);

// Asks the questions through the dialog service (Yes/No, information icon, title "Mensagem").
enum class DebitAnswer {
    Accepted,  // every question answered so as to go on
    Retype,    // a refused value and the user wants to type it again
    Stopped,   // the user stopped
};
DebitAnswer askDebitQuestions(const QList<DebitQuestion>& questions);

inline constexpr qint64 kAmountWarningCentavos = 500000;  // 5.000,00
inline constexpr int kDueDateHorizonDays = 90;

}  // namespace zav::lots
