/*
 * Pins down the table of bank profiles and the rules that hang on it: check digits, account
 * formatting, the bytes of agency and account in a record, the keys that match records to clients,
 * agreements and return codes. Nearly all tests are data-driven: a row names a bank by its code,
 * profile() or findProfile() fetches its entry, and the result is compared with a literal. Nothing
 * touches a database or a file and no state passes between tests, so a new bank mostly means new
 * rows and a new entry in table().
 */
#include <QtTest>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "store/AccountRule.h"
#include "store/ReturnCodes.h"

using namespace zav::bankfiles;
using zav::store::AccountCheck;
using zav::store::CheckDigit;

namespace {

// Stops the whole run with the code named when the bank is missing, so callers can use the
// reference unchecked. It refers to the table's own entry, which table() relies on when it
// compares addresses.
const BankProfile& profile(const char* code) {
    const BankProfile* p = findProfile(QString::fromLatin1(code));
    if (!p) qFatal("no profile %s", code);
    return *p;
}

// The buffer starts as '#' instead of blanks, so a position the profile fails to write shows up as
// '#' in the comparison. The profile gets a bare pointer and must fill exactly 18 bytes, positions
// 27-44 of the record.
QByteArray writtenAt27(const BankProfile& p, const QString& agency, const QString& account) {
    QByteArray out(18, '#');
    p.writeAgencyAccount(out.data(), agency, account);
    return out;
}

}  // namespace

// The slots whose names end in _data fill the rows for the slot named before the suffix, which Qt
// Test then runs once per row.
class TestBankProfile : public QObject {
    Q_OBJECT
private slots:
    void table();
    void header_data();
    void header();
    void checkDigit_data();
    void checkDigit();
    void checkAccount_data();
    void checkAccount();
    void agencyAccount_data();
    void agencyAccount();
    void corveltaAccountAsAlwaysWritten_data();
    void corveltaAccountAsAlwaysWritten();
    void recordKeys_data();
    void recordKeys();
    void agreement_data();
    void agreement();
    void returnCodes_data();
    void returnCodes();
};

void TestBankProfile::table() {
    // The lists are compared in order, so moving an entry in the table fails here just as adding
    // or dropping one does.
    const QStringList codes = {"857", "001", "033", "041", "047", "104", "237", "341", "748", "756"};
    QStringList got;
    for (const BankProfile& p : bankProfiles()) got << p.code;
    QCOMPARE(got, codes);
    QCOMPARE(corveltaProfile().code, QStringLiteral("857"));
    // The bank a folder without a stored code reads as, its files as the program always read
    // and wrote them.
    const BankProfile& corvelta = corveltaProfile();
    // These are the points where Corvelta differs from the others, which the loop below holds to
    // the opposite values: no agency needed, no code stored, results matched by the echoed row and
    // accounts kept with dots.
    QVERIFY(!corvelta.needsAgency());
    QVERIFY(!corvelta.codeStored);
    QCOMPARE(corvelta.resultMatch, ResultMatch::EchoedRow);
    QCOMPARE(corvelta.records, RecordSet::Corvelta);
    QCOMPARE(corvelta.account.form, zav::store::AccountForm::Dotted);
    QVERIFY(findProfile(u"999") == nullptr);
    // Blanks around the code are ignored, and the address shows that the same entry comes back,
    // not a copy.
    QVERIFY(findProfile(u" 341 ") == &profile("341"));
    for (const BankProfile& p : bankProfiles()) {
        // The bank name field of the header, positions 46-65, has room for 20 characters.
        QVERIFY2(p.headerName.size() <= 20, qPrintable(p.code));
        QCOMPARE(p.lineEnd, QByteArray("\r\n"));
        // Compared by address, so corveltaProfile() must return the entry that sits in the table.
        if (&p != &corvelta) {
            QVERIFY2(p.needsAgency(), qPrintable(p.code));
            QVERIFY2(p.codeStored && p.checksClientFields, qPrintable(p.code));
            // A result goes to a debit of the client that the record's agency and account name,
            // not blindly to the RM_Id it echoes; tst_bankdemo.cpp plays this through for bank
            // 047.
            QCOMPARE(p.resultMatch, ResultMatch::ClientKeys);
            QCOMPARE(p.account.form, zav::store::AccountForm::Significant);
            QCOMPARE(p.panelText, p.code + QStringLiteral(" - ") + p.headerName.trimmed());
            // The version a bank's remittances carry must be among those accepted in its returns.
            QVERIFY2(p.returnVersions.contains(p.version), qPrintable(p.code));
            QVERIFY2(p.returnPatterns.contains(QStringLiteral("*.ret")), qPrintable(p.code));
        }
    }
}

