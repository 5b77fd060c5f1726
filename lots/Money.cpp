#include "lots/Money.h"

namespace zav::lots {

namespace {

// The bank file's amount field has 15 digits of centavos: 9 999 999 999 999,99 at most.
constexpr qint64 kMaxReais = 9'999'999'999'999LL;
constexpr qint64 kMaxCentavos = kMaxReais * 100 + 99;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits with optional thousands dots in groups of three: "1234", "1.234", "12.345.678".
bool readWhole(QStringView text, qint64* reais) {
    qint64 value = 0;
    int digitsSinceDot = 0;
    bool sawDot = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            // A dot needs 1-3 digits before its first occurrence and exactly 3 between dots.
            if (i == 0 || (sawDot && digitsSinceDot != 3) || (!sawDot && digitsSinceDot > 3))
                return false;
            sawDot = true;
            digitsSinceDot = 0;
            continue;
        }
        if (!isDigit(c)) return false;
        value = value * 10 + (c.unicode() - '0');
        if (value > kMaxReais) return false;
        ++digitsSinceDot;
    }
    if (sawDot && digitsSinceDot != 3) return false;
    *reais = value;
    return true;
}

// -INT64_MIN does not fit a qint64; as unsigned it does.
quint64 magnitudeOf(qint64 value) { return value < 0 ? quint64(0) - quint64(value) : quint64(value); }

QString groupedDigits(quint64 magnitude) {
    QString digits = QString::number(magnitude);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return digits;
}

}  // namespace

QString groupThousands(qint64 value) {
    const QString digits = groupedDigits(magnitudeOf(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<Money> Money::parse(const QString& input) {
    QStringView text = QStringView(input).trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1).trimmed();
    }
    if (text.isEmpty()) return std::nullopt;

    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QStringView whole = comma < 0 ? text : text.left(comma);
    const QStringView decimals = comma < 0 ? QStringView() : text.mid(comma + 1);
    if (whole.isEmpty() && decimals.isEmpty()) return std::nullopt;  // a lone comma

    qint64 reais = 0;
    if (!whole.isEmpty() && !readWhole(whole, &reais)) return std::nullopt;
    for (QChar c : decimals)
        if (!isDigit(c)) return std::nullopt;  // a second comma, a dot, a letter

    qint64 cents = 0;
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < decimals.size() ? decimals.at(i).unicode() - '0' : 0);
    // Half away from zero: the magnitude is rounded, the sign applied afterwards.
    if (decimals.size() > 2 && decimals.at(2).unicode() >= '5') ++cents;

    const qint64 total = reais * 100 + cents;
    // Rounding can carry past the largest amount ("9999999999999,995"): the field cannot carry it.
    if (total > kMaxCentavos) return std::nullopt;
    return Money(negative ? -total : total);
}

QString Money::format() const {
    const quint64 magnitude = magnitudeOf(m_centavos);
    QString text = groupedDigits(magnitude / 100) + QLatin1Char(',') +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return m_centavos < 0 ? QLatin1Char('-') + text : text;
}

QString Money::currency(QChar space) const {
    const QString amount = format();
    // The amount's own minus moves in front of "R$".
    return m_centavos < 0 ? QStringLiteral("-R$") + space + amount.mid(1)
                          : QStringLiteral("R$") + space + amount;
}

QString Money::plain() const {
    const qint64 magnitude = m_centavos < 0 ? -m_centavos : m_centavos;
    QString text = QString::number(magnitude / 100);
    const qint64 cents = magnitude % 100;
    if (cents != 0) {
        text += QLatin1Char(',') + QString::number(cents / 10);
        if (cents % 10 != 0) text += QString::number(cents % 10);
    }
    return m_centavos < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace zav::lots
