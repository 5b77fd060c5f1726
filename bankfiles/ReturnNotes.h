#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace zav::bankfiles {

// What a return's other records tell the company, said in the run's closing message. The run
// applies A, B, C and F; the interbank manual's other records of a return are reports, never a
// reason to refuse the file:
//   H  the bank refused a change of a client's id (a D record): each one named (the ids, the
//      bank's occurrence text);
//   J  the bank confirms it processed one of the company's files: its NSA, records and total;
//   T  the bank's total of what it debited: count and amount;
//   X  the bank's list of agencies: how many.
// Any other record of the layout (an E or D echoed back) is passed over as the run always did;
// a record of no type of the layout refuses the file before this (RecordCheck.h).
class ReturnNotes {
public:
    // One record of the file, as read (Windows-1252), without its line end.
    void add(QByteArrayView record);
    // The closing message's lines, in the order above; empty when there is nothing to tell.
    QStringList lines() const;

private:
    QStringList m_refusedChanges;  // H
    QStringList m_confirmations;   // J
    QStringList m_totals;          // T
    qint64 m_agencies = 0;         // X
};

}  // namespace zav::bankfiles