// The summary is code, header name and version with single blanks between; it is also the line the
// "banco" command prints, so a change here changes that output.
void TestBankProfile::header_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("summary");
    QTest::newRow("corvelta") << "857" << "857 CORVELTA 04";
    QTest::newRow("bb") << "001" << "001 BANCO DO BRASIL 05";
    QTest::newRow("santander") << "033" << "033 SANTANDER 04";
    QTest::newRow("banrisul") << "041" << "041 BANRISUL 05";
    QTest::newRow("banese") << "047" << "047 BANESE 04";
    QTest::newRow("caixa") << "104" << "104 CAIXA ECON. FEDERAL 04";
    QTest::newRow("bradesco") << "237" << "237 BRADESCO 04";
    QTest::newRow("itau") << "341" << "341 BANCO ITAU 04";
    QTest::newRow("sicredi") << "748" << "748 SICREDI 05";
    QTest::newRow("sicoob") << "756" << "756 SICOOB 04";
}

void TestBankProfile::header() {
    QFETCH(QString, code);
    QFETCH(QString, summary);
    QCOMPARE(findProfile(code)->summary(), summary);
}

// The worked examples of the sources, and accounts of real payees recomputed by hand.
void TestBankProfile::checkDigit_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("digit");
    // Modulus 11 with weights 2, 3, 4 and so on from the right: 9x2 + 6x3 + 1x4 + 0x5 + 1x6 + 2x7
    // = 60, remainder 5, and 11 - 5 = 6.
    QTest::newRow("bb 00210169") << int(CheckDigit::BancoDoBrasil) << "" << "00210169" << "6";
    // Same weights: 18 + 27 + 20 + 0 + 24 = 89, remainder 1, and 11 - 1 = 10, which is written X.
    QTest::newRow("bb X") << int(CheckDigit::BancoDoBrasil) << "" << "40599" << "X";
    // 16 + 6 + 32 + 45 = 99 leaves no remainder, and the resulting 11 is written 0.
    QTest::newRow("bb 0") << int(CheckDigit::BancoDoBrasil) << "" << "9828" << "0";
    // Nine digits are more than the rule takes, and the answer is an empty digit instead of one
    // worked out from part of the number.
    QTest::newRow("bb too long") << int(CheckDigit::BancoDoBrasil) << "" << "123456789" << "";
    // The weights go from 2 to 7 and start again: 14 + 18 + 20 + 20 + 18 + 14 + 2 = 106, remainder
    // 7, and 11 - 7 = 4.
    QTest::newRow("bradesco 1234567") << int(CheckDigit::Bradesco) << "" << "1234567" << "4";
    QTest::newRow("bradesco 506511") << int(CheckDigit::Bradesco) << "" << "506511" << "9";
    QTest::newRow("bradesco 825") << int(CheckDigit::Bradesco) << "" << "825" << "7";
    // Modulus 10 over agency and account together, doubling every second digit from the right and
    // adding the digits of a product: 123412345 sums to 29, and 1 is missing to 30.
    QTest::newRow("itau 1234/12345") << int(CheckDigit::Itau) << "1234" << "12345" << "1";
    QTest::newRow("itau 2938/18524") << int(CheckDigit::Itau) << "2938" << "18524" << "2";
    QTest::newRow("santander 1234") << int(CheckDigit::Santander) << "1234" << "12345678" << "4";
    // The account has seven digits here, where the other Santander rows have eight.
    QTest::newRow("santander 7 digits") << int(CheckDigit::Santander) << "3270" << "1087446"
                                        << "8";
    QTest::newRow("santander real return") << int(CheckDigit::Santander) << "0001"
                                           << "01045846" << "7";
    QTest::newRow("caixa 001") << int(CheckDigit::Caixa) << "1234" << "00112345678" << "2";
    QTest::newRow("caixa short") << int(CheckDigit::Caixa) << "0534" << "00100044028" << "2";
    QTest::newRow("banrisul example") << int(CheckDigit::Banrisul) << "" << "358507671" << "8";
    QTest::newRow("banrisul payee") << int(CheckDigit::Banrisul) << "" << "350020450" << "4";
    // A bank without a rule also gives an empty digit.
    QTest::newRow("none") << int(CheckDigit::None) << "" << "123456" << "";
}

