/*
 * Writes stored values as report text: formatValue() chooses by format and passes whole numbers to
 * the three helpers, which leave the grouping to the lots code.
 */
#include "reports/Format.h"

#include <QDate>

#include "lots/Money.h"
#include "store/ShownText.h"

namespace zav::reports {

using lots::Money;

QString formatAmount(qint64 centavos) { return Money::fromCentavos(centavos).format(); }

QString formatCurrency(qint64 centavos) {
    return Money::fromCentavos(centavos).currency(QLatin1Char(' '));
}

QString formatNumber(qint64 value) { return lots::groupThousands(value); }

QString formatValue(const QVariant& value, Format format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (format) {
        case Format::Text:
            return store::shownText(value.toString());
        case Format::Amount:
        case Format::Currency:
        case Format::Number: {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // Text that is no whole number, such as 12,5, is shown as stored instead of as 0.
            if (!ok) return value.toString();
            return format == Format::Amount     ? formatAmount(n)
                   : format == Format::Currency ? formatCurrency(n)
                                                : formatNumber(n);
        }
        case Format::Date: {
            const QString stored = value.toString();
            // Ten characters hold the date, so 2024-03-05 10:20:00 becomes 05/03/2024; text that
            // doesn't parse comes back uncut.
            const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
            return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
        }
    }
    return value.toString();
}

}  // namespace zav::reports
