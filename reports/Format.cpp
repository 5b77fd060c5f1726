#include "reports/Format.h"

#include <QDate>

namespace zav::reports {

namespace {

// The digits of a magnitude with a dot between thousands.
QString groupedDigits(quint64 magnitude) {
    QString digits = QString::number(magnitude);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
    return digits;
}

quint64 magnitudeOf(qint64 value) {
    // -INT64_MIN does not fit a qint64; as unsigned it does.
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

QString amountDigits(quint64 magnitude) {
    const quint64 cents = magnitude % 100;
    return groupedDigits(magnitude / 100) + QLatin1Char(',') +
           QString::number(cents).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QString formatAmount(qint64 centavos) {
    const QString digits = amountDigits(magnitudeOf(centavos));
    return centavos < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatCurrency(qint64 centavos) {
    const QString text = QStringLiteral("R$ ") + amountDigits(magnitudeOf(centavos));
    return centavos < 0 ? QLatin1Char('-') + text : text;
}

QString formatNumber(qint64 value) {
    const QString digits = groupedDigits(magnitudeOf(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatValue(const QVariant& value, Format format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (format) {
        case Format::Text:
            return value.toString();
        case Format::Amount:
        case Format::Currency:
        case Format::Number: {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok) return value.toString();
            return format == Format::Amount     ? formatAmount(n)
                   : format == Format::Currency ? formatCurrency(n)
                                                : formatNumber(n);
        }
        case Format::Date: {
            const QString stored = value.toString();
            const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
            return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
        }
    }
    return value.toString();
}

}  // namespace zav::reports
