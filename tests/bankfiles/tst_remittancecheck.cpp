/*
 * Makes small remittances with a bank profile's own writer, damages them at a chosen line and
 * column, and holds the messages of RemittanceCheck against the expected Portuguese text.
 * remittance() gives a header, two debits and a trailer, changed() overwrites part of one record,
 * and check() feeds the list to a checker through add(), finish() and texts(). Errors and warnings
 * are kept apart: a warning is listed while clean() still holds. The tests build their records
 * anew, so none depends on another, and finish() comes after the last add() and before the results
 * are read.
 */
#include <QtTest>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RemittanceCheck.h"
#include "store/AccountRule.h"

using namespace zav::bankfiles;

namespace {

// A valid account of the profile's bank: the body with the check digit its rule gives.
QString accountFor(const BankProfile& p, const QString& agency, const QString& body) {
    // For a Dotted profile agency and body are not used, so both debits of remittance() carry this
    // one account and differ by amount and numbers only.
    if (p.account.form == zav::store::AccountForm::Dotted) return QStringLiteral("1.234.566");  // as Formata_Conta keeps it
    const QString digit = zav::store::checkDigitOf(p.account.digit, agency, body);
    // A rule that yields no digit leaves the body alone, without a hyphen at its end.
    return digit.isEmpty() ? body : body + QLatin1Char('-') + digit;
}

// A remittance of two debits as the profile's own writer makes it.
QList<QByteArray> remittance(const BankProfile& p) {
    HeaderValues h;
    // Caixa's agreement in its three parts: 432109, commitment type 11, number 0001.
    h.agreementCode = p.commitment ? QStringLiteral("432109110001") : QStringLiteral("4321");
    h.companyName = QStringLiteral("COMERCIAL MODELO");
    if (p.commitment) h.commitmentAccount = QStringLiteral("1487003000123451");
    h.generationDate = QDate(2026, 12, 1);
    h.nsa = 37;
    QList<QByteArray> records{p.header(h)};
    const QString agency = QStringLiteral("1487");
    // Itaú's accounts have five digits before the check digit.
    const QStringList bodies = p.code == QLatin1String("341")
                                   ? QStringList{QStringLiteral("10532"), QStringLiteral("20045")}
                                   : QStringList{QStringLiteral("1053271"), QStringLiteral("2004567")};
    // Summed from the debits as they are written, for the trailer to agree with them: 12345 +
    // 24690 = 37035 centavos.
    qint64 total = 0;
    for (int i = 0; i < bodies.size(); ++i) {
        const QString account = accountFor(p, agency, bodies[i]);
        DebitValues v;
        const QString id = QStringLiteral("CLI%1").arg(i + 1);
        v.idEmp = id;
        v.account = account;
        v.agency = agency;
        v.dueDate = QDate(2026, 12, 20);
        // The two amounts differ, 12345 and 24690. With equal ones a Dotted profile, whose
        // accounts are equal too, would give two debits alike in agency, account, due date and
        // amount, which the check reports as repeated.
        v.amountCentavos = 12345 * (i + 1);
        v.rmId = i + 1;
        v.scheduling = i + 1;
        const QString cpf = QStringLiteral("12345678909");
        v.cnpjCpf = cpf;
        v.cnpjCpfNull = false;
        // writeDebit() gets a bare pointer, so the buffer must have the full record length
        // beforehand. The columns it leaves alone stay blank.
        QByteArray e(kRecordLength, ' ');
        p.writeDebit(e.data(), v, i + 1);
        records << e;
        total += v.amountCentavos;
    }
    // The count includes the trailer itself, which is not in the list yet: 3 records so far, so 4
    // is written.
    records << p.trailer(records.size() + 1, total);
    return records;
}

// Returns errors and warnings together in one list. finish() is what lets the checker judge the
// file as a whole, such as a last record that is no trailer.
QStringList check(const BankProfile& p, const QList<QByteArray>& records) {
    RemittanceCheck c(p);
    for (const QByteArray& r : records) c.add(r);
    c.finish();
    return c.texts();
}

// Record `line` (from 1) with `text` written from `position` on.
QList<QByteArray> changed(QList<QByteArray> records, int line, int position, const QByteArray& text) {
    records[line - 1].replace(position - 1, text.size(), text);
    return records;
}

}  // namespace