void TestBankProfile::checkDigit() {
    QFETCH(int, rule);
    QFETCH(QString, agency);
    QFETCH(QString, body);
    QFETCH(QString, digit);
    QCOMPARE(zav::store::checkDigitOf(CheckDigit(rule), agency, body), digit);
}

void TestBankProfile::checkAccount_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("check");
    const int valid = int(AccountCheck::Valid), invalid = int(AccountCheck::Invalid),
              unchecked = int(AccountCheck::Unchecked);
    // The typed text does not lead to the stored one in this row: checkAccount() skips the
    // formatting comparison for 857 and uses only the stored text.
    QTest::newRow("corvelta") << "857" << "" << "0001234567" << "123.456" << invalid;
    QTest::newRow("bb valid") << "001" << "2359" << "30416-6" << "30416-6" << valid;
    // A typed x is stored as a capital X, with the dash put in before it.
    QTest::newRow("bb X") << "001" << "3022" << "40599x" << "40599-X" << valid;
    // 10532 gives 4 + 9 + 20 + 0 + 6 = 39, remainder 6, so its digit would be 5 and the 7 is
    // invalid. The same account still has its bytes written in agencyAccount_data, so writing does
    // not depend on the check.
    QTest::newRow("bb accepted file") << "001" << "1487" << "105327" << "10532-7" << invalid;
    // 6x2 = 12 leaves 1, and 11 - 1 = 10 is Bradesco's P. A 0 in its place counts as valid too.
    QTest::newRow("bradesco P as 0") << "237" << "0001" << "0000006-0" << "0000006-0" << valid;
    QTest::newRow("bradesco wrong") << "237" << "0427" << "506511-8" << "506511-8" << invalid;
    QTest::newRow("itau") << "341" << "2938" << "18524-2" << "18524-2" << valid;
    // The agency is part of the sum, so the account that is valid in the row above cannot pass
    // without it.
    QTest::newRow("itau no agency") << "341" << "" << "18524-2" << "18524-2" << invalid;
    QTest::newRow("santander separators") << "033" << "0001" << "01.045.846-6" << "01045846-6"
                                          << invalid;
    // Leading zeros stay in the stored text; only the matching keys drop them, as recordKeys
    // shows.
    QTest::newRow("banese unchecked") << "047" << "0021" << "00000012345678"
                                      << "00000012345678" << unchecked;
    QTest::newRow("sicredi unchecked") << "748" << "0101" << "12345 6" << "123456" << unchecked;
    // Fifteen digits are cut to the last fourteen, the width of the account field (positions
    // 31-44), so it is the leading 1 that goes.
    QTest::newRow("too long") << "748" << "0101" << "123456789012345" << "23456789012345"
                              << unchecked;
}

void TestBankProfile::checkAccount() {
    QFETCH(QString, code);
    QFETCH(QString, agency);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, check);
    const zav::store::AccountRule& rule = profile(code.toLatin1()).account;
    const QString formatted = zav::store::formatAccount(rule, typed);
    if (code != QLatin1String("857")) QCOMPARE(formatted, stored);
    // The check gets the expected stored text, not the formatted one, so a formatting fault and a
    // check digit fault show up separately.
    QCOMPARE(int(zav::store::checkAccount(rule, agency, stored)), check);
}

// E 27-44 as each bank writes it.
void TestBankProfile::agencyAccount_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QByteArray>("bytes");
    // No agency: four blanks, the digits zero-filled to ten at positions 31-40, then four blanks.
    QTest::newRow("corvelta") << "857" << "" << "1.234.567" << QByteArray("    0001234567    ");
    QTest::newRow("bb accepted") << "001" << "1487" << "10532-7" << QByteArray("1487105327        ");
    // The agency 1 is zero-filled to four places, the dash is dropped, and the account stands
    // left-aligned with blanks after it.
    QTest::newRow("santander") << "033" << "1" << "01045846-6" << QByteArray("0001010458466     ");
    QTest::newRow("caixa") << "104" << "534" << "00100044028-2"
                           << QByteArray("0534001000440282  ");
    // Itau is right-aligned: eight blanks, then five account digits and the check digit. The next
    // row shows a short account filled with zeros inside those six places.
    QTest::newRow("itau") << "341" << "2938" << "18524-2" << QByteArray("2938        185242");
    QTest::newRow("itau short") << "341" << "2938" << "824-2" << QByteArray("2938        008242");
    QTest::newRow("banese") << "047" << "21" << "12345678" << QByteArray("002100000012345678");
    QTest::newRow("sicredi") << "748" << "0101" << "123456" << QByteArray("0101123456        ");
    QTest::newRow("sicoob") << "756" << "3001" << "98765" << QByteArray("300100000000098765");
    // The letter P is written as it is stored and not turned into the 0 that the check digit test
    // accepts for it.
    QTest::newRow("bradesco P") << "237" << "0427" << "1-P" << QByteArray("04271P            ");
}

