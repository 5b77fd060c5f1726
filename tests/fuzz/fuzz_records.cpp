// The record layout: every reader takes any line without failing, and every record written is
// 150 bytes that read back to the values written (within each field's width).
#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>

#include "FuzzSupport.h"
#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"

using namespace zav;
using namespace zav::bankfiles;

namespace {

// Compares with the ASCII digits because QChar::isDigit would also accept the digits of other
// scripts.
QString digitsOf(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

// The last `width` digits, zero-padded on the left: what a digit field keeps.
QString lastDigits(const QString& digits, int width) {
    // With width 10, 1234567 becomes 0001234567, and 123456789012 loses its first two digits and
    // becomes 3456789012.
    return digits.right(width).rightJustified(width, QLatin1Char('0'));
}

// The text may be shorter than max, and is empty once the input is used up.
QString randomText(FuzzedDataProvider& in, size_t max) {
    const std::string bytes = in.ConsumeRandomLengthString(max);
    return fuzz::decode1252(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The results are thrown away: the point is that no reader or conversion crashes, whatever the
// line's length or characters, including lines too short to reach the later fields.
void readAll(QStringView line) {
    const HeaderRecord h = readHeader(line);
    (void)h.nsaValue();
    (void)h.agreementPrefix();
    (void)readAuthorisation(line);
    (void)readOccurrence(line);
    (void)readDebit(line);
    const ResultRecord r = readResult(line);
    (void)r.rmId();
    const TrailerRecord z = readTrailer(line);
    (void)fieldValue(z.recordCount);
    (void)amountText(field(line, 8, 15), field(line, 23, 2));
    (void)fileDateText(field(line, 66, 8));
    (void)accountFromRecord(line);
}

// A line end inside a field would split the record in two when the file is read by lines. The
// random texts may contain CR or LF, so the writers have to keep them out. The message shows the
// record in hex, which makes such bytes visible.
void checkRecord(const QByteArray& record) {
    fuzz::check(record.size() == kRecordLength, "record is 150 bytes", QString::number(record.size()));
    fuzz::check(!record.contains('\r') && !record.contains('\n'), "record holds no line end",
                QString::fromLatin1(record.toHex()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any bytes as a line of a file.
    readAll(fromWindows1252(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))));

    // The provider starts again from the first byte, so the line just read also supplies the
    // values below. When the bytes run out it returns the lowest value of each range, so even an
    // empty input builds all three records. Adding or reordering a Consume call changes what saved
    // inputs mean.
    FuzzedDataProvider in(data, size);
    // Stopping at day 28 makes the date valid in every month, and the year always has four digits,
    // as yyyyMMdd needs.
    const QDate date = QDate(in.ConsumeIntegralInRange(1900, 9999), in.ConsumeIntegralInRange(1, 12),
                             in.ConsumeIntegralInRange(1, 28));

    // E record.
    const QString idEmp = randomText(in, 40);
    const QString account = randomText(in, 20);
    const QString cnpj = randomText(in, 20);
    DebitValues debit;
    debit.idEmp = idEmp;
    debit.account = account;
    debit.dueDate = date;
    // The largest value has fifteen digits, the width compared below, so no amount is cut.
    debit.amountCentavos = in.ConsumeIntegralInRange<qint64>(0, 999'999'999'999'999LL);
    debit.rmId = in.ConsumeIntegralInRange<qint64>(0, std::numeric_limits<qint32>::max());
    debit.cnpjCpf = cnpj;
    debit.cnpjCpfNull = in.ConsumeBool();
    debit.movementCode = in.ConsumeIntegralInRange<qint64>(0, 9);
    const QByteArray e = debitRecord(debit);
    checkRecord(e);
    const DebitRecord back = readDebit(fromWindows1252(e));
    fuzz::check(back.code == QLatin1String("E"), "E code");
    // Only the first ten characters are compared, with the account's punctuation dropped:
    // 1.234.567 must read back as 0001234567.
    fuzz::check(back.bankClientId.mid(0, 10) == lastDigits(digitsOf(account), 10), "account digits", back.bankClientId);
    fuzz::check(back.dueDate == date.toString(QStringLiteral("yyyyMMdd")), "due date", back.dueDate);
    fuzz::check(back.amount == QString::number(debit.amountCentavos).rightJustified(15, QLatin1Char('0')), "amount",
                back.amount);
    fuzz::check(back.currency == QLatin1String("03"), "currency");
    // Trimmed, so the check does not depend on which side the field is padded.
    fuzz::check(back.companyUse.trimmed() == QString::number(debit.rmId), "RM_Id", back.companyUse);
    fuzz::check(back.movementCode == QString::number(debit.movementCode), "movement");
    // A CNPJ/CPF text without digits also reads back as fourteen zeros, but only the null case
    // requires type 0 as well.
    if (debit.cnpjCpfNull)
        fuzz::check(back.cnpjCpf == QString(14, QLatin1Char('0')) && back.idType == QLatin1String("0"), "no CNPJ/CPF");
    else
        fuzz::check(back.cnpjCpf == lastDigits(digitsOf(cnpj), 14), "CNPJ/CPF digits", back.cnpjCpf);

    // Header.
    HeaderValues header;
    // These two texts are not compared after reading; they test that the record keeps its length
    // and has no line end whatever they hold.
    header.agreementCode = randomText(in, 30);
    header.companyName = randomText(in, 30);
    header.generationDate = date;
    header.nsa = in.ConsumeIntegralInRange<qint64>(0, std::numeric_limits<qint32>::max());
    const QByteArray a = headerRecord(header);
    checkRecord(a);
    const HeaderRecord h = readHeader(fromWindows1252(a));
    fuzz::check(h.code == QLatin1String("A") && h.fileCode == QLatin1String("1"), "header codes");
    // The number may have up to ten digits: 2147483647 must read back as 483647.
    fuzz::check(h.nsaValue() == header.nsa % 1000000, "NSA keeps its last six digits", h.nsa);
    fuzz::check(h.isDebitService() && h.bankCode == QLatin1String("857"), "fixed header fields");
    fuzz::check(h.generationDate == date.toString(QStringLiteral("yyyyMMdd")), "generation date");

    // Trailer.
    const qint64 count = in.ConsumeIntegralInRange<qint64>(0, 999'999);
    // The count has at most six digits and the total at most seventeen, and both must come back
    // whole, unlike the NSA, which is cut.
    const qint64 total = in.ConsumeIntegralInRange<qint64>(0, 99'999'999'999'999'999LL);
    const QByteArray z = trailerRecord(count, total);
    checkRecord(z);
    const TrailerRecord t = readTrailer(fromWindows1252(z));
    fuzz::check(fieldValue(t.recordCount) == count && fieldValue(t.totalValue) == total, "trailer values");
    return 0;
}