// Qt Test runs each private slot as a test and takes the slot of the same name ending in _data as
// the source of its rows. The column names there must match those in QFETCH, in name and type.
class TestRemittanceCheck : public QObject {
    Q_OBJECT
private slots:
    void ownFilesAreClean_data();
    void ownFilesAreClean();
    void faultsListed_data();
    void faultsListed();
    void everyFaultIsListed();
    void realFilesPass_data();
    void realFilesPass();
    void warningsListed_data();
    void warningsListed();
    void fileShape();
};

void TestRemittanceCheck::ownFilesAreClean_data() {
    QTest::addColumn<QString>("code");
    // One row per profile in the list, so a profile added to bankProfiles() is tested without a
    // change here.
    for (const BankProfile& p : bankProfiles()) QTest::newRow(qPrintable(p.code)) << p.code;
}

// Whatever the program writes for a bank passes that bank's check.
void TestRemittanceCheck::ownFilesAreClean() {
    QFETCH(QString, code);
    const BankProfile& p = *findProfile(code);
    const QStringList faults = check(p, remittance(p));
    // Stricter than clean(): the list holds warnings as well, and the program's own files may not
    // bring even one.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Line, position and text say what is overwritten. The columns in the expected message are those
// of the whole field, so they can start before the change and end after it, as in the amount row:
// written at 60, reported as 053 a 067.
void TestRemittanceCheck::faultsListed_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");

    // The same four columns are judged in opposite ways: this profile wants the agency blank,
    // while the next row fails for leaving it blank.
    QTest::newRow("corvelta: agency given") << "857" << 2 << 27 << QByteArray("1487")
        << "Linha 2, colunas 027 a 030, registro E: agência deve ficar em branco";
    QTest::newRow("bb: no agency") << "001" << 2 << 27 << QByteArray("    ")
        << "Linha 2, colunas 027 a 030, registro E: agência inválida";
    // Ten digits moved two columns to the right inside the 14 of the field. The message quotes the
    // expected form, digits first and blanks after.
    QTest::newRow("bb: account right-aligned") << "001" << 3 << 31 << QByteArray("  0012345678  ")
        << "Linha 3, colunas 031 a 044, registro E: conta fora do formato do banco (esperado \"0012345678    \")";
    // Under this bank's rule a wrong digit is an error. The rows for 001 and 104 in
    // warningsListed_data() get the same words marked "aviso".
    QTest::newRow("bradesco: check digit") << "237" << 2 << 31 << QByteArray("10532718")
        << "Linha 2, colunas 031 a 044, registro E: conta inválida (dígito verificador)";
    QTest::newRow("bb: bank of another profile") << "001" << 1 << 43 << QByteArray("857")
        << "Linha 1, colunas 043 a 045, registro A: código do banco \"857\"; o banco desta pasta é \"001\"";
    // This bank takes two versions and the message lists both. The next row has a bank with one,
    // and the sentence changes to the singular.
    QTest::newRow("bb: version") << "001" << 1 << 80 << QByteArray("03")
        << "Linha 1, colunas 080 a 081, registro A: versão do layout \"03\"; o banco usa as versões \"05\", \"04\"";
    QTest::newRow("itau: version") << "341" << 1 << 80 << QByteArray("05")
        << "Linha 1, colunas 080 a 081, registro A: versão do layout \"05\"; o banco usa a versão \"04\"";
    // The whole field, not the columns that differ.
    QTest::newRow("corvelta: bank name") << "857" << 1 << 46 << QByteArray("OUTRO BANCO")
        << "Linha 1, colunas 046 a 065, registro A: nome do banco deve ser \"CORVELTA\"";
    // Seventeen characters fill columns 82 to 98 exactly, so nothing of the text written before is
    // left over in the field.
    QTest::newRow("caixa: service") << "104" << 1 << 82 << QByteArray("DEBITO AUTOMATICO")
        << "Linha 1, colunas 082 a 098, registro A: identificação do serviço deve ser \"DEB AUTOMAT\"";
    // The agreement starts in column 3: 432109 fills 3 to 8, the type 9 and 10, the number 0001 11
    // to 14. Only the type is replaced here.
    QTest::newRow("caixa: commitment type") << "104" << 1 << 9 << QByteArray("87")
        << "Linha 1, colunas 009 a 010, registro A: tipo de compromisso \"87\"; o débito automático é \"11\"";
    // Puts a blank among the 16 digits: 1487003000123451 becomes 12 4003000123451.
    QTest::newRow("caixa: commitment account") << "104" << 1 << 99 << QByteArray("12 4")
        << "Linha 1, colunas 099 a 114, registro A: conta do compromisso deve ter 16 algarismos (agência, operação, conta e dígito)";
    QTest::newRow("caixa: environment") << "104" << 1 << 116 << QByteArray("X")
        << "Linha 1, coluna 116, registro A: ambiente da Caixa deve ser P (produção) ou T (teste)";
    QTest::newRow("caixa: blank scheduling number") << "104" << 3 << 130 << QByteArray("      ")
        << "Linha 3, colunas 130 a 135, registro E: número do agendamento do cliente obrigatório (6 algarismos, não zero)";
    QTest::newRow("caixa: trailer record number") << "104" << 4 << 144 << QByteArray("000009")
        << "Linha 4, colunas 144 a 149, registro Z: número do registro no arquivo deve ser \"000003\"";
    QTest::newRow("corvelta: reserved header") << "857" << 1 << 120 << QByteArray("X")
        << "Linha 1, colunas 099 a 150, registro A: posições reservadas fora do preenchimento do banco";
    QTest::newRow("corvelta: remittance code") << "857" << 1 << 2 << QByteArray("2")
        << "Linha 1, coluna 002, registro A: código de remessa deve ser 1";
    // Eight digits, but month 13: the field must be a real date and not just a number. The next
    // row does the same with 31 February.
    QTest::newRow("corvelta: generation date") << "857" << 1 << 66 << QByteArray("20261301")
        << "Linha 1, colunas 066 a 073, registro A: data de geração inválida";
    QTest::newRow("corvelta: due date") << "857" << 2 << 45 << QByteArray("20260231")
        << "Linha 2, colunas 045 a 052, registro E: data de vencimento inválida";
    QTest::newRow("corvelta: amount") << "857" << 2 << 60 << QByteArray("12 45")
        << "Linha 2, colunas 053 a 067, registro E: valor do débito deve ter só algarismos";
    QTest::newRow("corvelta: currency") << "857" << 3 << 68 << QByteArray("09")
        << "Linha 3, colunas 068 a 069, registro E: código da moeda inválido (03 real, 01 UFIR)";
    QTest::newRow("corvelta: movement") << "857" << 2 << 150 << QByteArray("7")
        << "Linha 2, coluna 150, registro E: código de movimento inválido (0 débito, 1 cancelamento)";
    QTest::newRow("bb: holder type") << "001" << 2 << 130 << QByteArray("7")
        << "Linha 2, coluna 130, registro E: tipo de identificação inválido (1 CNPJ, 2 CPF)";
    QTest::newRow("santander: reserved holder") << "033" << 2 << 140 << QByteArray("9")
        << "Linha 2, colunas 130 a 149, registro E: posições reservadas devem ficar em branco";
    QTest::newRow("corvelta: trailer count") << "857" << 4 << 2 << QByteArray("000009")
        << "Linha 4, colunas 002 a 007, registro Z: o trailler informa 9 registros e o arquivo tem 4";
    // Changing the type letter changes how the whole record is read, and the message names the new
    // type F.
    QTest::newRow("corvelta: record a remittance never carries") << "857" << 2 << 1 << QByteArray("F")
        << "Linha 2, coluna 001, registro F: registro de tipo \"F\" não é enviado numa remessa";
}

