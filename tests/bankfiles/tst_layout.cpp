/*
 * Pins down the bank file format byte by byte: how records are written, how they are read back,
 * how a file is cut into lines, and how its kind follows from its name. Expected records are
 * spelled out field by field with sp for the blanks, so a field that shifts or changes width shows
 * at once. Written records are Windows-1252 bytes, and the read functions take decoded text, so
 * data passes through toWindows1252 or fromWindows1252 between the two. Line reading and counting
 * run on buffers in memory and have to agree with each other.
 */
#include <QBuffer>
#include <QtTest>

#include "bankfiles/FileKind.h"
#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/Trailer.h"

using namespace zav::bankfiles;

namespace {

QByteArray sp(int n) { return QByteArray(n, ' '); }

// Reads every line of bytes through the line reader.
QStringList readAll(const QByteArray& bytes) {
    QBuffer buffer;
    // The data has to be set before the buffer is opened, since QBuffer does not accept new data
    // while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer);
    QStringList lines;
    QString line;
    while (reader.readLine(line)) lines << line;
    return lines;
}

// Uses a buffer of its own, so the count starts at the first byte and does not depend on what a
// reader has already consumed.
qint64 countOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return countLines(buffer);
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void headerRecord_data();
    void headerRecord();
    void debitRecord_data();
    void debitRecord();
    void trailerOfTheTwelveThirtyFourLot();
    void trailerTotals_data();
    void trailerTotals();
    void encodingKeepsOneBytePerCharacter();

    void readsAccountOfAuthorisationAndOccurrence_data();
    void readsAccountOfAuthorisationAndOccurrence();
    void readsHeaderAndResult();
    void shortAndLongLines();
    void readsWhatWasWritten();
    void lineEndsAndCodePages_data();
    void lineEndsAndCodePages();
    void streamsAcrossBuffers();
    void displayHelpers();
    void kindOfAFileByItsName_data();
    void kindOfAFileByItsName();
};

// The fields are 1 and 1 for the record and file codes, 20 for the agreement, 20 for the name, 3
// and 20 for the bank, 8 for the date, 6 for the number, 2 for the version, 17 for the service and
// 52 blanks: 150 in all.
void TestLayout::headerRecord_data() {
    QTest::addColumn<QString>("agreement");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("nsa");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "4321" << "ACME LTDA" << qint64(37)
                           << "A1" + QByteArray("4321") + sp(16) + "ACME LTDA" + sp(11) + "857" +
                                  "CORVELTA" + sp(12) + "20240305" + "000037" + "04" +
                                  "DEBITO AUTOMATICO" + sp(52);
    // The agreement keeps its digits only, so 12.345 becomes 12345. Accented capitals lose their
    // accents, and the 13 characters of the name are filled up with 7 blanks.
    QTest::newRow("agreement with separators, accented name")
        << "12.345" << QStringLiteral("JOÃO E CIA ÇÉ") << qint64(12345)
        << "A1" + QByteArray("12345") + sp(15) + "JOAO E CIA CE" + sp(7) + "857" + "CORVELTA" +
               sp(12) + "20240305" + "012345" + "04" + "DEBITO AUTOMATICO" + sp(52);
    // Small accented letters are left to Windows-1252: "ã" is the byte 0xE3.
    QTest::newRow("small accented letters kept")
        << "1" << QStringLiteral("São") << qint64(1)
        << "A1" + QByteArray("1") + sp(19) + "S\xE3o" + sp(17) + "857" + "CORVELTA" + sp(12) +
               "20240305" + "000001" + "04" + "DEBITO AUTOMATICO" + sp(52);
    // Longer than the field: the name keeps its first 20 characters and the NSA its last six
    // digits, so the fields after them stay in place.
    QTest::newRow("overlong values keep the width")
        << "4321" << "EMPRESA DE NOME MUITO LONGO" << qint64(1234567)
        << "A1" + QByteArray("4321") + sp(16) + "EMPRESA DE NOME MUIT" + "857" + "CORVELTA" +
               sp(12) + "20240305" + "234567" + "04" + "DEBITO AUTOMATICO" + sp(52);
    // A line end or a tab stored in the name would split or shift the record: blanks instead.
    QTest::newRow("line end and tab in the name")
        << "4321" << QStringLiteral("ACME\r\nLTDA\tSA") << qint64(37)
        << "A1" + QByteArray("4321") + sp(16) + "ACME  LTDA SA" + sp(7) + "857" + "CORVELTA" +
               sp(12) + "20240305" + "000037" + "04" + "DEBITO AUTOMATICO" + sp(52);
}

