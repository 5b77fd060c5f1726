#pragma once

#include <QString>
#include <QVariant>

namespace zav::reports {

// How a field's value is written on the page. The layouts use only these: amounts are whole
// centavos, dates are stored as yyyy-MM-dd and shown as pt_BR users read them.
enum class Format {
    Text,      // as stored
    Amount,    // #.##0,00         1.234,56
    Currency,  // "R$ "#.##0,00    R$ 1.234,56
    Date,      // dd/mm/yyyy       a text that is not a date is shown as stored
    Number,    // #.##0            a whole number with a dot between thousands
};

// Centavos as "#.##0,00": two decimals, comma before them, a dot between thousands, a minus
// sign in front of a negative amount. Exact for every qint64 (no floating point).
QString formatAmount(qint64 centavos);
// "R$ " (with a plain space) before formatAmount(); the sign goes in front of "R$".
QString formatCurrency(qint64 centavos);
QString formatNumber(qint64 value);

// A stored value written in the format; a null value is an empty text.
QString formatValue(const QVariant& value, Format format);

}  // namespace zav::reports
