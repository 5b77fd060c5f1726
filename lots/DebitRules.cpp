/*
 * Turns typed due dates and amounts into a parsed value plus the questions the user must answer
 * before it is used. The two checks show no dialogs themselves: a refusal returns at once with a
 * single Retype question, while warnings collect as Confirm questions. askDebitQuestions then puts
 * that list to the user in order and reduces the answers to one outcome.
 */
#include "lots/DebitRules.h"

#include <QRegularExpression>

#include "services/Dialogs.h"

namespace zav::lots {

namespace {

const QString kRetype = QStringLiteral("Deseja redigitar?");
const QString kConfirmDate = QStringLiteral("Confirma esta data?");

QString between(const QString& lead, const QString& value) {
    return lead + QStringLiteral("( ") + value + QStringLiteral(" )");
}

DebitQuestion retype(const QString& lead, const QString& value) {
    return {DebitQuestion::Kind::Retype, between(lead, value) + QLatin1Char('\r') + kRetype};
}

DebitQuestion confirmDate(const QString& lead, const QString& value) {
    return {DebitQuestion::Kind::Confirm, between(lead, value) + QLatin1Char('\r') + kConfirmDate};
}

}  // namespace

std::optional<QDate> readDate(const QString& input) {
    // The \2 repeats whichever separator came first, so "5/3/24" matches but "5/3-24" does not.
    // The year takes two or four digits, never three.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = pattern.match(input.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2) year += 2000;
    const QDate date(year, m.captured(3).toInt(), m.captured(1).toInt());
    // The pattern checks only the shape; a day such as 31/02/2024 is turned down here.
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString showDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

DateVerdict checkDueDate(const QString& text, const QDate& today) {
    DateVerdict verdict;
    verdict.value = readDate(text);
    if (!verdict.value) {
        // There is no parsed date to show, so the question quotes the text as typed.
        verdict.questions << retype(QStringLiteral("Você informou uma data inválida. "), text);
        return verdict;
    }
    const QDate date = *verdict.value;
    const QString shown = showDate(date);
    // The value stays set for a refused past date, so a caller has to look at refused() and not
    // just at whether a value is present. Today itself passes.
    if (date < today) {
        verdict.questions << retype(QStringLiteral("Você informou uma data inferior a atual. "),
                                    shown);
        return verdict;
    }
    // The warnings from here on add up. With today at 10/03/2024, 08/06/2024 is exactly 90 days
    // away and raises only the Saturday question; 09/06/2024 is 91 days away and a Sunday, so it
    // raises two.
    if (today.daysTo(date) > kDueDateHorizonDays)
        verdict.questions << confirmDate(QStringLiteral("Você informou uma data superior a 90 dias. "),
                                         shown);
    if (date.dayOfWeek() == Qt::Sunday)
        verdict.questions << confirmDate(QStringLiteral("A data informada é domingo. "), shown);
    if (date.dayOfWeek() == Qt::Saturday)
        verdict.questions << confirmDate(QStringLiteral("A data informada é sábado. "), shown);
    return verdict;
}

AmountVerdict checkAmount(const QString& text) {
    AmountVerdict verdict;
    verdict.value = Money::parse(text);
    if (!verdict.value) {
        verdict.questions << retype(QStringLiteral("Você informou um valor inválido. "), text);
        return verdict;
    }
    const Money amount = *verdict.value;
    // As with dates, a refused amount keeps its value; zero and negative amounts parse but stop
    // here.
    if (amount.centavos() <= 0) {
        verdict.questions << retype(QStringLiteral("Você informou um valor menor ou igual a zero. "),
                                    amount.plain());
        return verdict;
    }
    // The limit itself raises no question: 500000 centavos pass silently, 500001 ask.
    if (amount.centavos() > kAmountWarningCentavos)
        verdict.questions << DebitQuestion{
            DebitQuestion::Kind::Confirm,
            between(QStringLiteral("Você informou um valor superior a 5.000,00 "), amount.plain())};
    return verdict;
}

DebitAnswer askDebitQuestions(const QList<DebitQuestion>& questions) {
    for (const DebitQuestion& q : questions) {
        // Retyping is the safe answer to a refusal; not going on is the safe answer to a warning.
        const bool retypeQuestion = q.kind == DebitQuestion::Kind::Retype;
        const Answer answer = dialogs().show(Message{q.text, kMessageTitle, Icon::Information,
                                                     Buttons::YesNo, retypeQuestion ? 1 : 2});
        // A Retype question settles the outcome either way, so nothing after it in the list is
        // asked.
        if (retypeQuestion) return answer == Answer::Yes ? DebitAnswer::Retype : DebitAnswer::Stopped;
        // Anything but Yes ends the round, and the remaining warnings are not shown.
        if (answer != Answer::Yes) return DebitAnswer::Stopped;
    }
    // An empty list lands here too, so a value with no questions is accepted without a dialog.
    return DebitAnswer::Accepted;
}

}  // namespace zav::lots