void TestLayout::headerRecord() {
    QFETCH(QString, agreement);
    QFETCH(QString, name);
    QFETCH(qint64, nsa);
    QFETCH(QByteArray, expected);
    // Checks the expected text itself first, so that a miscounted blank in a row is not taken for
    // an error in the record.
    QCOMPARE(expected.size(), kRecordLength);
    // The qualified name is needed because inside the class headerRecord means the test method.
    const QByteArray record =
        zav::bankfiles::headerRecord({agreement, name, QDate(2024, 3, 5), nsa});
    QCOMPARE(record, expected);
}

// The digit after the 60 characters of company use depends on the CNPJ or CPF: 0 for null, 2 for a
// text of 11 characters, and 1 for any other length, the empty text included. The number itself is
// written as 14 digits with zeros in front.
void TestLayout::debitRecord_data() {
    QTest::addColumn<QString>("idEmp");
    QTest::addColumn<QString>("account");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("rmId");
    QTest::addColumn<QString>("cnpj");  // "NULL": null in the row
    QTest::addColumn<qint64>("movement");
    QTest::addColumn<QByteArray>("expected");

    // The account loses its dots and is filled to ten digits, 0001234566. The amount is given in
    // centavos, so 1234 stands for 12,34 and is written without a separator.
    QTest::newRow("7-digit account, null CPF, 12,34")
        << "CLIENTE 1" << "1.234.566" << qint64(1234) << qint64(42) << "NULL" << qint64(0)
        << "E" + QByteArray("CLIENTE 1") + sp(16) + sp(4) + "0001234566" + sp(4) + "20240310" +
               "000000000001234" + "03" + "42" + sp(58) + "0" + "0" + "00000000000000" + sp(4) +
               "0";
    // Eleven characters give the digit 2 and three zeros before the number. The movement code 1
    // ends up in position 150, the last of the record.
    QTest::newRow("8-digit account, 11-character CPF, cancellation")
        << "ID-77" << "12.345.674" << qint64(100) << qint64(1000000) << "12345678901"
        << qint64(1)
        << "E" + QByteArray("ID-77") + sp(20) + sp(4) + "0012345674" + sp(4) + "20240310" +
               "000000000000100" + "03" + "1000000" + sp(53) + "2" + "0" + "00012345678901" +
               sp(4) + "1";
    QTest::newRow("CNPJ, empty identification")
        << "" << "1.234.566" << qint64(987654321012) << qint64(7) << "12345678000190"
        << qint64(0)
        << "E" + sp(25) + sp(4) + "0001234566" + sp(4) + "20240310" + "000987654321012" + "03" +
               "7" + sp(59) + "1" + "0" + "12345678000190" + sp(4) + "0";
    // Null and empty differ only in the type digit, 0 against 1; the number is fourteen zeros in
    // both cases.
    QTest::newRow("empty CPF is not null")
        << "X" << "1.234.566" << qint64(1) << qint64(1) << "" << qint64(0)
        << "E" + QByteArray("X") + sp(24) + sp(4) + "0001234566" + sp(4) + "20240310" +
               "000000000000001" + "03" + "1" + sp(59) + "1" + "0" + "00000000000000" + sp(4) +
               "0";
    // A formatted CPF keeps its length rule (14 characters: "1") and writes its digits only.
    QTest::newRow("formatted CPF")
        << "X" << "1.234.566" << qint64(1) << qint64(1) << "123.456.789-01" << qint64(0)
        << "E" + QByteArray("X") + sp(24) + sp(4) + "0001234566" + sp(4) + "20240310" +
               "000000000000001" + "03" + "1" + sp(59) + "1" + "0" + "00012345678901" + sp(4) +
               "0";
    // An account without digits still fills its ten places with zeros, so the fields behind it do
    // not move.
    QTest::newRow("account without digits")
        << "X" << "" << qint64(1) << qint64(1) << "NULL" << qint64(0)
        << "E" + QByteArray("X") + sp(24) + sp(4) + "0000000000" + sp(4) + "20240310" +
               "000000000000001" + "03" + "1" + sp(59) + "0" + "0" + "00000000000000" + sp(4) +
               "0";
    // Characters outside Windows-1252 (a snowman, a character beyond 16 bits) become one "?"
    // each; "É" and "€" have their Windows-1252 bytes.
    QTest::newRow("characters outside Windows-1252")
        << QStringLiteral("JOSÉ \u2603 \U0001D11E \u20AC") << "1.234.566" << qint64(1)
        << qint64(1) << "NULL" << qint64(0)
        << "E" + QByteArray("JOS\xC9 ? ? \x80") + sp(15) + sp(4) + "0001234566" + sp(4) +
               "20240310" + "000000000000001" + "03" + "1" + sp(59) + "0" + "0" +
               "00000000000000" + sp(4) + "0";
    // Each line end becomes one blank, so the text keeps its 5 characters and takes 20 more to
    // fill the field of 25. Left as it is, it would split the record in two.
    QTest::newRow("line end in the identification")
        << QStringLiteral("AB\rC\n") << "1.234.566" << qint64(1) << qint64(1) << "NULL" << qint64(0)
        << "E" + QByteArray("AB C ") + sp(20) + sp(4) + "0001234566" + sp(4) + "20240310" +
               "000000000000001" + "03" + "1" + sp(59) + "0" + "0" + "00000000000000" + sp(4) + "0";
}

