/*
 * Converts between the lines of the debit file and typed values. Reading cuts each member out with
 * field(), by 1-based position, and shared helpers fill what several record kinds have in common
 * before each reader adds its own positions. Writing fills fixed-width buffers by 0-based offset,
 * so position 53 of the layout is p + 52. The number, digit and date writers fill their whole
 * width, which keeps the following fields in place.
 */
#include "bankfiles/Layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "bankfiles/TextFile.h"
#include "lots/Money.h"
#include "store/Suporte.h"

namespace zav::bankfiles {

namespace {

// Right-aligned, zero-padded; a number longer than the field keeps its last digits. A negative
// number (never allowed by the editors) carries its sign in the first position.
void writeNumber(char* out, int width, qint64 value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive
    // counterpart does not exist. In width 6, 1234 becomes 001234 and 1234567 keeps 234567; in
    // width 4, -5 becomes -005.
    quint64 v = negative ? quint64(0) - quint64(value) : quint64(value);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
    if (negative && width > 0) out[0] = '-';
}

// The digits of text, right-aligned in width with leading zeros (the last digits when there are
// more).
void writeDigits(char* out, int width, QStringView text) {
    // Walks from the right and skips anything that is not a digit, so "1.234.567" in width 10
    // gives 0001234567.
    int pos = width;
    for (qsizetype i = text.size() - 1; i >= 0 && pos > 0; --i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') out[--pos] = char(c);
    }
    if (pos > 0) std::memset(out, '0', size_t(pos));
}

// Cuts at width or pads with blanks, and adds no terminating zero, since the next field may follow
// directly.
void writeLatin(char* out, int width, const char* text) {
    const size_t n = std::min(std::strlen(text), size_t(width));
    std::memcpy(out, text, n);
    std::memset(out + n, ' ', size_t(width) - n);
}

void writeDate(char* out, const QDate& date) {
    // The debits of a lot share a few due dates: the last date's digits are kept.
    thread_local bool known = false;
    // Each thread keeps its own copy, so no lock is needed. The known flag is required because a
    // null date equals the initial last, and digits would be copied before being written.
    thread_local QDate last;
    thread_local char digits[8];
    if (!known || date != last) {
        // An invalid date leaves all three at zero and is written as 00000000.
        int y = 0, m = 0, d = 0;
        if (date.isValid()) date.getDate(&y, &m, &d);
        writeNumber(digits, 4, y);
        writeNumber(digits + 4, 2, m);
        writeNumber(digits + 6, 2, d);
        last = date;
        known = true;
    }
    std::memcpy(out, digits, sizeof digits);
}

QString digitsOf(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    }
    return out;
}

}  // namespace

QString field(QStringView line, int position, int length) {
    const qsizetype start = position - 1;
    // Leaving here when the line ends before the field keeps the length below positive. On a line
    // of 76 characters, position 74 with length 6 gives the 3 that exist.
    if (start >= line.size() || length <= 0) return QString();
    return line.mid(start, std::min<qsizetype>(length, line.size() - start)).toString();
}

QString fileDateText(QStringView d) {
    QString out;
    out.reserve(10);
    out.append(d.mid(6, 2)).append(QLatin1Char('/')).append(d.mid(4, 2)).append(QLatin1Char('/'));
    return out.append(d.mid(0, 4));
}

qint64 fieldValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        // Stops while another digit is still sure to fit, so an overlong field gives the value of
        // its leading digits instead of overflowing.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10) break;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

QString amountText(QStringView integerPart, QStringView centavos) {
    return lots::groupThousands(fieldValue(integerPart)).append(QLatin1Char(',')).append(centavos);
}

QString accountFromRecord(QStringView line) {
    // With 0012345678 from position 31, position 33 is "1" and eight digits are taken; with
    // 0001234567 it is "0" and the seven from 34 are. An empty result on a short line compares as
    // not greater and takes the second branch.
    const QString at33 = field(line, 33, 1);
    const QString raw = at33 > QLatin1String("0") ? field(line, 33, 8) : field(line, 34, 7);
    return Formata_Conta(raw);
}

HeaderRecord readHeader(QStringView line) {
    HeaderRecord r;
    r.code = field(line, 1, 1);
    r.fileCode = field(line, 2, 1);
    r.agreement = field(line, 3, 20);
    r.companyName = field(line, 23, 20);
    r.bankCode = field(line, 43, 3);
    r.bankName = field(line, 46, 20);
    r.generationDate = field(line, 66, 8);
    r.nsa = field(line, 74, 6);
    r.layoutVersion = field(line, 80, 2);
    r.service = field(line, 82, 17);
    r.reserved = field(line, 99, 52);
    return r;
}

namespace {

void readClientFields(QStringView line, ClientRecordFields& r) {
    r.code = field(line, 1, 1);
    r.companyClientId = field(line, 2, 25);
    r.agency = field(line, 27, 4);
    r.bankClientId = field(line, 31, 14);
    r.movementCode = field(line, 150, 1);
}

void readDebitLineFields(QStringView line, DebitLineFields& r) {
    readClientFields(line, r);
    r.amount = field(line, 53, 15);
    r.companyUse = field(line, 70, 60);
    r.idType = field(line, 130, 1);
    r.fixed = field(line, 131, 1);
    r.cnpjCpf = field(line, 132, 14);
    r.reserved = field(line, 146, 4);
}

}  // namespace

