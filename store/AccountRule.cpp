/*
 * Reduces typed or imported agencies and accounts to comparable or storable text and computes the
 * check digits of several banks. Raw text is first filtered to its digits or letters; from there
 * it becomes a matching key, a stored form, or a check. checkAccount splits off the last character
 * and hands the body to checkDigitOf, which picks the bank's function; that pads the body to the
 * bank's width and weighs its digits. An empty string means "no answer" throughout, and
 * checkAccount turns an empty expected digit into Invalid. Nothing is kept between calls except
 * one constant rule.
 */
#include "store/AccountRule.h"

#include "store/Suporte.h"

namespace zav::store {

namespace {

// ASCII digits only: QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString digitsOf(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (isDigit(c)) out.append(c);
    }
    return out;
}

QString stripZeros(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
    return text.mid(i);
}

// The body left-padded with zeros to width; empty when it is longer (it does not fit the rule).
QString padded(QStringView body, int width) {
    if (body.size() > width) {
        // Extra leading zeros (an account padded by the bank) still fit.
        const QString trimmed = stripZeros(body.toString());
        // Only the significant digits count against the width: "0001053" at width 5 is cut to
        // "1053" and comes back as "01053".
        if (trimmed.size() > width) return QString();
        return QString(width - trimmed.size(), QLatin1Char('0')) + trimmed;
    }
    return QString(width - body.size(), QLatin1Char('0')) + body.toString();
}

// Weights pair with digits from the left and the list's end is not tested, so it needs at least as
// many weights as digits; callers pad to the list's length first.
int weightedSum(QStringView digits, std::initializer_list<int> weights) {
    int sum = 0;
    auto w = weights.begin();
    for (QChar c : digits) sum += c.digitValue() * *w++;
    return sum;
}

// One function a bank: the digit of a body of digits (and agency), empty when the body is longer
// than the bank's account or the agency the digit is made with is missing.

QString bancoDoBrasilDigit(QStringView body) {
    const QString d = padded(body, 8);
    if (d.isEmpty()) return QString();
    // r runs from 1 to 11, hence the two special cases. "10532" sums to 39, remainder 6, and gives
    // "5".
    const int r = 11 - weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return r == 10 ? QStringLiteral("X") : r == 11 ? QStringLiteral("0") : QString::number(r);
}

QString bradescoDigit(QStringView body) {
    const QString d = padded(body, 7);
    if (d.isEmpty()) return QString();
    const int m = weightedSum(d, {2, 7, 6, 5, 4, 3, 2}) % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits.
    return m == 0 ? QStringLiteral("0") : m == 1 ? QStringLiteral("P") : QString::number(11 - m);
}

QString santanderDigit(QStringView agency, QStringView body) {
    const QString acc = padded(body, 8);
    if (acc.isEmpty() || agency.isEmpty()) return QString();
    const QString d = padded(digitsOf(agency), 4) + acc;
    static constexpr int kW[] = {9, 7, 3, 1, 9, 7, 1, 3, 1, 9, 7, 3};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (d[i].digitValue() * kW[i]) % 10;
    // The outer % 10 turns the 10 left by a sum ending in zero into 0.
    return QString::number((10 - sum % 10) % 10);
}

QString caixaDigit(QStringView agency, QStringView body) {
    // Operation (3) and account (8): exactly eleven digits, or fewer padded with zeros.
    const QString acc = padded(body, 11);
    if (acc.isEmpty() || agency.isEmpty()) return QString();
    const QString d = padded(digitsOf(agency), 4) + acc;
    static constexpr int kW[] = {8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 15; ++i) sum += d[i].digitValue() * kW[i];
    // Same as 11 minus the sum's remainder: remainder 3 gives 30 % 11 = 8. Remainder 1 gives 10,
    // written as 0.
    const int r = (sum * 10) % 11;
    return QString::number(r == 10 ? 0 : r);
}

QString itauDigit(QStringView agency, QStringView body) {
    const QString acc = padded(body, 5);
    if (acc.isEmpty() || agency.isEmpty()) return QString();
    const QString d = padded(digitsOf(agency), 4) + acc;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        const int p = d[i].digitValue() * (i % 2 == 0 ? 2 : 1);
        // A two-digit product adds its digits, 16 counting as 7. Agency "0487" with body "10532"
        // sums to 28 and gives "2".
        sum += p / 10 + p % 10;
    }
    return QString::number((10 - sum % 10) % 10);
}

