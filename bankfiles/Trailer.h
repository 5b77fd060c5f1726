#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zav::bankfiles {

// Where a detail record carries its amount. In layout 04 both E (remittance) and F (return) hold
// it at 53-67; a bank profile whose details are wider (an account field of 20 positions moves
// the amount) gives its own.
struct DetailAmount {
    int position = 53;
    int length = 15;
};

// The trailer's two control totals against the file's own, the one rule every reader of a
// debit file uses (the return run, the record viewer): Z 2-7 counts every record, the header and
// the trailer included; Z 8-24 is the sum of the amounts of the E records (a remittance) or of
// the F records (a return), "regardless of decimals or currency", as the interbank manuals put
// it. A count of more than six digits, or a sum of more than seventeen, is compared by its last
// digits, as it is written. A trailer that leaves 8-24 blank gives no total to compare (some
// files carry only the count); one that holds anything else there must hold the sum.
//
//   TrailerTotals totals;                      // or TrailerTotals(profile.detailAmount)
//   for (each record of the file, the trailer included) totals.add(record);
//   const TrailerTotals::Verdict v = totals.check(trailerLine);
//   if (!v.amountMatches()) show(v.amountText());
class TrailerTotals {
public:
    explicit TrailerTotals(DetailAmount amount = {}) : m_amount(amount) {}

    // One record of the file, the header and the trailer too.
    void add(QByteArrayView record);

    struct Verdict {
        bool countReadable = false;  // Z 2-7 holds six digits
        QByteArray countField;       // Z 2-7 as written
        qint64 declaredCount = 0;
        qint64 records = 0;          // the records given to add()
        bool amountGiven = false;    // Z 8-24 holds anything but blanks
        bool amountReadable = false; // Z 8-24 holds seventeen digits
        qint64 declaredCentavos = 0;
        qint64 summedCentavos = 0;   // the details' amounts, to seventeen digits

        bool countMatches() const;
        bool amountMatches() const;
        // "o trailler informa o valor total 1.234,56 e o arquivo soma 2.469,12", as the viewer
        // and the closing message of a return run both say it.
        QString amountText() const;
    };
    Verdict check(QByteArrayView trailer) const;

    qint64 records() const { return m_records; }

private:
    DetailAmount m_amount;
    qint64 m_records = 0;
    qint64 m_centavos = 0;
};

// Centavos as shown: "." between thousands, "," and two digits (123456 gives "1.234,56").
QString centavosText(qint64 centavos);

}  // namespace zav::bankfiles