void TestBankProfile::agencyAccount() {
    QFETCH(QString, code);
    QFETCH(QString, agency);
    QFETCH(QString, account);
    QFETCH(QByteArray, bytes);
    QCOMPARE(writtenAt27(profile(code.toLatin1()), agency, account), bytes);
}

// Corvelta's profile gives the E bytes the program always wrote (Layout's debit record).
void TestBankProfile::corveltaAccountAsAlwaysWritten_data() {
    // No expected bytes here, because the test compares two writers with each other. The rows
    // include the awkward inputs: an empty account, one digit more than the ten places hold, and
    // letters.
    QTest::addColumn<QString>("account");
    QTest::newRow("seven") << "1.234.567";
    QTest::newRow("eight") << "12.345.678";
    QTest::newRow("none") << "";
    QTest::newRow("eleven digits") << "12345678901";
    QTest::newRow("letters") << "AB-12";
}

void TestBankProfile::corveltaAccountAsAlwaysWritten() {
    QFETCH(QString, account);
    DebitValues v;
    v.account = account;
    v.dueDate = QDate(2026, 1, 2);
    const QByteArray record = debitRecord(v);
    // Index 26 with length 18 cuts positions 27-44 out of the full debit record.
    QCOMPARE(writtenAt27(corveltaProfile(), QString(), account), record.mid(26, 18));
}

// B, C and F are matched on keys that padding and separators never change, and that keep two
// accounts apart.
void TestBankProfile::recordKeys_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("positions27to44");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("account");
    QTest::newRow("santander left") << "033" << "0001010458466     " << "1" << "10458466";
    // This account and the next differ only in the last digit, so a key that cut or mixed digits
    // would make them one client.
    QTest::newRow("banese zeros") << "047" << "002100000012345678" << "21" << "12345678";
    QTest::newRow("banese other") << "047" << "002100000012345679" << "21" << "12345679";
    QTest::newRow("itau right") << "341" << "2938        185242" << "2938" << "185242";
    QTest::newRow("sicredi blanks") << "748" << "0101123456        " << "101" << "123456";
    QTest::newRow("caixa") << "104" << "0534001000440282  " << "534" << "1000440282";
    // Banco do Brasil's account in either of its real forms is the same client.
    QTest::newRow("bb left") << "001" << "045412323       " "  " << "454" << "12323";
    QTest::newRow("bb zero-filled") << "001" << "045400000000012323" << "454" << "12323";
}

void TestBankProfile::recordKeys() {
    QFETCH(QString, code);
    QFETCH(QString, positions27to44);
    QFETCH(QString, agency);
    QFETCH(QString, account);
    const BankProfile& p = profile(code.toLatin1());
    // 1 + 25 + 18 + 106 = 150, so the agency starts at position 27 as in a real record.
    const QString line = QStringLiteral("F") + QString(25, u' ') + positions27to44 +
                         QString(106, u' ');
    QCOMPARE(p.recordAgency(line), agency);
    QCOMPARE(p.recordAccount(line), account);
    // The stored form matches the record's.
    const QString stored = zav::store::formatAccount(p.account, positions27to44.mid(4));
    QCOMPARE(p.storedAccountKey(stored), account);
    QCOMPARE(p.storedAgencyKey(zav::store::formatAgency(positions27to44.left(4))), agency);
}

