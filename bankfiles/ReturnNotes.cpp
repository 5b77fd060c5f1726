/*
 * Turns the records of a return that the run does not apply into Portuguese sentences for the
 * user. add() takes one record at a time and, by its first character, cuts fields from fixed
 * positions and stores a finished sentence in the list of its kind, or just counts it. lines()
 * then joins the lists, so the result is grouped by kind and not in file order.
 */
#include "bankfiles/ReturnNotes.h"

#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/Trailer.h"

namespace zav::bankfiles {

namespace {

// Records that say nothing to the company beyond what the run applies.
bool isApplied(char code) {
    return code == 'A' || code == 'B' || code == 'C' || code == 'F' || code == 'Z';
}

// Kept per kind, so a damaged file of a million H records does not fill the message.
constexpr qsizetype kNamed = 20;

QString number(QByteArrayView digits) { return QString::number(fieldValue(fromWindows1252(digits))); }

QString amount(QByteArrayView digits) { return centavosText(fieldValue(fromWindows1252(digits))); }

// Positions count from 1. A short record gives what it has: of 50 bytes, at(r, 45, 25) returns the
// 6 from 45 to 50. The size test keeps sliced() from being called with a start past the end.
QByteArrayView at(QByteArrayView r, int position, int length) {
    if (r.size() < position - 1) return {};
    return r.sliced(position - 1, std::min<qsizetype>(length, r.size() - (position - 1)));
}

}  // namespace

void ReturnNotes::add(QByteArrayView r) {
    // The empty test comes first because front() needs at least one byte.
    if (r.isEmpty() || isApplied(r.front())) return;
    switch (r.front()) {
    case 'H':
        // Tested before the text is built, so records past the twentieth cost no decoding.
        if (m_refusedChanges.size() < kNamed)
            m_refusedChanges << QStringLiteral("O banco recusou a alteração do cliente ") +
                                    fromWindows1252(at(r, 2, 25)).trimmed() + QStringLiteral(" para ") +
                                    fromWindows1252(at(r, 45, 25)).trimmed() + QStringLiteral(": ") +
                                    fromWindows1252(at(r, 70, 58)).trimmed();
        return;
    case 'J':
        if (m_confirmations.size() < kNamed)
            m_confirmations << QStringLiteral("O banco confirma o processamento do arquivo NSA ") +
                                   number(at(r, 2, 6)) + QStringLiteral(" de ") +
                                   fileDateText(fromWindows1252(at(r, 8, 8))) + QStringLiteral(" (") +
                                   number(at(r, 16, 6)) + QStringLiteral(" registros, valor total ") +
                                   amount(at(r, 22, 17)) + QStringLiteral("), processado em ") +
                                   fileDateText(fromWindows1252(at(r, 39, 8))) + QLatin1Char('.');
        return;
    case 'T':
        if (m_totals.size() < kNamed)
            m_totals << QStringLiteral("Total debitado informado pelo banco: ") + number(at(r, 2, 6)) +
                            QStringLiteral(" débito(s), valor ") + amount(at(r, 8, 17)) + QLatin1Char('.');
        return;
    case 'X':
        // Counted without a limit, since the message gets one line however many there are.
        ++m_agencies;
        return;
    default:
        return;  // E, D and the company's other records echoed back, or damage: nothing to tell
    }
}

QStringList ReturnNotes::lines() const {
    QStringList out = m_refusedChanges + m_confirmations + m_totals;
    if (m_agencies > 0)
        out << QStringLiteral("Lista de agências do banco: %1 agência(s) (registros X).").arg(m_agencies);
    return out;
}

}  // namespace zav::bankfiles
