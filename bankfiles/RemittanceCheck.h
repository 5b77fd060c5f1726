#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Trailer.h"

namespace zav::bankfiles {

// A remittance checked as the bank's validator checks it before accepting a file: every line and
// every field against the folder's bank profile, each fault listed with where it is, not only the
// first one. A company sends the file only once the list is empty; the bank answers a file it
// refuses with the same kind of list.
//
//   RemittanceCheck check(profile);
//   for (each record, its line end removed) check.add(record);
//   check.finish();
//   for (const FieldFault& f : check.faults()) print(f.text());
//   // "Linha 2, colunas 027 a 030, registro E: agência inválida"
//
// What is checked: every record 150 characters; the header (A) first and only first, the trailer
// (Z) last and only last; only the records a company sends (A, C, D, E, I, J, K, L, Z); the
// header's fields (remittance code, agreement as the bank takes it (Caixa's three parts), the
// bank's code, and its name, layout version and service as the bank reads them
// (BankProfile::readsName), the reserved positions as the bank fills them); each debit's
// company id, agency and account as the bank writes them (and the account's check digit where
// the bank's rule refuses; Corvelta (857) takes a blank company id and checks no digit), due date, amount, currency, the payer's CPF/CNPJ as the bank's
// version places it, the record number for a bank that numbers records, the movement code; the
// trailer's count and total against the file's own (the one rule of Trailer.h).
//
// Each fault is an error (the bank refuses the file: its manual, or every real file we hold, says
// so) or a warning ("aviso": what only some sources say, a check digit the bank's rule only warns
// about, a debit sent twice in the file, a header agreement that is not the company's). A file
// with warnings only is sent; the remittance run refuses on errors alone.
enum class Severity { Error, Warning };

struct FieldFault {
    qint64 line = 0;  // from 1
    int first = 1;    // first and last column of the field, the whole field
    int last = 1;
    char record = ' ';
    QString problem;
    Severity severity = Severity::Error;

    // "Linha 2, colunas 027 a 030, registro E: agência inválida"; a warning's problem after
    // "aviso: ".
    QString text() const;
};

class RemittanceCheck {
public:
    // Faults kept in faults(); every fault is counted and given to the sink whatever the limit.
    static constexpr int kKept = 1000;

    // Errors: only what refuses the file (the remittance run); All: the warnings too.
    enum class Scope { Errors, All };

    explicit RemittanceCheck(const BankProfile& profile, Scope scope = Scope::All);

    // The agreements a header may carry (A 3-22, compared as the bank's profile compares a
    // return's): the company's own, or every registered company's. Another one is a warning;
    // without a call the agreement is not compared.
    void setAgreements(const QStringList& agreements);

    // Called with every fault as it is found (e.g. to print a long list as it goes).
    void setSink(std::function<void(const FieldFault&)> sink) { m_sink = std::move(sink); }

    // One record as written (Windows-1252), without its line end.
    void add(QByteArrayView record);
    // After the last record.
    void finish();

    // No error (there may be warnings).
    bool clean() const { return m_errors == 0; }
    qint64 faultCount() const { return m_count; }
    qint64 errorCount() const { return m_errors; }
    qint64 warningCount() const { return m_count - m_errors; }
    // "nenhum erro", "2 erro(s)", "nenhum erro, 1 aviso(s)", "2 erro(s), 1 aviso(s)".
    QString countText() const;
    qint64 records() const { return m_records; }
    // The first kKept faults, in file order.
    const QList<FieldFault>& faults() const { return m_faults; }
    // Their texts, and a closing line for those left out.
    QStringList texts() const;

private:
    void fault(int first, int last, const QString& problem, Severity severity = Severity::Error);
    void warning(int first, int last, const QString& problem) { fault(first, last, problem, Severity::Warning); }
    void checkHeader(QByteArrayView r);
    void checkHeaderBank(QByteArrayView r);
    void checkAgreement(QByteArrayView r);
    void checkCommitment(QByteArrayView r);
    void checkHeaderReserved(QByteArrayView r);
    void checkDebit(QByteArrayView r);
    void checkAccount(QByteArrayView r);
    void checkHolder(QByteArrayView r);
    void checkScheduling(QByteArrayView r);
    void checkSchedulingRepeated(QByteArrayView r);
    void checkRepeated(QByteArrayView r);
    void checkOther(QByteArrayView r);
    void checkTrailer(QByteArrayView r);
    // Positions first..last (1-based) against the same positions of a record the bank's own
    // writer gives: a fault over the whole field when any of them differs.
    void compareFill(QByteArrayView r, const QByteArray& reference, int first, int last,
                     const QString& problem);

    const BankProfile& m_profile;
    const bool m_clientFields;  // BankProfile::checksClientFields
    const bool m_warnings;      // Scope::All
    bool m_checkAgreement = false;
    QStringList m_agreements;
    // The debits seen, by a hash of E 27-67 and 150 (agency, account, due date, amount,
    // movement), with the line of the first one.
    QHash<quint64, qint64> m_debits;
    // Caixa's scheduling numbers seen (E 130-135, times ten plus the movement digit), with the
    // line of the first one.
    QHash<quint32, qint64> m_schedules;
    std::function<void(const FieldFault&)> m_sink;
    TrailerTotals m_totals;
    QByteArray m_headerReference;
    QByteArray m_last;     // the last record seen, kept to be judged as the trailer
    qint64 m_records = 0;  // records given to add()
    qint64 m_line = 0;     // the line being checked
    char m_code = ' ';
    bool m_trailerSeen = false;
    qint64 m_trailerLine = 0;
    qint64 m_count = 0;
    qint64 m_errors = 0;
    QList<FieldFault> m_faults;
    QString m_agency, m_account;  // E 27-30 and 31-44, decoded into the same room each record
};

// Reads a file (records ended by CR LF, LF or CR) and checks it. False, with *error, when it
// cannot be read.
bool checkRemittanceFile(const QString& path, RemittanceCheck& check, QString* error);

}  // namespace zav::bankfiles