AuthorisationRecord readAuthorisation(QStringView line) {
    AuthorisationRecord r;
    readClientFields(line, r);
    r.optionDate = field(line, 45, 8);
    r.reserved = field(line, 53, 97);
    r.account = accountFromRecord(line);
    return r;
}

OccurrenceRecord readOccurrence(QStringView line) {
    OccurrenceRecord r;
    readClientFields(line, r);
    r.occurrence1 = field(line, 45, 40);
    r.occurrence2 = field(line, 85, 40);
    r.reserved = field(line, 125, 25);
    r.account = accountFromRecord(line);
    return r;
}

DebitRecord readDebit(QStringView line) {
    DebitRecord r;
    readDebitLineFields(line, r);
    r.dueDate = field(line, 45, 8);
    r.currency = field(line, 68, 2);
    return r;
}

ResultRecord readResult(QStringView line) {
    ResultRecord r;
    readDebitLineFields(line, r);
    r.debitDate = field(line, 45, 8);
    r.returnCode = field(line, 68, 2);
    return r;
}

TrailerRecord readTrailer(QStringView line) {
    TrailerRecord r;
    r.code = field(line, 1, 1);
    r.recordCount = field(line, 2, 6);
    r.totalValue = field(line, 8, 17);
    r.reserved = field(line, 25, 126);
    return r;
}

QByteArray headerRecord(const HeaderValues& v) {
    // Starting from blanks means that positions no writer below touches, the reserved ones, are
    // already right.
    QByteArray out(kRecordLength, ' ');
    char* p = out.data();
    p[0] = 'A';
    p[1] = v.fileCode;
    writeWindows1252(p + 2, 20, digitsOf(v.agreementCode));
    writeWindows1252(p + 22, 20, Remove_Acentos(v.companyName));
    writeLatin(p + 42, 3, kBankCode);
    writeLatin(p + 45, 20, kBankName);
    writeDate(p + 65, v.generationDate);
    writeNumber(p + 73, 6, v.nsa);
    writeLatin(p + 79, 2, kLayoutVersion);
    writeLatin(p + 81, 17, kService);
    // 99-150 reserved: blanks
    return out;
}

// Sets all 150 positions itself, blanks included, and the caller must provide that much room.
void writeDebitRecord(char* p, const DebitValues& v) {
    p[0] = 'E';
    writeWindows1252(p + 1, 25, v.idEmp);
    std::memset(p + 26, ' ', 4);
    writeDigits(p + 30, 10, v.account);
    std::memset(p + 40, ' ', 4);
    writeDate(p + 44, v.dueDate);
    writeNumber(p + 52, 15, v.amountCentavos);
    p[67] = kCurrencyCode[0];
    p[68] = kCurrencyCode[1];
    // 70-129: RM_Id, left-aligned
    char digits[24];
    // A qint64 takes at most 19 digits and a sign, so the buffers suffice and the blank padding up
    // to 60 is never negative.
    int n = 0;
    {
        qint64 id = v.rmId;
        char rev[24];
        int k = 0;
        const bool negative = id < 0;
        quint64 u = negative ? quint64(0) - quint64(id) : quint64(id);
        // Digits come out last first and are reversed below; testing at the end gives an id of 0
        // its single "0".
        do {
            rev[k++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative) digits[n++] = '-';
        while (k) digits[n++] = rev[--k];
    }
    std::memcpy(p + 69, digits, size_t(n));
    std::memset(p + 69 + n, ' ', size_t(60 - n));
    // A null number gives type 0 with fourteen zeros; otherwise 11 characters give 2 and any other
    // length gives 1.
    p[129] = v.cnpjCpfNull ? '0' : v.cnpjCpf.size() == 11 ? '2' : '1';
    p[130] = '0';
    if (v.cnpjCpfNull)
        std::memset(p + 131, '0', 14);
    else
        writeDigits(p + 131, 14, v.cnpjCpf);
    std::memset(p + 145, ' ', 4);
    writeNumber(p + 149, 1, v.movementCode);
}

QByteArray debitRecord(const DebitValues& values) {
    // The buffer can stay uninitialised only because writeDebitRecord leaves no byte unset.
    QByteArray out(kRecordLength, Qt::Uninitialized);
    writeDebitRecord(out.data(), values);
    return out;
}

QByteArray trailerRecord(qint64 recordCount, qint64 totalCentavos) {
    QByteArray out(kRecordLength, ' ');
    char* p = out.data();
    p[0] = 'Z';
    writeNumber(p + 1, 6, recordCount);
    // The total goes out in centavos without a separator: 123456, which is 1.234,56, becomes
    // 00000000000123456.
    writeNumber(p + 7, 17, totalCentavos);
    return out;
}

}  // namespace zav::bankfiles
