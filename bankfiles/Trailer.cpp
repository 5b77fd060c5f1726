#include "bankfiles/Trailer.h"

#include <algorithm>

#include "lots/Money.h"

namespace zav::bankfiles {

namespace {

constexpr qint64 kCountModulus = 1000000;             // 6 digits at 2-7
constexpr qint64 kTotalModulus = 100000000000000000;  // 17 digits at 8-24

// The digits at 1-based position, exactly `length` of them; false when the field is shorter or
// holds anything else.
bool digitsAt(QByteArrayView line, int position, int length, qint64* value) {
    if (line.size() < position - 1 + length) return false;
    qint64 v = 0;
    for (int i = position - 1; i < position - 1 + length; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A detail's amount: leading blanks skipped, then the digits up to the first other character (a
// damaged amount counts for what it shows, and the totals then disagree).
qint64 amountAt(QByteArrayView line, int position, int length) {
    qint64 value = 0;
    qsizetype i = position - 1;
    const qsizetype end = std::min<qsizetype>(line.size(), i + length);
    while (i < end && line[i] == ' ') ++i;
    for (; i < end && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
    return value;
}

}  // namespace

QString centavosText(qint64 centavos) { return lots::Money::fromCentavos(centavos).format(); }

void TrailerTotals::add(QByteArrayView record) {
    ++m_records;
    if (!record.isEmpty() && (record.front() == 'E' || record.front() == 'F'))
        m_centavos = (m_centavos + amountAt(record, m_amount.position, m_amount.length)) %
                     kTotalModulus;
}

TrailerTotals::Verdict TrailerTotals::check(QByteArrayView trailer) const {
    Verdict v;
    v.records = m_records;
    v.summedCentavos = m_centavos;
    v.countField = trailer.toByteArray().mid(1, 6);
    v.countReadable = digitsAt(trailer, 2, 6, &v.declaredCount);
    v.amountReadable = digitsAt(trailer, 8, 17, &v.declaredCentavos);
    const QByteArrayView amount = trailer.size() > 7 ? trailer.sliced(7) : QByteArrayView();
    v.amountGiven = !amount.first(std::min<qsizetype>(amount.size(), 17))
                         .toByteArray()
                         .trimmed()
                         .isEmpty();
    return v;
}

bool TrailerTotals::Verdict::countMatches() const {
    return countReadable && declaredCount == records % kCountModulus;
}

bool TrailerTotals::Verdict::amountMatches() const {
    return !amountGiven || (amountReadable && declaredCentavos == summedCentavos);
}

QString TrailerTotals::Verdict::amountText() const {
    const QString declared = amountReadable ? centavosText(declaredCentavos)
                                            : QStringLiteral("ilegível");
    return QStringLiteral("o trailler informa o valor total ") + declared +
           QStringLiteral(" e o arquivo soma ") + centavosText(summedCentavos);
}

}  // namespace zav::bankfiles
