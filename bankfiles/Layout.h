#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

namespace zav::bankfiles {

// The automatic-debit file layout, version "04": records of 150 characters, each followed by
// CR LF (the last one too). Position 1 holds the record code.
//
// Writing: the builders give exactly kRecordLength Windows-1252 bytes (no line end). Every field
// keeps its width whatever the value: an alphanumeric value longer than its field keeps its first
// characters, a number longer than its field keeps its last digits, so no value ever moves the
// fields after it.
//
// Reading: fields are taken by position from the line as read (decoded text, line end removed);
// a line shorter than a field's end gives a shorter, possibly empty, field; nothing is trimmed.
inline constexpr int kRecordLength = 150;
inline constexpr char kRecordEnd[] = "\r\n";

inline constexpr char kLayoutVersion[] = "04";
inline constexpr char kService[] = "DEBITO AUTOMATICO";
inline constexpr char kBankCode[] = "857";
inline constexpr char kBankName[] = "CORVELTA";
inline constexpr char kCurrencyCode[] = "03";
inline constexpr char kRemittanceCode = '1';
inline constexpr char kReturnCode = '2';

// ---- Reading helpers ------------------------------------------------------------------------

// The field at 1-based `position` of `length` characters; shorter (or empty) on a short line.
QString field(QStringView line, int position, int length);

// An eight-digit yyyymmdd field as dd/mm/yyyy (characters 7-8, "/", 5-6, "/", 1-4).
QString fileDateText(QStringView yyyymmdd);

// Integer value of a numeric field: leading blanks skipped, then the digits up to the first
// other character; 0 when there is none.
qint64 fieldValue(QStringView text);

// Amount shown from its integer part and its centavos: the integer part with "." between
// thousands (at least one digit), "," and the centavos as they are ("0000000001234", "56" gives
// "1.234,56").
QString amountText(QStringView integerPart, QStringView centavos);

// The account number of a B or C record: when position 33 is greater than "0" (character
// order), positions 33-40, else positions 34-40; then formatted by Formata_Conta, giving the
// form stored in CL_Cta_Corrente and RM_Cta_Corrente (0001234567 -> 1.234.567,
// 0012345678 -> 12.345.678).
QString accountFromRecord(QStringView line);

// ---- Records read ---------------------------------------------------------------------------

// A: header (both directions).
struct HeaderRecord {
    QString code;            // 1
    QString fileCode;        // 2: "1" remittance, "2" return
    QString agreement;       // 3-22
    QString companyName;     // 23-42
    QString bankCode;        // 43-45
    QString bankName;        // 46-65
    QString generationDate;  // 66-73, yyyymmdd
    QString nsa;             // 74-79
    QString layoutVersion;   // 80-81
    QString service;         // 82-98
    QString reserved;        // 99-150

    bool isReturn() const { return fileCode == QLatin1Char(kReturnCode); }
    bool isDebitService() const { return service == QLatin1String(kService); }
    // Positions 3-6: what a return's header is checked against (the first four characters of
    // the company's agreement code).
    QString agreementPrefix() const { return agreement.left(4); }
    qint32 nsaValue() const { return qint32(fieldValue(nsa)); }
};
HeaderRecord readHeader(QStringView line);

// The fields a B, C, E or F record opens and closes with.
struct ClientRecordFields {
    QString code;             // 1
    QString companyClientId;  // 2-26
    QString agency;           // 27-30
    QString bankClientId;     // 31-44
    QString movementCode;     // 150
};

// B: debit authorisation (return). Its movement code is the kind of change (1 exclusion,
// 2 inclusion).
struct AuthorisationRecord : ClientRecordFields {
    QString optionDate;       // 45-52, yyyymmdd
    QString reserved;         // 53-149
    QString account;          // from 31-44 by accountFromRecord()
};
AuthorisationRecord readAuthorisation(QStringView line);

// C: account occurrence (return).
struct OccurrenceRecord : ClientRecordFields {
    QString occurrence1;      // 45-84
    QString occurrence2;      // 85-124
    QString reserved;         // 125-149
    QString account;          // from 31-44 by accountFromRecord()
};
OccurrenceRecord readOccurrence(QStringView line);

// The positions E and F share: all but the date at 45-52 and the two characters at 68-69.
struct DebitLineFields : ClientRecordFields {
    QString amount;           // 53-67, centavos
    QString companyUse;       // 70-129: the RM_Id
    QString idType;           // 130
    QString fixed;            // 131
    QString cnpjCpf;          // 132-145
    QString reserved;         // 146-149
};

// E: debit (remittance).
struct DebitRecord : DebitLineFields {
    QString dueDate;          // 45-52, yyyymmdd
    QString currency;         // 68-69
};
DebitRecord readDebit(QStringView line);

// F: debit result (return); same positions as E.
struct ResultRecord : DebitLineFields {
    QString debitDate;        // 45-52, yyyymmdd
    QString returnCode;       // 68-69

    // The RM_Id the result answers: the company's use trimmed of blanks (may be empty or not a
    // number; the caller looks it up as it is).
    QString rmId() const { return companyUse.trimmed(); }
};
ResultRecord readResult(QStringView line);

// Z: trailer (both directions).
struct TrailerRecord {
    QString code;         // 1
    QString recordCount;  // 2-7
    QString totalValue;   // 8-24, centavos
    QString reserved;     // 25-150
};
TrailerRecord readTrailer(QStringView line);

// ---- Records written ------------------------------------------------------------------------

struct HeaderValues {
    QString agreementCode;  // EM_Cod_Convenio as stored: only its digits are written
    QString companyName;    // EM_Nome as stored: accented capitals are replaced (Remove_Acentos)
    QDate generationDate;
    qint64 nsa = 0;         // the lot number
    char fileCode = kRemittanceCode;
    // Caixa's header (BankProfile::commitment): the commitment account (A 99-114, its digits:
    // agency 4, operation 3, account 8, check digit 1) and the company's and the bank's
    // environment (A 115, A 116: 'P' production, 'T' a test file for the bank's homologation).
    QString commitmentAccount{};
    char companyEnvironment = 'P';
    char bankEnvironment = 'P';
};
QByteArray headerRecord(const HeaderValues& values);

// One debit row of ZAV_Remessas.
struct DebitValues {
    QStringView idEmp;      // RM_Id_Emp; null or empty: blanks
    QStringView account;    // RM_Cta_Corrente; its digits are written
    QDate dueDate;          // RM_Dta_Vencimento (must be valid)
    qint64 amountCentavos = 0;  // RM_Vlr_Debito
    qint64 rmId = 0;        // RM_Id, the key echoed back by the F record
    qint64 scheduling = 0;  // Caixa's E 130-135 (lots/LotCreation.h kSchedulingNumberSql)
    QStringView cnpjCpf;    // RM_CNPJ_CPF
    bool cnpjCpfNull = true;
    qint64 movementCode = 0;  // RM_Cod_Movimento
    QStringView agency;     // RM_Agencia: written by the profiles that need it (BankProfile.h)
};
// Writes the 150 bytes of the E record at out.
void writeDebitRecord(char* out, const DebitValues& values);
QByteArray debitRecord(const DebitValues& values);

// recordCount: every record of the file, header and trailer included.
QByteArray trailerRecord(qint64 recordCount, qint64 totalCentavos);

}  // namespace zav::bankfiles