void TestRemittanceCheck::faultsListed() {
    QFETCH(QString, code);
    QFETCH(int, line);
    QFETCH(int, position);
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    const BankProfile& p = *findProfile(code);
    const QStringList faults = check(p, changed(remittance(p), line, position, text));
    // Looks for the expected message among all of them, since one change can bring other faults
    // with it. On failure the whole list is printed.
    QVERIFY2(faults.contains(fault), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A validator that stops at the first fault sends the company back and forth: all are listed,
// in file order, the trailer's total too.
void TestRemittanceCheck::everyFaultIsListed() {
    const BankProfile& p = *findProfile(QStringLiteral("001"));
    QList<QByteArray> records = remittance(p);
    records = changed(records, 2, 27, "    ");
    records = changed(records, 2, 45, "20261232");
    records = changed(records, 3, 53, "000000000099999");
    const QStringList faults = check(p, records);
    // Three errors and one warning: texts() holds both kinds in one list, in the order of the
    // lines and, within a line, of the columns.
    QCOMPARE(faults.size(), 4);
    QVERIFY(faults[0].startsWith(QStringLiteral("Linha 2, colunas 027 a 030")));
    // The agency's change fails the account's check digit too, which BB's rule only warns about.
    QCOMPARE(faults[1], QStringLiteral("Linha 2, colunas 031 a 044, registro E: aviso: conta inválida (dígito verificador)"));
    QVERIFY(faults[2].startsWith(QStringLiteral("Linha 2, colunas 045 a 052")));
    QVERIFY(faults[3].startsWith(QStringLiteral("Linha 4, colunas 008 a 024, registro Z: o trailler informa o valor total")));
}

// Headers and debits written as real files and other libraries write them, each as a bank reads
// them: no error.
void TestRemittanceCheck::realFilesPass_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("bb: name in mixed case, version 05") << "001" << 1 << 46 << QByteArray("Banco do Brasil     ");
    QTest::newRow("bb: name of a library") << "001" << 1 << 46 << QByteArray("Banco do Brasil S.A.");
    QTest::newRow("bb: version 04") << "001" << 1 << 80 << QByteArray("04");
    // Fourteen digits fill the whole account field, zeros in front, where the writer's own form
    // ends in blanks.
    QTest::newRow("bb: account zero-filled") << "001" << 2 << 31 << QByteArray("00000010532718");
    // ISO-8859-1 bytes, one per accented letter, so the text has the field's 17 columns. The first
    // literal is split because the B after \xc9 would be read as one more hex digit of the escape.
    QTest::newRow("bb: service with accents") << "001" << 1 << 82 << QByteArray("D\xc9" "BITO AUTOM\xc1" "TICO");
    QTest::newRow("bb: test file") << "001" << 1 << 146 << QByteArray("TESTE");
    QTest::newRow("sicredi: version 04") << "748" << 1 << 80 << QByteArray("04");
    QTest::newRow("sicredi: central") << "748" << 1 << 46 << QByteArray("SICREDI CENTRAL     ");
    QTest::newRow("caixa: its own name") << "104" << 1 << 46 << QByteArray("CAIXA               ");
    // Eighteen bytes from column 99 on: the 16 digits of the account up to 114, then a T in 115
    // and another in 116, the environment column.
    QTest::newRow("caixa: commitment account and test") << "104" << 1 << 99 << QByteArray("148700100001234" "5TT");
    QTest::newRow("caixa: registration of an optant") << "104" << 2 << 150 << QByteArray("5");
}

void TestRemittanceCheck::realFilesPass() {
    QFETCH(QString, code);
    QFETCH(int, line);
    QFETCH(int, position);
    QFETCH(QByteArray, text);
    const BankProfile& p = *findProfile(code);
    // The changed line's own check digit is not what is judged here.
    QList<QByteArray> records = changed(remittance(p), line, position, text);
    RemittanceCheck c(p);
    for (const QByteArray& r : records) c.add(r);
    c.finish();
    // clean() lets warnings through, such as that for a check digit. Only errors fail a row here.
    QVERIFY2(c.clean(), qPrintable(c.texts().join(QLatin1Char('\n'))));
}

// What only some sources say, or a bank's rule only warns about, is listed as a warning: the file
// is still clean.
void TestRemittanceCheck::warningsListed_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("agreements");
    QTest::addColumn<QString>("warning");

    QTest::newRow("bb: check digit") << "001" << 3 << 31 << QByteArray("20045671") << QStringList()
        << "Linha 3, colunas 031 a 044, registro E: aviso: conta inválida (dígito verificador)";
    QTest::newRow("caixa: check digit") << "104" << 2 << 31 << QByteArray("10532710") << QStringList()
        << "Linha 2, colunas 031 a 044, registro E: aviso: conta inválida (dígito verificador)";
    // An empty text asks warningsListed() to repeat the line before instead of overwriting
    // columns. The position is not used then.
    QTest::newRow("santander: debit sent twice") << "033" << 3 << 31 << QByteArray() << QStringList()
        << "Linha 3, colunas 027 a 067, registro E: aviso: débito repetido: mesma agência, conta, vencimento e valor da linha 2";
    // What the header holds when the company has no commitment account: no agency, no account.
    QTest::newRow("caixa: commitment account of zeros") << "104" << 1 << 99 << QByteArray("0000000000000000") << QStringList()
        << "Linha 1, colunas 099 a 114, registro A: aviso: conta do compromisso em zeros (a empresa não tem a conta do compromisso cadastrada)";
    // A cancellation names the debit by this number: two debits with one number are ambiguous.
    QTest::newRow("caixa: scheduling number twice") << "104" << 3 << 130 << QByteArray("000001") << QStringList()
        << "Linha 3, colunas 130 a 135, registro E: aviso: número do agendamento repetido: o mesmo da linha 2";
    // With several agreements given the message speaks of no registered company. With a single
    // one, as in the next row, it names that one as the company's.
    QTest::newRow("bb: agreement of no company") << "001" << 1 << 3 << QByteArray("9999") << QStringList{"4321", "555"}
        << "Linha 1, colunas 003 a 022, registro A: aviso: convênio \"9999\" não é o de nenhuma empresa cadastrada";
    // Writes the agreement the header already has, so the record stays as it was. The warning
    // comes from the list of agreements alone.
    QTest::newRow("bb: agreement of another company") << "001" << 1 << 3 << QByteArray("4321") << QStringList{"555"}
        << "Linha 1, colunas 003 a 022, registro A: aviso: convênio \"4321\" não é o da empresa (\"555\")";
}