void TestLayout::debitRecord() {
    QFETCH(QString, idEmp);
    QFETCH(QString, account);
    QFETCH(qint64, amount);
    QFETCH(qint64, rmId);
    QFETCH(QString, cnpj);
    QFETCH(qint64, movement);
    QFETCH(QByteArray, expected);
    QCOMPARE(expected.size(), kRecordLength);

    DebitValues v;
    v.idEmp = idEmp;
    v.account = account;
    v.dueDate = QDate(2024, 3, 10);
    v.amountCentavos = amount;
    v.rmId = rmId;
    // The text NULL in the row stands for a database null. The number is then left unset and the
    // flag alone tells the two cases apart.
    v.cnpjCpfNull = cnpj == QLatin1String("NULL");
    if (!v.cnpjCpfNull) v.cnpjCpf = cnpj;
    v.movementCode = movement;
    QCOMPARE(zav::bankfiles::debitRecord(v), expected);
}

// A lot with a single debit of 12,34 has three records, because the header and the trailer count
// too. The lengths 1, 6, 17 and 126 make 150.
void TestLayout::trailerOfTheTwelveThirtyFourLot() {
    const QByteArray expected = "Z000003" + QByteArray("00000000000001234") + sp(126);
    QCOMPARE(expected.size(), kRecordLength);
    QCOMPARE(trailerRecord(3, 1234), expected);
}