void TestBankProfile::agreement_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("matches");
    // Corvelta: A 3-6 against the first four digits of the code, its separators dropped.
    QTest::newRow("corvelta digits") << "857" << "12.345" << "1234X" << "12345" << true;
    QTest::newRow("corvelta prefix") << "857" << "1234" << "1234567" << "1234" << true;
    QTest::newRow("corvelta other prefix") << "857" << "12.345" << "1235" << "12345" << false;
    QTest::newRow("corvelta short") << "857" << "12" << "12" << "12" << true;
    // A header shorter than the stored code does not match, although its digits agree as far as
    // they go.
    QTest::newRow("corvelta short header") << "857" << "123" << "12" << "123" << false;
    // Without a digit nothing is left to compare, and that counts as no match even though both
    // texts are equal.
    QTest::newRow("corvelta no digits") << "857" << "ABC" << "ABC" << "" << false;
    QTest::newRow("bb whole") << "001" << "12345678" << "12345678            " << "12345678"
                              << true;
    QTest::newRow("bb zero-filled") << "001" << "12345678" << "00000000000012345678"
                                    << "12345678" << true;
    // The other banks compare the whole agreement, so a common start is not enough as it is for
    // Corvelta.
    QTest::newRow("bb longer") << "001" << "1234567" << "12345678            " << "1234567"
                               << false;
    // The stored agreement is put in capitals before it is written and compared.
    QTest::newRow("itau letters") << "341" << "ab123" << "AB123" << "AB123" << true;
    QTest::newRow("sicredi letters") << "748" << "CW0" << "CW0                 " << "CW0" << true;
    QTest::newRow("sicredi letters zero-filled") << "748" << "CW0" << "00000000000000000CW0" << "CW0" << true;
}

void TestBankProfile::agreement() {
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QFETCH(QString, header);
    QFETCH(QString, written);
    QFETCH(bool, matches);
    const BankProfile& p = profile(code.toLatin1());
    QCOMPARE(p.headerAgreement(stored), written);
    QCOMPARE(p.agreementMatches(header, stored), matches);
}

// A code means what the folder's bank's table says: Caixa's own table replaces the interbank one.
void TestBankProfile::returnCodes_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");  // null: not a code of the bank
    QTest::addColumn<bool>("debited");
    QTest::addColumn<bool>("presentsAgain");
    // The flags are separate: debited says the money was taken, presentsAgain that the debit may
    // be tried once more. No row has both, and several have neither.
    QTest::newRow("bb: no funds") << "001" << "01" << "Débito não efetuado - Insuficiência de fundos" << false << true;
    QTest::newRow("bb: holiday") << "001" << "31"
        << "Débito efetuado em data diferente da data informada – feriado na praça de débito" << true << false;
    QTest::newRow("bb: account") << "001" << "15" << "Débito não efetuado - conta corrente inválida" << false << false;
    QTest::newRow("bb: no such code") << "001" << "50" << QString() << false << false;
    // Blanks around the code are ignored in the lookup.
    QTest::newRow("corvelta: the interbank list") << "857" << " 01 " << "Débito não efetuado - Insuficiência de fundos" << false << true;
    // With 01 the two tables part: no funds for Banco do Brasil, a bad remittance number for
    // Caixa, whose no-funds code is 05. Read with the wrong table, the debit would be presented
    // again for the wrong reason.
    QTest::newRow("caixa: remittance number") << "104" << "01" << "Número de remessa inválido" << false << false;
    QTest::newRow("caixa: no funds") << "104" << "05" << "Insuficiência de fundos" << false << true;
    QTest::newRow("caixa: state") << "104" << "31" << "Estado inválido" << false << false;
    QTest::newRow("caixa: agreement") << "104" << "50" << "Convênio não cadastrado" << false << false;
    QTest::newRow("caixa: made") << "104" << "00" << "Débito/crédito efetuado" << true << false;
    // 97 does have an entry in Caixa's table; it is 98 in the next row that has none.
    QTest::newRow("caixa: no 97") << "104" << "97" << "Câmara de compensação inválida" << false << false;
    QTest::newRow("caixa: no 98") << "104" << "98" << QString() << false << false;
}

void TestBankProfile::returnCodes() {
    QFETCH(QString, bank);
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(bool, debited);
    QFETCH(bool, presentsAgain);
    const zav::store::ReturnCode* row = zav::store::describeReturnCode(*findProfile(bank), code);
    // isNull() is true for the QString() of the rows without an entry but not for an empty text.
    // The return keeps the checks below from using a null row.
    if (description.isNull()) {
        QVERIFY(!row);
        return;
    }
    QVERIFY(row);
    QCOMPARE(row->description, description);
    QCOMPARE(row->debited, debited);
    QCOMPARE(row->presentsAgain, presentsAgain);
}

// Nothing here needs a window, so the tests run under a QCoreApplication. The .moc include after
// it is needed because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBankProfile)
#include "tst_bankprofile.moc"
