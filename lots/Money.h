#pragma once

#include <QString>

#include <optional>

namespace zav::lots {

// An amount in reais kept as whole centavos: the column RM_Vlr_Debito and the bank file both
// take whole centavos, so no binary floating point is ever involved.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCentavos(qint64 centavos) { return Money(centavos); }

    constexpr qint64 centavos() const { return m_centavos; }

    // Reads an amount typed the Brazilian way: an optional sign, digits with optional thousands
    // dots in groups of three ("1.234.567"), an optional decimal comma and decimals ("1.234,56",
    // "150", "0,5", ",75"). Blanks around the text are ignored. More than two decimals are
    // rounded half away from zero to the centavo ("0,005" is 0,01; "-0,005" is -0,01), because
    // that is what the bank file can carry. Anything else (letters, two commas, a dot after the
    // comma, misplaced dots, an amount beyond 9 999 999 999 999,99, before or after rounding)
    // is not an amount. Every amount accepted formats back to a text that parses to it.
    static std::optional<Money> parse(const QString& text);

    // "##,##0.00" in pt_BR: "1.234,56", "0,50", "-12,00"; exact for every qint64.
    QString format() const;
    // The currency form of the Brazilian locale: "R$" + NO-BREAK SPACE + "1.234,56", the sign in
    // front of "R$". The printed reports put a plain space there.
    QString currency(QChar space = QChar(0x00A0)) const;
    // The amount written back as plain text: no thousands separator, a comma before the
    // decimals and only the decimals that are not zero ("6000", "6000,5", "0,05").
    QString plain() const;

    friend constexpr bool operator==(Money a, Money b) { return a.m_centavos == b.m_centavos; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_centavos <=> b.m_centavos; }

private:
    constexpr explicit Money(qint64 centavos) : m_centavos(centavos) {}
    qint64 m_centavos = 0;
};

// A whole number with a dot between thousands ("1.234.567", "-1.234", "999"): the one way the
// program groups the digits of an amount, a count or a line number, in files, messages and
// reports alike. Exact for every qint64.
QString groupThousands(qint64 value);

}  // namespace zav::lots