// The count and the amount are judged separately, so a row can fail one and pass the other. The
// message text is expected in every row, even where both agree.
void TestLayout::trailerTotals_data() {
    QTest::addColumn<QList<QByteArray>>("details");  // the records between header and trailer
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<int>("amountAt");  // where the profile's details carry their amount
    QTest::addColumn<bool>("countMatches");
    QTest::addColumn<bool>("amountMatches");
    QTest::addColumn<QString>("amountText");
    // The F and 51 other characters come first, so the 15 digits start at position 53, the
    // amountAt of these rows.
    const QByteArray f1 = "F" + sp(51) + "000000000001234" + sp(83);
    const QByteArray f2 = "F" + sp(51) + "000000000100000" + sp(83);
    // A record of another type counts as a record but adds nothing to the sum.
    const QByteArray b = "B" + sp(149);
    const QString agreeing = QStringLiteral(
        "o trailler informa o valor total 1.012,34 e o arquivo soma 1.012,34");
    // Three details, the header and the trailer make 5 records. The amounts 1234 and 100000 add up
    // to 101234, shown as 1.012,34.
    QTest::newRow("both agree") << QList<QByteArray>{f1, b, f2}
                                << "Z000005" + QByteArray("00000000000101234") + sp(126) << 53
                                << true << true << agreeing;
    QTest::newRow("the total differs")
        << QList<QByteArray>{f1, f2} << "Z000004" + QByteArray("00000000000101235") + sp(126)
        << 53 << true << false
        << QStringLiteral("o trailler informa o valor total 1.012,35 e o arquivo soma 1.012,34");
    // Zeros are a total that was given, so they must match the sum; 0,00 against 12,34 does not.
    QTest::newRow("a total of zeros for debits") << QList<QByteArray>{f1}
                                                 << "Z000003" + QByteArray(17, '0') + sp(126)
                                                 << 53 << true << false
                                                 << QStringLiteral(
                                                        "o trailler informa o valor total 0,00 "
                                                        "e o arquivo soma 12,34");
    // Blanks mean that no total was given, so there is nothing to contradict and the amount
    // passes, although the text calls it unreadable.
    QTest::newRow("no total given (blanks)") << QList<QByteArray>{f1} << "Z000003" + sp(143)
                                             << 53 << true << true
                                             << QStringLiteral("o trailler informa o valor total "
                                                               "ilegível e o arquivo soma 12,34");
    // One blank among the digits makes the total unreadable. Unlike a field that is blank
    // throughout, this counts as a mismatch.
    QTest::newRow("a total that is not a number")
        << QList<QByteArray>{f1} << "Z000003" + QByteArray("0000000000000 234") + sp(126) << 53
        << true << false
        << QStringLiteral("o trailler informa o valor total ilegível e o arquivo soma 12,34");
    QTest::newRow("the count differs")
        << QList<QByteArray>{f1} << "Z000004" + QByteArray("00000000000001234") + sp(126) << 53
        << false << true << QStringLiteral("o trailler informa o valor total 12,34 e o arquivo soma 12,34");
    // Here 58 characters come before the amount, so it starts at position 59. Read at 53, the sum
    // would be wrong.
    QTest::newRow("a profile's amount elsewhere")
        << QList<QByteArray>{"F" + sp(57) + "000000000001234" + sp(77)}
        << "Z000003" + QByteArray("00000000000001234") + sp(126) << 59 << true << true
        << QStringLiteral("o trailler informa o valor total 12,34 e o arquivo soma 12,34");
}

void TestLayout::trailerTotals() {
    QFETCH(QList<QByteArray>, details);
    QFETCH(QByteArray, trailer);
    QFETCH(int, amountAt);
    QFETCH(bool, countMatches);
    QFETCH(bool, amountMatches);
    QFETCH(QString, amountText);
    TrailerTotals totals(DetailAmount{amountAt, 15});
    totals.add("A2" + sp(148));
    for (const QByteArray& d : details) totals.add(d);
    // The trailer is added like any other record because its own count includes it; left out, the
    // count would be one short in every row.
    totals.add(trailer);
    const TrailerTotals::Verdict v = totals.check(trailer);
    QCOMPARE(v.countMatches(), countMatches);
    QCOMPARE(v.amountMatches(), amountMatches);
    QCOMPARE(v.amountText(), amountText);
}