QString banrisulDigit(QStringView body) {
    const QString d = padded(body, 9);
    if (d.isEmpty()) return QString();
    const int m = weightedSum(d, {3, 2, 4, 7, 6, 5, 4, 3, 2}) % 11;
    return QString::number(m == 0 ? 0 : m == 1 ? 6 : 11 - m);
}

}  // namespace

const AccountRule& corveltaAccountRule() {
    // The defaults of AccountRule are this rule, so changing a default there changes it here. The
    // static keeps the returned reference valid between calls.
    static const AccountRule rule;
    return rule;
}

QString accountCharacters(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Upper-cased before the test, so a typed "x" is kept and equals "X".
        const QChar u = c.toUpper();
        if (isDigit(u) || (u >= QLatin1Char('A') && u <= QLatin1Char('Z'))) out.append(u);
    }
    return out;
}

// An account of zeros alone has an empty key, the same as no account.
QString accountKey(QStringView text) { return stripZeros(accountCharacters(text)); }

QString agencyKey(QStringView text) { return stripZeros(digitsOf(text)); }

QString formatAgency(QStringView text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty()) return QString();
    const QString key = stripZeros(digits);
    // Zeros are dropped before measuring, so "00012" becomes "0012"; with four or more significant
    // digits the last four stay.
    if (key.size() >= 4) return digits.right(4);
    return QString(4 - key.size(), QLatin1Char('0')) + key;
}

QString formatAccount(const AccountRule& rule, QStringView text) {
    if (rule.form == AccountForm::Dotted) {
        // The import rule: the last eight digits, seven when the first of them is a zero.
        const QString digits = digitsOf(text);
        QString kept = digits.right(8);
        // Only one zero goes: "0001234567" is cut to "01234567", then to "1234567".
        if (kept.startsWith(QLatin1Char('0'))) kept = digits.right(7);
        return Formata_Conta(kept);
    }
    const QString chars = accountCharacters(text).right(rule.maxSignificant);
    if (!rule.hasCheckDigit || chars.size() < 2) return chars;
    return chars.left(chars.size() - 1) + QLatin1Char('-') + chars.right(1);
}

QString checkDigitOf(CheckDigit digit, QStringView agency, QStringView body) {
    for (QChar c : body) {
        if (!isDigit(c)) return QString();
    }
    // Without this an empty body would be padded to zeros and get a digit.
    if (body.isEmpty()) return QString();
    switch (digit) {
    case CheckDigit::BancoDoBrasil: return bancoDoBrasilDigit(body);
    case CheckDigit::Bradesco: return bradescoDigit(body);
    case CheckDigit::Santander: return santanderDigit(agency, body);
    case CheckDigit::Caixa: return caixaDigit(agency, body);
    case CheckDigit::Itau: return itauDigit(agency, body);
    case CheckDigit::Banrisul: return banrisulDigit(body);
    case CheckDigit::Corvelta:
    case CheckDigit::None:
        break;
    }
    return QString();
}

AccountCheck checkAccount(const AccountRule& rule, QStringView agency, QStringView account) {
    // This rule answers first, so neither the agency nor the policy is looked at.
    if (rule.digit == CheckDigit::Corvelta) return Valida_Conta(account.toString()) ? AccountCheck::Valid
                                                                 : AccountCheck::Invalid;
    const QString chars = accountCharacters(account);
    if (chars.isEmpty() || chars.size() > rule.maxSignificant) return AccountCheck::Invalid;
    // An agency of zeros has an empty key but still counts as given.
    if (rule.agencyRequired && agencyKey(agency).isEmpty() && digitsOf(agency).isEmpty())
        return AccountCheck::Invalid;
    // Comes after the length and agency tests, so a bank without a digit rule can still get
    // Invalid.
    if (rule.digit == CheckDigit::None || rule.policy == CheckPolicy::None || chars.size() < 2)
        return AccountCheck::Unchecked;
    const QString expected = checkDigitOf(rule.digit, agency, QStringView(chars).chopped(1));
    // No digit could be made: a letter inside the body, a body too long, or no agency for a rule
    // that weighs it.
    if (expected.isEmpty()) return AccountCheck::Invalid;
    const QString given = chars.right(1);
    if (expected == given) return AccountCheck::Valid;
    // Bradesco's "P" is written as "0" by many of its clients' systems: both are taken.
    if (rule.digit == CheckDigit::Bradesco && expected == QLatin1String("P") &&
        given == QLatin1String("0"))
        return AccountCheck::Valid;
    return AccountCheck::Invalid;
}

}  // namespace zav::store
