// The report formats: every amount, count and stored value is written as pt_BR readers read it,
// and the written amount gives back the number it came from.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>
#include <QRegularExpression>

#include "FuzzSupport.h"
#include "lots/Money.h"
#include "reports/Format.h"

using namespace zav;
using zav::reports::Format;

namespace {

const QRegularExpression kAmount(QStringLiteral("^-?(0|[1-9][0-9]{0,2}(\\.[0-9]{3})*),[0-9]{2}$"));
const QRegularExpression kNumber(QStringLiteral("^-?(0|[1-9][0-9]{0,2}(\\.[0-9]{3})*)$"));

// The written amount read back: its digits with the sign.
qint64 readBack(QString text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    quint64 magnitude = text.toULongLong();
    return negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const qint64 value = in.ConsumeIntegral<qint64>();

    const QString amount = reports::formatAmount(value);
    fuzz::check(kAmount.match(amount).hasMatch(), "an amount as #.##0,00", amount);
    fuzz::check(readBack(amount) == value, "the amount's digits are the centavos", amount);
    const QString currency = reports::formatCurrency(value);
    fuzz::check(currency == (value < 0 ? QStringLiteral("-R$ ") + amount.mid(1) : QStringLiteral("R$ ") + amount),
                "the currency is the amount after R$", currency);
    const QString number = reports::formatNumber(value);
    fuzz::check(kNumber.match(number).hasMatch(), "a count as #.##0", number);
    fuzz::check(readBack(number) == value, "the count's digits are the number", number);

    // Amounts the bank file carries read back through the money parser.
    if (value > -1'000'000'000'000'000LL && value < 1'000'000'000'000'000LL) {
        const auto money = lots::Money::parse(amount);
        fuzz::check(money && money->centavos() == value, "the written amount parses back", amount);
    }

    // Stored values of any kind and text.
    const QString stored = fuzz::decode1252(data, size);
    for (const Format format : {Format::Text, Format::Amount, Format::Currency, Format::Date, Format::Number}) {
        const QString shown = reports::formatValue(stored, format);
        if (format == Format::Text) fuzz::check(shown == stored, "a text is shown as stored");
        if (format == Format::Date) {
            const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
            fuzz::check(date.isValid() ? shown == date.toString(QStringLiteral("dd/MM/yyyy")) : shown == stored,
                        "a date as dd/mm/yyyy, anything else as stored", shown);
        }
    }
    fuzz::check(reports::formatValue(QVariant(), Format::Amount).isEmpty(), "a null shows nothing");
    fuzz::check(reports::formatValue(QVariant(value), Format::Amount) == amount, "a stored amount is formatted");
    return 0;
}