// Covers both directions: text to bytes with characters that have no place in the code page, then
// all 256 bytes to text and back.
void TestLayout::encodingKeepsOneBytePerCharacter() {
    // The last but one character takes two UTF-16 units but must give a single question mark, so
    // eight units become seven bytes. U+0081 has no Windows-1252 meaning and passes through as the
    // byte 81.
    const QString text = QStringLiteral("AÇ€\u0081\u2603\U0001D11Eé");
    const QByteArray bytes = toWindows1252(text);
    QCOMPARE(bytes, QByteArray("A\xC7\x80\x81??\xE9"));
    // Every byte decodes to one character and back to the same byte.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    const QString decoded = fromWindows1252(all);
    QCOMPARE(decoded.size(), 256);
    // The byte 80 is one of those where Windows-1252 departs from Latin-1 and gives the euro sign;
    // C7 is the same in both.
    QCOMPARE(decoded.at(0x80), QChar(0x20AC));
    QCOMPARE(decoded.at(0xC7), QChar(0xC7));
    QCOMPARE(toWindows1252(decoded), all);
    // The platform's own codec agrees on the defined bytes.
    QStringDecoder system("windows-1252");
    QVERIFY(system.isValid());
    for (int i = 0; i < 256; ++i) {
        // Windows-1252 leaves these five bytes undefined and codecs treat them differently, so the
        // comparison skips them. The round trip above covers them.
        if (i == 0x81 || i == 0x8D || i == 0x8F || i == 0x90 || i == 0x9D) continue;
        QCOMPARE(QString(system(all.mid(i, 1))), decoded.mid(i, 1));
    }
}

void TestLayout::readsAccountOfAuthorisationAndOccurrence_data() {
    QTest::addColumn<QByteArray>("bankId");  // positions 31-44
    QTest::addColumn<QString>("account");
    // The ten digits stand at positions 31 to 40. Position 33 holds the eighth digit of an account
    // from the right: a 0 there leaves seven digits, and a 1 as in the next row gives eight.
    QTest::newRow("seven digits") << QByteArray("0001234567    ") << "1.234.567";
    QTest::newRow("eight digits") << QByteArray("0012345678    ") << "12.345.678";
    // A blank in position 33 counts like the zero, so the account has seven digits and no blank or
    // dot in front.
    QTest::newRow("position 33 blank") << QByteArray("  " " 1234567    ") << "1.234.567";
}

// The same 14 characters are put into a B and a C record, since the account stands at the same
// place in both and must be read alike.
void TestLayout::readsAccountOfAuthorisationAndOccurrence() {
    QFETCH(QByteArray, bankId);
    QFETCH(QString, account);
    const QByteArray b = "B" + QByteArray("ID") + sp(23) + "0001" + bankId + "20240301" + sp(97) +
                         "2";
    QCOMPARE(b.size(), kRecordLength);
    const AuthorisationRecord auth = readAuthorisation(QString::fromLatin1(b));
    QCOMPARE(auth.account, account);
    QCOMPARE(auth.optionDate, QStringLiteral("20240301"));
    QCOMPARE(fileDateText(auth.optionDate), QStringLiteral("01/03/2024"));
    QCOMPARE(auth.movementCode, QStringLiteral("2"));
    QCOMPARE(auth.agency, QStringLiteral("0001"));

    // The occurrences are two neighbouring fields of 40 characters. Filling them with different
    // letters shows a border that is off by even one place.
    const QByteArray c = "C" + sp(25) + sp(4) + bankId + QByteArray(40, 'X') + QByteArray(40, 'Y') +
                         sp(25) + "1";
    QCOMPARE(c.size(), kRecordLength);
    const OccurrenceRecord occ = readOccurrence(QString::fromLatin1(c));
    QCOMPARE(occ.account, account);
    QCOMPARE(occ.occurrence1, QString(40, QLatin1Char('X')));
    QCOMPARE(occ.occurrence2, QString(40, QLatin1Char('Y')));
    QCOMPARE(occ.movementCode, QStringLiteral("1"));
}