void TestRemittanceCheck::warningsListed() {
    QFETCH(QString, code);
    QFETCH(int, line);
    QFETCH(int, position);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, agreements);
    QFETCH(QString, warning);
    const BankProfile& p = *findProfile(code);
    QList<QByteArray> records = remittance(p);
    if (text.isEmpty()) {
        // The line before, again, with its own record number.
        QByteArray again = records[line - 2];
        if (p.recordSequence) again.replace(143, 6, QByteArray::number(line - 1).rightJustified(6, '0'));
        records[line - 1] = again;
        // Both debits are now of 12345, so the trailer must say 24690 or its total would be an
        // error. The old trailer is still in the list, so size() is already the full count of 4.
        records.last() = p.trailer(records.size(), 12345 * 2);
    } else {
        records = changed(records, line, position, text);
    }
    RemittanceCheck c(p);
    if (!agreements.isEmpty()) c.setAgreements(agreements);
    for (const QByteArray& r : records) c.add(r);
    c.finish();
    QVERIFY2(c.texts().contains(warning), qPrintable(c.texts().join(QLatin1Char('\n'))));
    QVERIFY2(c.clean(), qPrintable(c.texts().join(QLatin1Char('\n'))));
    // Exactly one, so the change has stirred up nothing besides the warning looked for.
    QCOMPARE(c.warningCount(), 1);
    QCOMPARE(c.countText(), QStringLiteral("nenhum erro, 1 aviso(s)"));

    // The remittance run judges errors only.
    RemittanceCheck run(p, RemittanceCheck::Scope::Errors);
    if (!agreements.isEmpty()) run.setAgreements(agreements);
    for (const QByteArray& r : records) run.add(r);
    run.finish();
    // The same records and agreements under Scope::Errors count nothing at all, so a warning
    // cannot stop a remittance.
    QCOMPARE(run.faultCount(), 0);
}