void TestLayout::readsHeaderAndResult() {
    const QByteArray a = "A2" + QByteArray("4321") + sp(16) + "BANCO" + sp(15) + "857" +
                         "CORVELTA" + sp(12) + "20240315" + "000123" + "04" +
                         "DEBITO AUTOMATICO" + sp(52);
    const HeaderRecord h = readHeader(QString::fromLatin1(a));
    QVERIFY(h.isReturn());
    QVERIFY(h.isDebitService());
    // The agreement comes without the blanks that fill its field, while the company name further
    // down keeps its own.
    QCOMPARE(h.agreementPrefix(), QStringLiteral("4321"));
    QCOMPARE(h.nsaValue(), 123);
    QCOMPARE(h.companyName, QStringLiteral("BANCO") + QString(15, QLatin1Char(' ')));
    QCOMPARE(h.generationDate, QStringLiteral("20240315"));

    QByteArray remittance = a;
    // Index 1 is position 2, the file code: 2 marks a return and 1 a remittance.
    remittance[1] = '1';
    QVERIFY(!readHeader(QString::fromLatin1(remittance)).isReturn());
    QByteArray other = a;
    // Index 81 is position 82, where the service name starts. Only its last letter differs, so the
    // whole name has to be compared.
    other.replace(81, 17, "DEBITO AUTOMATICx");
    QVERIFY(!readHeader(QString::fromLatin1(other)).isDebitService());

    const QByteArray f = "F" + QByteArray("CLIENTE") + sp(18) + "0001" + "0001234566" + sp(4) +
                         "20240320" + "000000000001234" + "00" + "42" + sp(58) + "2" + "0" +
                         "00012345678901" + sp(4) + "0";
    QCOMPARE(f.size(), kRecordLength);
    const ResultRecord r = readResult(QString::fromLatin1(f));
    QCOMPARE(r.code, QStringLiteral("F"));
    QCOMPARE(r.returnCode, QStringLiteral("00"));
    // The record number comes out of the 60 characters of company use without the blanks behind
    // it.
    QCOMPARE(r.rmId(), QStringLiteral("42"));
    QCOMPARE(fileDateText(r.debitDate), QStringLiteral("20/03/2024"));
    QCOMPARE(r.cnpjCpf, QStringLiteral("00012345678901"));
    // The bank's client field is handed over as it stands, with its four blanks; only the account
    // of the B and C records is formatted.
    QCOMPARE(r.bankClientId, QStringLiteral("0001234566    "));

    const TrailerRecord z = readTrailer(QString::fromLatin1("Z000003" + QByteArray("00000000000001234") + sp(126)));
    QCOMPARE(z.recordCount, QStringLiteral("000003"));
    QCOMPARE(z.totalValue, QStringLiteral("00000000000001234"));
    QCOMPARE(z.reserved.size(), 126);
}

void TestLayout::shortAndLongLines() {
    // A short line gives short or empty fields, never an error.
    const ResultRecord r = readResult(u"F1234567890123456789012345678");
    // After the F there are 28 characters. The first 25 fill the client field, the remaining 678
    // fall into the four places of the agency, and all later fields are empty.
    QCOMPARE(r.companyClientId, QStringLiteral("1234567890123456789012345"));
    QCOMPARE(r.agency, QStringLiteral("678"));
    QCOMPARE(r.bankClientId, QString());
    QCOMPARE(r.rmId(), QString());
    QCOMPARE(r.movementCode, QString());
    const HeaderRecord h = readHeader(u"A2");
    QCOMPARE(h.fileCode, QStringLiteral("2"));
    QVERIFY(!h.isDebitService());
    // A missing number reads as 0, so a caller cannot tell it from a number that really is zero.
    QCOMPARE(h.nsaValue(), 0);
    QCOMPARE(readAuthorisation(u"B").account, QString());
    // The year is there but the month and day are not, and their places stay empty between the
    // slashes.
    QCOMPARE(fileDateText(u"2024"), QStringLiteral("//2024"));

    // A long line is read by position; what follows position 150 is ignored.
    const QString longLine = QString::fromLatin1(
        "F" + sp(25) + sp(4) + sp(14) + "20240320" + "000000000000001" + "31" + "99" + sp(58) +
        "0" + "0" + "00000000000000" + sp(4) + "1" + "EXTRA TEXT");
    // The ten extra characters follow position 150. The movement code sits right at that position
    // and must not be touched by them.
    const ResultRecord lr = readResult(longLine);
    QCOMPARE(lr.returnCode, QStringLiteral("31"));
    QCOMPARE(lr.rmId(), QStringLiteral("99"));
    QCOMPARE(lr.movementCode, QStringLiteral("1"));
}

// Writes a debit, decodes its bytes and reads it back, so the writing and the reading side have to
// agree on every field position.
void TestLayout::readsWhatWasWritten() {
    DebitValues v;
    const QString id = QStringLiteral("ÁGUA");
    const QString account = QStringLiteral("12.345.674");
    const QString cpf = QStringLiteral("12345678901");
    v.idEmp = id;
    v.account = account;
    v.dueDate = QDate(2025, 12, 31);
    v.amountCentavos = 123456789;
    v.rmId = 5;
    v.cnpjCpf = cpf;
    v.cnpjCpfNull = false;
    const DebitRecord e = readDebit(fromWindows1252(zav::bankfiles::debitRecord(v)));
    // The accent survives: the identification goes through Windows-1252 unchanged, while the
    // header takes accents off the capitals of the company name.
    QCOMPARE(e.companyClientId.trimmed(), id);
    QCOMPARE(e.bankClientId, QStringLiteral("0012345674    "));
    QCOMPARE(e.dueDate, QStringLiteral("20251231"));
    // The 15 digits are split into 13 for the whole part and 2 for the centavos: 0000001234567 and
    // 89 give 1.234.567,89.
    QCOMPARE(amountText(e.amount.left(13), e.amount.mid(13)), QStringLiteral("1.234.567,89"));
    QCOMPARE(e.companyUse.trimmed(), QStringLiteral("5"));
    QCOMPARE(e.idType + e.fixed, QStringLiteral("20"));
    // The test sets no movement code, so this is the default of DebitValues.
    QCOMPARE(e.movementCode, QStringLiteral("0"));
}

// CR, LF and CR LF each end a line. An end at the close of the file adds no empty line after it,
// while two ends in a row do give one.
void TestLayout::lineEndsAndCodePages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString jose = QStringLiteral("JOSÉ");
    QTest::newRow("CR LF") << QByteArray("JOS\xC9\r\nB\r\n") << QStringList{jose, "B"};
    QTest::newRow("LF only") << QByteArray("JOS\xC9\nB\n") << QStringList{jose, "B"};
    QTest::newRow("mixed, last line without end")
        << QByteArray("A\r\n\nC") << QStringList{"A", "", "C"};
    // ISO-8859-1 and Windows-1252 agree on the letters of names.
    QTest::newRow("ISO-8859-1 letters") << QByteArray("\xC1\xC7\xC3\xD5\xE9\n")
                                        << QStringList{QStringLiteral("ÁÇÃÕé")};
    QTest::newRow("Windows-1252 only bytes") << QByteArray("\x80\x93\n")
                                             << QStringList{QStringLiteral("€\u201C")};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("blank line kept") << QByteArray("   \r\n") << QStringList{"   "};
    QTest::newRow("CR only") << QByteArray("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("CR only, last line without end") << QByteArray("A\rB") << QStringList{"A", "B"};
    // The first CR ends the line A. The second belongs to the LF behind it, and together they end
    // one empty line.
    QTest::newRow("CR then CR LF") << QByteArray("A\r\r\nB") << QStringList{"A", "", "B"};
    // Only CR followed by LF is a pair. In this order they are two line ends with an empty line
    // between them.
    QTest::newRow("LF then CR") << QByteArray("A\n\rB\n") << QStringList{"A", "", "B"};
    // A CR LF split by the reader's 64 KB buffer is one line end.
    QTest::newRow("CR LF across the buffer")
        << QByteArray(65535, 'x') + "\r\nB\r\n" << QStringList{QString(65535, 'x'), "B"};
    // The CR is byte 65536, the last of the buffer, and the reader has to look into the next one
    // for an LF. It finds B there, which must stay part of the following line.
    QTest::newRow("CR at the end of the buffer")
        << QByteArray(65535, 'x') + "\rB\r" << QStringList{QString(65535, 'x'), "B"};
}

void TestLayout::lineEndsAndCodePages() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(readAll(bytes), lines);
    // countLines does not decode anything, yet it must find the same lines as the reader in every
    // row.
    QCOMPARE(countOf(bytes), qint64(lines.size()));
    // The copy-free reading gives the same lines.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer);
    QByteArrayView line;
    // Each view is decoded at once, before the next call to readLine, since it refers to bytes
    // that it does not own.
    QStringList viewed;
    while (reader.readLine(line)) viewed << fromWindows1252(line);
    QCOMPARE(viewed, lines);
}