void TestRemittanceCheck::fileShape() {
    const BankProfile& p = corveltaProfile();
    QList<QByteArray> records = remittance(p);
    // Three characters short, 147 of 150. The message gives the length found and names the whole
    // record as its columns.
    records[2].chop(3);
    QStringList faults = check(p, records);
    QVERIFY(faults.contains(QStringLiteral("Linha 3, colunas 001 a 150, registro E: o registro tem 147 caracteres; deve ter 150")));

    records = remittance(p);
    records.removeLast();
    faults = check(p, records);
    QCOMPARE(faults.last(), QStringLiteral("Linha 3, coluna 001, registro E: o último registro deve ser o trailler (Z)"));

    records = remittance(p);
    // Swaps the header with the first debit. Each of the two misplaced records gets its own
    // message.
    records.move(0, 1);
    faults = check(p, records);
    QVERIFY(faults.contains(QStringLiteral("Linha 1, coluna 001, registro E: o primeiro registro deve ser o header (A)")));
    QVERIFY(faults.contains(QStringLiteral("Linha 2, coluna 001, registro A: o header (A) deve ser o primeiro registro do arquivo")));

    // finish() without any add() stands for an empty file. There is no record to speak of, so the
    // message names no type.
    RemittanceCheck empty(p);
    empty.finish();
    QCOMPARE(empty.texts(), QStringList{QStringLiteral("Linha 1, colunas 001 a 150: arquivo vazio")});
}

// Runs without a window system. The .moc file has to be included since the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestRemittanceCheck)
#include "tst_remittancecheck.moc"