void TestLayout::streamsAcrossBuffers() {
    // Records straddle the reader's buffer boundaries (CR and LF split apart among them), and a
    // line longer than the buffer still comes whole.
    QByteArray bytes;
    // Each record takes 152 bytes with its line end, 760,000 in all. As 152 does not divide
    // 65,536, the buffer boundaries fall at changing places within the records.
    for (int i = 0; i < 5000; ++i) {
        QByteArray record = trailerRecord(i, i * 7);
        bytes += record + "\r\n";
    }
    // At 200 KB this line is longer than three 64 KB buffers, so it has to be put together from
    // several reads.
    const QByteArray huge(200 * 1024, 'x');
    bytes += huge + "\n" + "END";
    QBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader reader(buffer);
    QByteArray line;
    for (int i = 0; i < 5000; ++i) {
        QVERIFY(reader.readLine(line));
        QCOMPARE(line.size(), kRecordLength);
        // The count field carries the loop number, so a record that was lost, doubled or out of
        // order is noticed at that very record.
        QCOMPARE(fieldValue(readTrailer(QString::fromLatin1(line)).recordCount), qint64(i));
    }
    QVERIFY(reader.readLine(line));
    QCOMPARE(line, huge);
    QVERIFY(reader.readLine(line));
    QCOMPARE(line, QByteArray("END"));
    QVERIFY(!reader.readLine(line));
    // 5000 records, the long line and END make 5002. The call that found the end of the data must
    // not have raised the number.
    QCOMPARE(reader.lineNumber(), qint64(5002));
    // readLine returns false at the end of the data, so hasError is what tells a normal end from a
    // failed read.
    QVERIFY(!reader.hasError());
    QCOMPARE(countOf(bytes), qint64(5002));
}

void TestLayout::displayHelpers() {
    // Leading zeros go, but one stays before the comma, so five centavos read 0,05.
    QCOMPARE(amountText(u"0000000000000", u"05"), QStringLiteral("0,05"));
    QCOMPARE(amountText(u"0000000001234", u"56"), QStringLiteral("1.234,56"));
    // The whole part has 15 digits here and 13 above; its length does not matter.
    QCOMPARE(amountText(u"000000000000001", u"00"), QStringLiteral("1,00"));
    QCOMPARE(fieldValue(u"000123"), qint64(123));
    // Blanks in front are skipped and reading stops at the first character that is no digit.
    // Without any digit, as in the next line, the value is 0.
    QCOMPARE(fieldValue(u"  12A"), qint64(12));
    QCOMPARE(fieldValue(u"ABC"), qint64(0));
    // Positions count from 1 and the length is cut at the end of the text: from position 5, only
    // EF is left of the ten characters asked for.
    QCOMPARE(field(u"ABCDEF", 5, 10), QStringLiteral("EF"));
    QCOMPARE(field(u"ABCDEF", 7, 1), QString());
}

// Upper and lower case make no difference, and only the last part of a path is looked at.
void TestLayout::kindOfAFileByItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("client list") << "CLIENTES.Cad" << FileKind::Cad;
    QTest::newRow("return in capitals") << "RET0037.DBT" << FileKind::Dbt;
    QTest::newRow("report rap") << "ret0001.rap" << FileKind::Rap;
    QTest::newRow("report rel") << "Ret0001.Rel" << FileKind::Rel;
    QTest::newRow("a path gives its name's") << "/dados/EDI/Recepcao/RET1.Dbt" << FileKind::Dbt;
    // The last three letters decide, with or without a dot in front of them.
    QTest::newRow("no dot, same ending") << "ARQDBT" << FileKind::Dbt;
    QTest::newRow("a real bank's return") << "RET0001.ret" << FileKind::Other;
    // The slash at the end leaves an empty name, so the dbt before it does not count.
    QTest::newRow("a folder's path") << "/dados/x.dbt/" << FileKind::Other;
    QTest::newRow("no name") << "" << FileKind::Other;
}

void TestLayout::kindOfAFileByItsName() {
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(fileKind(name), kind);
}

// Nothing here uses a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
