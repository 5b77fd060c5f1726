/*
 * Puts return files through ReturnProcessor and checks its three effects: the status and messages,
 * the database rows, and where the file ends up. A typical test builds a TestEnv, fills its
 * database with returnFixture(), writes a file into the return folder and calls process(). An
 * applied file is copied to Retornos, recorded in ZAV_Ret_Aplicado and then moved to Ret_Proc.
 * identityOf() and recordsHash() work out the expected hashes on their own, so that the recorded
 * ones are compared with something the processor did not compute.
 */
#include <QtTest>

#include "ReturnFixture.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Retorno.h"
#include "store/CompanyFolder.h"
#include "store/FileTransfer.h"
#include "store/Installation.h"

#include <thread>

using namespace zav;
using namespace zav::test;
using zav::bankfiles::ReturnOutcome;
using zav::bankfiles::ReturnProcessor;
using zav::bankfiles::ReturnStatus;

namespace {

// Keeps the last figures reported during a run. Both start at -1, so a call that never came cannot
// be taken for a count of zero.
struct Recorder : bankfiles::ReturnProgress {
    qint64 total = -1;
    qint64 last = -1;
    void started(qint64 lines) override { total = lines; }
    void advanced(qint64 counter, qint64) override { last = counter; }
};

QString retorno(TestEnv& env, const QString& name) {
    return env.context().params.retorno + QLatin1Char('/') + name;
}

// Two C records for ANA's account, which has two unanswered debits (rows 1 and 3): a file
// applied twice would find no unanswered row the second time, so the C records are what shows
// a second application; an F record for row 2 and a B record for ANA besides.
QList<QByteArray> twoOccurrenceRecords(int nsa = 90) {
    // The trailer counts itself and the header, so these five records need trailer(5). A wrong
    // count would have the file refused as incomplete.
    return {
        returnHeader("4321", nsa),
        accountRecord('C', "0001234566"),
        resultRecord("2", "01"),
        accountRecord('B', "0001234566", "20240305", '1'),
        trailer(5),
    };
}

// Lines end in CR LF unless joinLines() is told otherwise. Other tests rely on it when they
// replace these line ends.
QByteArray twoOccurrences(int nsa = 90) { return joinLines(twoOccurrenceRecords(nsa)); }

// Name, size, the every-record hash (rows of an earlier version) and the identity.
QStringList appliedRows(store::Database& db) {
    QStringList rows;
    // In the order of rowid, so the first line returned is the row that was there first.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT RA_Nm_Arquivo, RA_Tamanho, RA_Hash, RA_Identidade FROM ZAV_Ret_Aplicado "
        "ORDER BY rowid"));
    while (st.next()) {
        QStringList cells;
        // A missing value is spelled NULL, which keeps it apart from an empty text in the
        // comparisons.
        for (int c = 0; c < 4; ++c) cells << (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The identity a return is known by: SHA-256 over, per record the run applies, its 150
// characters (the header: positions 1-22 and the NSA, 74-79), each ended by LF.
QString identityOf(const QList<QByteArray>& records) {
    QByteArray text;
    for (const QByteArray& r : records) {
        // Of the header only the agreement side and the file number count. The company name in 23
        // to 42 and the generation date in 66 to 73 are left out, so a file sent again with a new
        // date keeps its identity. Trailer and other record types do not count either.
        if (r.startsWith('A')) text += r.left(22) + r.mid(73, 6) + '\n';
        else if (r.startsWith('B') || r.startsWith('C') || r.startsWith('F')) text += r + '\n';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The every-record hash an earlier version knew a return by: SHA-256 of its records, each
// ended by LF.
QString recordsHash(const QByteArray& crlfLines) {
    // replace() edits in place, so it works on a copy of the const argument. With CR LF turned
    // into LF each record is ended by one byte, as the hash requires.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(crlfLines).replace("\r\n", "\n"),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// Puts the file-writing test switches back when the test ends. A failing QCOMPARE returns from the
// function at once, so a reset written at the end of the test would be skipped and the tests after
// it would run with broken writes.
struct Seams {
    ~Seams() {
        store::filetesting::failWritesAfter(-1);
        store::filetesting::moveAcrossFileSystems(false);
    }
};

}  // namespace

// The tests use environments of their own, with their own folders and database, so they can run in
// any order or singly.
class TestRetorno : public QObject {
    Q_OBJECT
private slots:
    void returnFolderCheck_data();
    void returnFolderCheck();
    void noFileChosen();
    void headerRefusals_data();
    void headerRefusals();
    void acceptsTheAgreementItsRemittanceCarried_data();
    void acceptsTheAgreementItsRemittanceCarried();
    void appliesEveryRecordKind();
    void resultsBeforeAnyHeaderGetZero();
    void recordsTakeEffectInTheFilesOrder_data();
    void recordsTakeEffectInTheFilesOrder();
    void lineEndsAndCodePage_data();
    void lineEndsAndCodePage();
    void nameAlreadyInRetProcMovesBesideIt();
    void reportFilesAreMoved_data();
    void reportFilesAreMoved();
    void interruptedRunLeavesNothingAndRerunMatches();
    void appliedFileIsNotAppliedAgain_data();
    void appliedFileIsNotAppliedAgain();
    void aNewNsaIsANewFile();
    void rowsOfAnEarlierVersionStillAnswer_data();
    void rowsOfAnEarlierVersionStillAnswer();
    void trailerTotalIsReported_data();
    void trailerTotalIsReported();
    void otherRecordsAreReported();
    void incompleteFileIsRefusedWhole_data();
    void incompleteFileIsRefusedWhole();
    void failedCopiesAreReported_data();
    void failedCopiesAreReported();
    void twoRunsAtOnceApplyOnce();
    void counterText();
};

void TestRetorno::returnFolderCheck_data() {
    QTest::addColumn<bool>("create");
    QTest::newRow("yes creates it") << true;
    QTest::newRow("no refuses") << false;
}

void TestRetorno::returnFolderCheck() {
    QFETCH(bool, create);
    TestEnv env;
    env.context().params.retorno = env.path(QStringLiteral("gone/retorno"));
    // The answer is scripted before the call, because the question is asked inside
    // checkReturnFolder().
    env.dialogs().answer(create ? Answer::Yes : Answer::No);
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.checkReturnFolder(), create);
    QCOMPARE(QFileInfo(env.context().params.retorno).isDir(), create);
    const auto& shown = env.dialogs().shown();
    QCOMPARE(shown.first().message.title, QStringLiteral("Diretório não encontrado"));
    QCOMPARE(shown.first().message.buttons, Buttons::YesNo);
    // Yes ends with the question alone. No brings a second message, which explains why the run is
    // cancelled.
    QCOMPARE(shown.size(), create ? 1 : 2);
    if (!create)
        QCOMPARE(env.dialogs().lastText(),
                 QStringLiteral("O Processo de retorno dos arquivos não poderá ser feito sem o "
                                "diretório de Retorno do EDI. Retorne com o diretório. Processo "
                                "de retorno cancelado."));
    // Once the folder is there nothing is asked.
    env.dialogs().clear();
    if (create)
        QVERIFY(processor.checkReturnFolder());
    // Counts only where the folder was created: after a refusal the second check is not made and
    // the condition holds by itself.
    QVERIFY(!create || env.dialogs().shown().isEmpty());
}

void TestRetorno::noFileChosen() {
    TestEnv env;
    returnFixture(env);
    ReturnProcessor processor(env.context(), env.dialogs());
    // An empty path means that the user picked nothing. That is told as information, not as an
    // error.
    QCOMPARE(processor.process(QString()).status, ReturnStatus::NoFile);
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("Não há arquivo selecionado."));
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Information);
}

void TestRetorno::headerRefusals_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("chosen");  // the fixture's company is the run's
    QTest::addColumn<QString>("message");
    const QString notDebit =
        QStringLiteral("Este arquivo não é de Débito Automático...\rEdite o arquivo e verifique.");
    const QString other =
        QStringLiteral("Este retorno não pertence a\rEmpresa cadastrada neste aplicativo...");
    // The arguments are agreement, file number, the remittance code of column 2 and the service.
    // The code is the '2' of a return, so only the service name is wrong here.
    QTest::newRow("other service")
        << returnHeader("4321", 1, '2', "DEBITO AUTOMATICA") << true << notDebit;
    // A file without any line gets the message about the service, as there is no header text to
    // recognise.
    QTest::newRow("empty file") << QByteArray() << true << notDebit;
    QTest::newRow("a remittance")
        << returnHeader("4321", 1, '1') << true
        << QStringLiteral("Este arquivo não é um retorno...\rEdite o arquivo e verifique.");
    // Differs from 4321 in the fourth digit, the last of those compared.
    QTest::newRow("another agreement") << returnHeader("4322") << true << other;
    QTest::newRow("agreement shorter than four") << returnHeader("432") << true << other;
    // The header itself is good. The refusal comes from the run having no company to compare it
    // with.
    QTest::newRow("no company chosen in the run") << returnHeader() << false << other;
}

void TestRetorno::headerRefusals() {
    QFETCH(QByteArray, header);
    QFETCH(bool, chosen);
    QFETCH(QString, message);
    TestEnv env;
    store::Database& db = returnFixture(env);
    if (!chosen)
        env.context().selectCompany(Company{});
    // Taken after the fixture and before the run, for comparison with what is left afterwards.
    const QStringList before = tableRows(db);
    const QString path = retorno(env, QStringLiteral("R1.Dbt"));
    // The row without a header must give a file of zero bytes, so joinLines() is passed over: it
    // would add the other records.
    writeFile(path, header.isEmpty() ? header : joinLines({header, resultRecord("1"), trailer(3)}));
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Refused);
    // Exactly one message: the checks end at the first that fails.
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QCOMPARE(env.dialogs().shown().last().message.title, QStringLiteral("Mensagem"));
    // A refusal leaves no trace: the rows are as before, the file stays in the return folder, and
    // neither Retornos nor Ret_Proc gets a copy.
    QCOMPARE(tableRows(db), before);
    QVERIFY(QFile::exists(path));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Retornos/R1.Dbt"))));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Ret_Proc/R1.Dbt"))));
}

void TestRetorno::acceptsTheAgreementItsRemittanceCarried_data() {
    // The remittance header carries the agreement's digits, blank-padded; the bank echoes them.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("echoed");
    // 432199 and 432100 part at the fifth digit. The first four agree, and that is enough.
    QTest::newRow("six digits, first four compared") << "432199" << QByteArray("432100");
    // Fewer than four digits are accepted when the company's own agreement is that short. In
    // headerRefusals() the same 432 is refused, since the company there has a longer one.
    QTest::newRow("three digits") << "432" << QByteArray("432");
    // The separator is kept in the table but not sent, so the comparison goes by digits: 12.345
    // becomes 12345.
    QTest::newRow("with a separator") << "12.345" << QByteArray("12345");
}

void TestRetorno::acceptsTheAgreementItsRemittanceCarried() {
    QFETCH(QString, stored);
    QFETCH(QByteArray, echoed);
    TestEnv env;
    store::Database& db = returnFixture(env);
    QVERIFY(db.prepare(QStringLiteral("UPDATE ZAV_Empresa SET EM_Cod_Convenio = ?1"))
                .bindAll(stored)
                .exec());
    // Lot 37 sent from the company's folder of that agreement.
    writeFile(env.path(QStringLiteral("Remessas/") + store::companyFolderName(stored) +
                       QStringLiteral("/DAAB0037.txt")),
              "sent");
    const QString path = retorno(env, QStringLiteral("OWN.Dbt"));
    // The echoed agreement is the only thing that could have this file refused: the service, the
    // return code and the trailer's count of 3 are in order.
    writeFile(path, joinLines({returnHeader(echoed), resultRecord("1"), trailer(3)}));
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
}

// Each record kind changes its row; a record that finds nothing it may change is named in the
// closing message, and the others are applied all the same.
void TestRetorno::appliesEveryRecordKind() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QString path = retorno(env, QStringLiteral("RET0077.Dbt"));
    const QByteArray bytes = joinLines({
        returnHeader("4321", 77),
        resultRecord("2", "01", "20240316"),
        resultRecord("999999"),  // no such row: ANA's unanswered debit of her latest lot, 1
        resultRecord(""),        // no row given: ANA's next one, 3 (lot 36)
        resultRecord("2X"),      // ANA has no unanswered debit left
        accountRecord('B', "0001234566", "20240301", '1'),  // client ANA
        accountRecord('B', "0007654321"),                   // no such client
        accountRecord('C', "0001234566"),                   // ANA has no unanswered row left
        accountRecord('E', "0001234566"),                   // ignored
        trailer(10),
    });
    writeFile(path, bytes);
    Recorder progress;
    ReturnProcessor processor(env.context(), env.dialogs(), &progress);
    const ReturnOutcome outcome = processor.process(path);
    QCOMPARE(outcome.status, ReturnStatus::Processed);
    // All ten lines count, the ignored one and the trailer too, and the progress ends on the same
    // figure.
    QCOMPARE(outcome.lines, qint64(10));
    QCOMPARE(outcome.unapplied, qint64(3));
    QCOMPARE(progress.total, qint64(10));
    QCOMPARE(progress.last, qint64(10));
    const QStringList texts = env.dialogs().texts();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().split(QLatin1Char('\r')).mid(0, 13), (QStringList{
        "Fim do processamento do arquivo: RET0077.Dbt", "",
        "2 débito(s) efetuado(s);",
        "1 recusado(s) com o código 01 - Débito não efetuado - Insuficiência de fundos;",
        "3 registro(s) não aplicado(s).", "",
        "Atenção: 3 registro(s) não foram aplicados:",
        "linha 5: 70-129 não dão o número de um débito, e a conta 1.234.566 não tem débito sem "
        "resposta em lote enviado:",
        QString::fromLatin1(resultRecord("2X")).trimmed(),
        "linha 7: nenhum cliente tem a conta 7.654.321:",
        QString::fromLatin1(accountRecord('B', "0007654321")).trimmed(),
        "linha 8: a conta 1.234.566 não tem débito sem resposta:",
        QString::fromLatin1(accountRecord('C', "0001234566")).trimmed()}));
    // Records left over make the message critical although the file itself counts as processed.
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);

    // The first three lines are debits, with code, dates, file number and file name. The last two
    // are clients. The second client stays NULL, as the B record for 7.654.321 must not fall on
    // another account.
    QCOMPARE(tableRows(db), (QStringList{
                                "1|00|2024-03-15|2024-03-15|77|RET0077.Dbt",
                                "2|01|2024-03-16|2024-03-16|77|RET0077.Dbt",
                                "3|00|2024-03-15|2024-03-15|77|RET0077.Dbt",
                                "1.234.566|2024-03-01|1",
                                "12.345.674|NULL|NULL",
                            }));
    QVERIFY(outcome.moved);
    QVERIFY(!QFile::exists(path));
    // Retornos keeps a copy and Ret_Proc takes the file itself, both byte for byte as received.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Retornos/RET0077.Dbt"))), bytes);
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/RET0077.Dbt"))), bytes);
}

void TestRetorno::resultsBeforeAnyHeaderGetZero() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    // The first line passes the header checks without being an A record; a later A sets the NSA.
    QByteArray first = returnHeader("4321", 55);
    // Only the type letter changes. Agreement, service and return code are still in their columns,
    // and those are what the header checks read.
    first[0] = 'X';
    const QString path = retorno(env, QStringLiteral("X.cad"));
    writeFile(path,
              joinLines({first, resultRecord("1"), returnHeader("4321", 56), resultRecord("2"),
                         trailer(5)}));
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
    // The 55 of the first line is not taken over, since that line is no A record. A result read
    // before any header gets 0.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT RM_NSA_Ret FROM ZAV_Remessas "
                                                  "WHERE RM_Id = 1"))
                 .toInt(),
             0);
    // From the real header on its number applies, so the same file leaves two different numbers in
    // the rows.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT RM_NSA_Ret FROM ZAV_Remessas "
                                                  "WHERE RM_Id = 2"))
                 .toInt(),
             56);
}

// Results are applied in the order of the rows' pages, not the file's: what each record does
// must still be what it does when the records are applied one by one as the file lists them.
void TestRetorno::recordsTakeEffectInTheFilesOrder_data() {
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("rows");
    const QByteArray ana = "0001234566";
    // The result answers row 1 first, so the occurrence goes on to the account's next open debit,
    // row 3, and marks it 30. Applied the other way round it would have landed on row 1.
    QTest::newRow("a result, then an occurrence of its account")
        << QList<QByteArray>{resultRecord("1", "00"), accountRecord('C', ana)}
        << QStringList{"1|00|2024-03-15|2024-03-15|77|R.Dbt", "2|NULL|NULL|NULL|NULL|NULL",
                       "3|30|NULL|NULL|NULL|NULL"};
    // The occurrence marks row 1 with 30, then the result for row 1 replaces that code and fills
    // in the dates. Row 3 stays open, because the occurrence was already spent on row 1.
    QTest::newRow("an occurrence, then a result of its row")
        << QList<QByteArray>{accountRecord('C', ana), resultRecord("1", "02")}
        << QStringList{"1|02|2024-03-15|2024-03-15|77|R.Dbt", "2|NULL|NULL|NULL|NULL|NULL",
                       "3|NULL|NULL|NULL|NULL|NULL"};
    // Row 3 keeps 01 and 15 March. The later 02 of 16 March does not replace a result given
    // earlier in the same file.
    QTest::newRow("one row answered twice: the first answer stands")
        << QList<QByteArray>{resultRecord("3", "01"), resultRecord("1"),
                             resultRecord("3", "02", "20240316")}
        << QStringList{"1|00|2024-03-15|2024-03-15|77|R.Dbt", "2|NULL|NULL|NULL|NULL|NULL",
                       "3|01|2024-03-15|2024-03-15|77|R.Dbt"};
    // The unknown code leaves row 2 as it was. The no-break space before the 3 is skipped in
    // reading the number. Its literal is split because \xA03 would be read as one escape.
    QTest::newRow("a code outside the bank's table, a row number after a no-break space")
        << QList<QByteArray>{resultRecord("2", "\x80\xC7"), resultRecord("\xA0" "3", "01")}
        << QStringList{"1|NULL|NULL|NULL|NULL|NULL", "2|NULL|NULL|NULL|NULL|NULL",
                       "3|01|2024-03-15|2024-03-15|77|R.Dbt"};
    // The file goes backwards through the rows and each has a date and code of its own, so a
    // mix-up while sorting would show.
    QTest::newRow("rows listed from the last")
        << QList<QByteArray>{resultRecord("3", "01", "20240317"), resultRecord("2", "02"),
                             resultRecord("1", "04", "20240316")}
        << QStringList{"1|04|2024-03-16|2024-03-16|77|R.Dbt", "2|02|2024-03-15|2024-03-15|77|R.Dbt",
                       "3|01|2024-03-17|2024-03-17|77|R.Dbt"};
}

void TestRetorno::recordsTakeEffectInTheFilesOrder() {
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, rows);
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QString path = retorno(env, QStringLiteral("R.Dbt"));
    records.prepend(returnHeader("4321", 77));
    // Appended after the header is in, so that size() counts it: two records and the header make
    // 3, and the trailer itself 4.
    records.append(trailer(int(records.size()) + 1));
    writeFile(path, joinLines(records));
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
    // The debits only. None of these files has a B record, so the clients are of no interest here.
    QCOMPARE(tableRows(db).mid(0, 3), rows);
}

void TestRetorno::lineEndsAndCodePage_data() {
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("lastEnded");
    QTest::newRow("CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("LF") << QByteArray("\n") << true;
    // The last line has no end mark. It is the trailer, so losing it would have the file refused
    // as incomplete.
    QTest::newRow("LF, last line unended") << QByteArray("\n") << false;
    QTest::newRow("CR") << QByteArray("\r") << true;
    QTest::newRow("CR, last line unended") << QByteArray("\r") << false;
}

void TestRetorno::lineEndsAndCodePage() {
    QFETCH(QByteArray, end);
    QFETCH(bool, lastEnded);
    TestEnv env;
    store::Database& db = returnFixture(env);
    // ISO-8859-1 bytes in the company name and the client's identification.
    QByteArray header = returnHeader();
    // The replacement has 14 bytes like the text it covers, one byte per accented letter. The
    // fields are found by column, so a decoder that joined or dropped such bytes would shift all
    // that follows in the record.
    header.replace(22, 14, "CONSTRU\xC7\xC3O LTD");
    // 29 February of a leap year, which must be accepted as a date.
    QByteArray f = resultRecord("1", "00", "20240229");
    // Seven bytes over seven, positions 2 to 8, for the same reason as in the header.
    f.replace(1, 7, "JO\xC3O S\xC1");
    QByteArray bytes = joinLines({header, f, accountRecord('B', "0012345674"), trailer(4)}, end);
    if (!lastEnded)
        bytes.chop(end.size());
    const QString path = retorno(env, QStringLiteral("LF.dbt"));
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnOutcome outcome = processor.process(path);
    QCOMPARE(outcome.status, ReturnStatus::Processed);
    // Four lines in every row of the table: CR LF is not counted as two ends, and an unended last
    // line is not lost.
    QCOMPARE(outcome.lines, qint64(4));
    const QStringList rows = tableRows(db);
    QCOMPARE(rows.at(0), QStringLiteral("1|00|2024-02-29|2024-02-29|77|LF.dbt"));
    // The second client. Its account is read from after the accented bytes' record, so the date
    // and code show that the B line was still split off correctly.
    QCOMPARE(rows.at(4), QStringLiteral("12.345.674|2024-03-01|2"));
}

// Ret_Proc holds another file of the name: the return takes a name of its own beside it, and
// the run says so; a third one takes the next.
void TestRetorno::nameAlreadyInRetProcMovesBesideIt() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    // Both the name itself and the first one made from it are taken, so the run has to go on to
    // -3.
    writeFile(env.path(QStringLiteral("Ret_Proc/SAME.Dbt")), "older");
    writeFile(env.path(QStringLiteral("Ret_Proc/SAME-2.Dbt")), "older too");
    const QString path = retorno(env, QStringLiteral("SAME.Dbt"));
    const QByteArray bytes = joinLines({returnHeader(), resultRecord("1"), trailer(3)});
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnOutcome outcome = processor.process(path);
    QCOMPARE(outcome.status, ReturnStatus::Processed);
    QVERIFY(outcome.moved);
    // The outcome tells the new name, so that a caller need not build it again.
    QCOMPARE(outcome.movedAs, QStringLiteral("SAME-3.Dbt"));
    QVERIFY(!QFile::exists(path));
    // The file that was there first must not be overwritten: its contents are compared, not just
    // its presence.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/SAME.Dbt"))), QByteArray("older"));
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/SAME-3.Dbt"))), bytes);
    // Told after the closing message, as a message of its own.
    QCOMPARE(env.dialogs().texts().last(),
             QStringLiteral("A pasta Ret_Proc já tem um arquivo SAME.Dbt; este foi movido para lá "
                            "como SAME-3.Dbt."));
    // The row keeps the name the file came with, not the one it got in Ret_Proc.
    QCOMPARE(tableRows(db).at(0), QStringLiteral("1|00|2024-03-15|2024-03-15|77|SAME.Dbt"));
}

void TestRetorno::reportFilesAreMoved_data() {
    QTest::addColumn<QString>("folder");  // relative to the program's folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stays");
    // The ending decides, whatever its case: .Rel, .RAP and .rel are all taken as reports.
    QTest::newRow("rel from the return folder") << "edi/retorno"
                                                << "B0001.Rel" << false;
    QTest::newRow("rap from the return folder") << "edi/retorno"
                                                << "B0001.RAP" << false;
    // A report chosen in Ret_Proc itself is already where it belongs, so it stays, and the message
    // is the same.
    QTest::newRow("rel inside Ret_Proc") << "Ret_Proc"
                                         << "B0002.rel" << true;
}

void TestRetorno::reportFilesAreMoved() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, stays);
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QStringList before = tableRows(db);
    const QString path = env.path(folder + QLatin1Char('/') + name);
    // A report that looks like a return must still not touch the database.
    const QByteArray bytes = joinLines({returnHeader(), resultRecord("1")});
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnOutcome outcome = processor.process(path);
    QCOMPARE(outcome.status, ReturnStatus::Moved);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QStringLiteral("Retorno Processado, Arquivo Transferido.")});
    QCOMPARE(env.dialogs().shown().last().message.title, kAppTitle);
    QCOMPARE(QFile::exists(path), stays);
    // In the row for Ret_Proc this is the chosen file itself: moving it onto its own name must not
    // have emptied or removed it.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/") + name)), bytes);
    // Only returns are copied to Retornos, reports are not.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Retornos/") + name)));
    QCOMPARE(tableRows(db), before);
}

void TestRetorno::interruptedRunLeavesNothingAndRerunMatches() {
    // Two C records for an account with two unanswered rows: applied once they mark both rows;
    // a half run applied and then repeated would leave no unanswered row for a later one.
    const QByteArray bytes = joinLines({
        returnHeader("4321", 80),
        accountRecord('C', "0001234566"),
        resultRecord("2", "02"),
        accountRecord('C', "0001234566"),
        accountRecord('B', "0001234566", "20240302", '2'),
        accountRecord('C', "0012345674"),
        trailer(7),
    });

    QStringList expected;
    {
        // An undisturbed run in an environment of its own gives the rows to compare with. The
        // block ends it before the second environment is made.
        TestEnv once;
        store::Database& db = returnFixture(once);
        writeFile(retorno(once, QStringLiteral("R.Dbt")), bytes);
        ReturnProcessor processor(once.context(), once.dialogs());
        QCOMPARE(processor.process(retorno(once, QStringLiteral("R.Dbt"))).status,
                 ReturnStatus::Processed);
        expected = tableRows(db);
    }
    // Pins the reference down as well. Otherwise two runs that were wrong in the same way would
    // agree with each other.
    QCOMPARE(expected.mid(0, 4),
             (QStringList{"1|30|NULL|NULL|NULL|NULL", "2|02|2024-03-15|2024-03-15|80|R.Dbt",
                          "3|30|NULL|NULL|NULL|NULL", "1.234.566|2024-03-02|2"}));

    TestEnv env;
    store::Database& db = returnFixture(env);
    const QStringList before = tableRows(db);
    const QString path = retorno(env, QStringLiteral("R.Dbt"));
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    // The failure comes after the header, both C records of the first account and the F between
    // them, so there is something to undo.
    processor.setFailureAfterLines(4);
    const ReturnOutcome broken = processor.process(path);
    QCOMPARE(broken.status, ReturnStatus::Failed);
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QCOMPARE(env.dialogs().lastText(), broken.error);
    // All or nothing: the rows are as if the file had never been opened, and the file still lies
    // whole in the return folder.
    QCOMPARE(tableRows(db), before);
    QCOMPARE(fileBytes(path), bytes);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Ret_Proc/R.Dbt"))));

    // Zero switches the failure off again. The same processor goes on, so nothing of the broken
    // run may linger in it either.
    processor.setFailureAfterLines(0);
    // Processed, not AlreadyApplied: the record that the file was applied must have been undone
    // together with the rows.
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
    QCOMPARE(tableRows(db), expected);
    QVERIFY(!QFile::exists(path));
}

void TestRetorno::appliedFileIsNotAppliedAgain_data() {
    QTest::addColumn<QString>("how");  // how the applied file comes back to the return folder
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("movedAs");  // the name the second takes in Ret_Proc
    // The file is taken back out of Ret_Proc, so its name is free there and the second move can
    // use it again.
    QTest::newRow("left behind by a crash before the move")
        << "crash" << "R1.Dbt"
        << "O arquivo R1.Dbt já foi processado em %D; não foi processado de novo." << "R1.Dbt";
    // Here the first file is still in Ret_Proc, so the second one gets the name R1-2.Dbt and the
    // run tells it in a second message.
    QTest::newRow("sent again under its name, taken in Ret_Proc by the first")
        << "same name" << "R1.Dbt"
        << "O arquivo R1.Dbt já foi processado em %D; não foi processado de novo."
        << "R1-2.Dbt";
    // An empty last column means that the file keeps the name it came with. The message adds the
    // name under which the return was first applied.
    QTest::newRow("the same file under another name")
        << "renamed" << "R1-COPIA.Dbt"
        << "O arquivo R1-COPIA.Dbt já foi processado (como R1.Dbt) em %D; não foi processado "
           "de novo."
        << "";
    QTest::newRow("the same records with CR line ends and a blank line")
        << "line ends" << "R1-CR.Dbt"
        << "O arquivo R1-CR.Dbt já foi processado (como R1.Dbt) em %D; não foi processado "
           "de novo."
        << "";
    // Sent again by the bank in another shape: the same agreement, NSA and applied records.
    for (const char* how : {"blanks", "date", "x record", "all three"}) {
        // Builds the name from the kind of change, with hyphens for blanks: "x record" gives
        // R1-x-record.Dbt. arg() fills in %1 only, so %D stays in the text until the test puts the
        // date there.
        const QString name = QStringLiteral("R1-%1.Dbt").arg(QString::fromLatin1(how).replace(' ', '-'));
        QTest::newRow(QByteArray("sent again: ") + how)
            << how << name
            << QStringLiteral("O arquivo %1 já foi processado (como R1.Dbt) em %D; não foi "
                              "processado de novo.").arg(name)
            << "";
    }
}

// The return of twoOccurrences() in the shape a re-sending gives it.
QByteArray reshaped(const QString& how) {
    QList<QByteArray> records = twoOccurrenceRecords();
    const bool all = how == QLatin1String("all three");
    // Touches only header columns that identityOf() leaves out: 66 to 73 and 23 to 42. The
    // agreement and the file number stay, so the file must still be recognised.
    if (how == QLatin1String("date") || all) {
        records[0].replace(65, 8, "20240402");  // the generation date
        records[0].replace(22, 20, "EMPRESA TESTE LTDA  ");  // and the name, shown only
    }
    if (how == QLatin1String("x record") || all) {
        // An agency list record, which the run ignores, counted by the trailer.
        records.insert(4, record('X', {{2, "0001"}, {6, "AGENCIA CENTRO"}, {101, "A"}}));
        records.last() = trailer(6);
    }
    if (how == QLatin1String("blanks") || all) {
        // Comes after the other changes, so that "all three" strips those records too. A record
        // that has lost its trailing blanks must count as the same 150 characters.
        for (QByteArray& r : records) {
            while (r.endsWith(' ')) r.chop(1);
        }
        return joinLines(records, "\n");
    }
    return joinLines(records);
}

void TestRetorno::appliedFileIsNotAppliedAgain() {
    QFETCH(QString, how);
    QFETCH(QString, secondName);
    QFETCH(QString, message);
    QFETCH(QString, movedAs);
    if (movedAs.isEmpty()) movedAs = secondName;
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QByteArray bytes = twoOccurrences();
    const QString path = retorno(env, QStringLiteral("R1.Dbt"));
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
    const QStringList once = tableRows(db);
    // Row 3 is the telltale: it is open after one application, and a second one would mark it 30.
    QCOMPARE(once.mid(0, 3), (QStringList{"1|30|NULL|NULL|NULL|NULL",
                                          "2|01|2024-03-15|2024-03-15|90|R1.Dbt",
                                          "3|NULL|NULL|NULL|NULL|NULL"}));
    // A newly written row has no every-record hash, only the identity.
    const QStringList recorded{QStringLiteral("R1.Dbt|") + QString::number(bytes.size()) +
                               QStringLiteral("|NULL|") + identityOf(twoOccurrenceRecords())};
    QCOMPARE(appliedRows(db), recorded);

    const QString second = retorno(env, secondName);
    const bool reshapes = !QStringList{"crash", "same name", "renamed", "line ends"}.contains(how);
    // For "line ends" CR takes the place of CR LF, and a line of two blanks is added. That line
    // must not count as a record, since the trailer still says 5.
    const QByteArray secondBytes = how == QLatin1String("line ends")
                                       ? QByteArray(bytes).replace("\r\n", "\r") + "  \r"
                                   : reshapes ? reshaped(how)
                                              : bytes;
    // Makes sure that the second file really differs in the rows that are meant to differ, and is
    // the same in the others.
    QCOMPARE(secondBytes == bytes, !reshapes && how != QLatin1String("line ends"));
    // A rename and not a copy, so that Ret_Proc is empty of it, just as if the move had never
    // happened.
    if (how == QLatin1String("crash"))  // as if the run had ended between commit and move
        QVERIFY(QFile::rename(env.path(QStringLiteral("Ret_Proc/R1.Dbt")), second));
    else
        writeFile(second, secondBytes);
    QCOMPARE(QFile::exists(second), true);
    env.dialogs().clear();
    const ReturnOutcome again = processor.process(second);
    QCOMPARE(again.status, ReturnStatus::AlreadyApplied);
    // One line, and nothing written: row 3, still unanswered, would be the next C record's.
    message.replace(QStringLiteral("%D"),
                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(" às "));
    // One line, and one more when the name was taken.
    const QStringList texts = env.dialogs().texts();
    // The second message appears only when the file had to take another name in Ret_Proc.
    QCOMPARE(texts.size(), movedAs == secondName ? 1 : 2);
    // The time of day cannot be foreseen, so the text is compared up to " às " with today's date
    // and then from the time's end on.
    QVERIFY2(texts.first().startsWith(message.section(QStringLiteral(" às "), 0, 0)),
             qPrintable(texts.first()));
    QVERIFY(texts.first().endsWith(message.section(QStringLiteral(" às "), 1)));
    // The message is a single line: the closing report with its counts must not appear for a file
    // that was not applied.
    QVERIFY(!texts.first().contains(QLatin1Char('\r')));
    QCOMPARE(env.dialogs().shown().first().message.icon, Icon::Information);
    // Neither the debits nor the list of applied files has changed. The second file gets no row of
    // its own there.
    QCOMPARE(tableRows(db), once);
    QCOMPARE(appliedRows(db), recorded);
    // Moved as a processed file is, beside the first when its name is taken in Ret_Proc.
    QVERIFY(again.moved);
    QVERIFY(!QFile::exists(second));
    // Compared with the bytes of the second file, which for a reshaped one are not those of the
    // first.
    QCOMPARE(fileBytes(env.path(QStringLiteral("Ret_Proc/")) + movedAs), secondBytes);
}

void TestRetorno::aNewNsaIsANewFile() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    ReturnProcessor processor(env.context(), env.dialogs());
    // Only the file number differs between the two files, 90 and 91, and it is part of the
    // identity.
    writeFile(retorno(env, QStringLiteral("R1.Dbt")), twoOccurrences(90));
    QCOMPARE(processor.process(retorno(env, QStringLiteral("R1.Dbt"))).status,
             ReturnStatus::Processed);
    // The same records under the next file number: the bank's next return, applied. Its C
    // record finds row 3, the account's one debit still unanswered.
    writeFile(retorno(env, QStringLiteral("R2.Dbt")), twoOccurrences(91));
    QCOMPARE(processor.process(retorno(env, QStringLiteral("R2.Dbt"))).status,
             ReturnStatus::Processed);
    // Row 2 now shows 91 and R2.Dbt: a result in a later return replaces that of an earlier one,
    // whereas within one file the first stands. Row 3 has been marked by the second C record.
    QCOMPARE(tableRows(db).mid(0, 3), (QStringList{"1|30|NULL|NULL|NULL|NULL",
                                                   "2|01|2024-03-15|2024-03-15|91|R2.Dbt",
                                                   "3|30|NULL|NULL|NULL|NULL"}));
    QCOMPARE(appliedRows(db).size(), 2);
}

void TestRetorno::rowsOfAnEarlierVersionStillAnswer_data() {
    QTest::addColumn<QString>("copyKept");  // where the program kept its copy of R1.Dbt
    QTest::addColumn<bool>("reshape");      // sent again with trailing blanks stripped
    QTest::addColumn<bool>("known");
    // An unchanged file is found by its every-record hash alone, without any copy.
    QTest::newRow("as it was, no copy kept") << "" << false << true;
    QTest::newRow("as it was, copy in Retornos") << "Retornos" << false << true;
    // Without its trailing blanks the file has another every-record hash. It can be matched only
    // through the copy, from which the identity of the earlier return can be worked out.
    QTest::newRow("blanks stripped, copy in Retornos") << "Retornos" << true << true;
    QTest::newRow("blanks stripped, copy in Ret_Proc") << "Ret_Proc" << true << true;
    // A file of that name is there, but its records do not give the hash in the row. It must not
    // lend its identity, so the return counts as new.
    QTest::newRow("blanks stripped, a copy that is another file")
        << "other" << true << false;
}

void TestRetorno::rowsOfAnEarlierVersionStillAnswer() {
    QFETCH(QString, copyKept);
    QFETCH(bool, reshape);
    QFETCH(bool, known);
    TestEnv env;
    store::Database& db = returnFixture(env);
    // R1.Dbt applied by an earlier version: its row holds the hash of every record only.
    const QByteArray bytes = twoOccurrences();
    // Stands in for the mark the earlier run had left on row 1.
    QVERIFY(db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '30' WHERE "
                                      "RM_Id = 1"))
                .exec());
    // Names no RA_Identidade, as a row from before that column was used. The date and time given
    // here come back in the message below.
    QVERIFY(db.prepare(QStringLiteral(
                           "INSERT INTO ZAV_Ret_Aplicado (RA_Nm_Arquivo, RA_Tamanho, RA_Hash, "
                           "RA_Dta_Processamento, RA_Hra_Processamento) VALUES "
                           "('R1.Dbt', ?1, ?2, '2024-03-20', '10:00:00')"))
                .bindAll(bytes.size(), recordsHash(bytes))
                .exec());
    // The same records under file number 12 instead of 90, so both hashes come out different.
    if (copyKept == QLatin1String("other"))
        writeFile(env.path(QStringLiteral("Retornos/R1.Dbt")), twoOccurrences(12));
    else if (!copyKept.isEmpty())
        writeFile(env.path(copyKept + QStringLiteral("/R1.Dbt")), bytes);
    const QStringList before = tableRows(db);

    const QString path = retorno(env, QStringLiteral("R1-DE-NOVO.Dbt"));
    writeFile(path, reshape ? reshaped(QStringLiteral("blanks")) : bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnStatus status = processor.process(path).status;
    QCOMPARE(status, known ? ReturnStatus::AlreadyApplied : ReturnStatus::Processed);
    if (known) {
        QCOMPARE(tableRows(db), before);
        // Date and time are those stored in the row, not those of this run, and the seconds are
        // dropped.
        QCOMPARE(env.dialogs().lastText(),
                 QStringLiteral("O arquivo R1-DE-NOVO.Dbt já foi processado (como R1.Dbt) em "
                                "20/03/2024 às 10:00; não foi processado de novo."));
    }
    // The earlier row keeps its hash; once its copy was read it carries the identity too.
    const QStringList rows = appliedRows(db);
    // Expected wherever a genuine copy was kept, even when the file had already been known by its
    // old hash.
    const QString identity = copyKept == QLatin1String("Retornos") ||
                                     copyKept == QLatin1String("Ret_Proc")
                                 ? identityOf(twoOccurrenceRecords())
                                 : QString();
    QCOMPARE(rows.first(), QStringLiteral("R1.Dbt|%1|%2|%3")
                               .arg(bytes.size())
                               .arg(recordsHash(bytes), identity));
    // A known file adds no row; one that counts as new gets its own beside the old one.
    QCOMPARE(rows.size(), known ? 1 : 2);
}

void TestRetorno::trailerTotalIsReported_data() {
    QTest::addColumn<QByteArray>("total");  // Z 8-24
    QTest::addColumn<QString>("closing");
    // The two F records carry 12,34 each: one debited, one refused.
    const QString end = QStringLiteral(
        "Fim do processamento do arquivo: R.Dbt\r\r1 débito(s) efetuado(s);\r1 recusado(s) com o código "
        "01 - Débito não efetuado - Insuficiência de fundos;\r0 registro(s) não aplicado(s).");
    // 1234 + 1234 = 2468 centavos. The refused debit counts as well: the trailer adds up the
    // records, not the money received.
    QTest::newRow("agrees") << QByteArray("00000000000002468") << end;
    // Seventeen blanks mean that no total was given, so there is nothing to compare and no remark.
    QTest::newRow("left blank") << QByteArray(17, ' ') << end;
    // Only the first debit is in this total. The message shows both amounts with a decimal comma,
    // 12,34 and 24,68.
    QTest::newRow("differs")
        << QByteArray("00000000000001234")
        << end + QStringLiteral("\r\rAtenção: o valor total não confere: o trailler informa o "
                                "valor total 12,34 e o arquivo soma 24,68.");
}

void TestRetorno::trailerTotalIsReported() {
    QFETCH(QByteArray, total);
    QFETCH(QString, closing);
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QString path = retorno(env, QStringLiteral("R.Dbt"));
    // The trailer is put together by hand to set its total, with 4 as the count, so that the file
    // passes as complete.
    writeFile(path, joinLines({returnHeader(), resultRecord("1"), resultRecord("2", "01"),
                               record('Z', {{2, "000004"}, {8, total}})}));
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnOutcome outcome = processor.process(path);
    // Applied either way: the debits were made as the records say.
    QCOMPARE(outcome.status, ReturnStatus::Processed);
    QCOMPARE(tableRows(db).mid(0, 2), (QStringList{"1|00|2024-03-15|2024-03-15|77|R.Dbt",
                                                   "2|01|2024-03-15|2024-03-15|77|R.Dbt"}));
    QCOMPARE(env.dialogs().texts(), QStringList{closing});
    const bool differs = closing.contains(QStringLiteral("Atenção"));
    // A total that differs ranks between the two other cases: more than information, less than the
    // critical icon that records not applied bring.
    QCOMPARE(env.dialogs().shown().last().message.icon,
             differs ? Icon::Exclamation : Icon::Information);
    // The remark is also handed back in the outcome, so a caller can tell it from a plain success.
    QCOMPARE(outcome.warning.isEmpty(), !differs);
    QVERIFY(outcome.moved);
}

// H, J, T and X are told in the closing message; the F records around
// them are applied as ever.
void TestRetorno::otherRecordsAreReported() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QString path = retorno(env, QStringLiteral("R.Dbt"));
    // The trailer's 9 covers each line, the four kinds that change nothing included. One F stands
    // before them and one after, so both sides are seen to be applied.
    writeFile(path, joinLines({returnHeader(), resultRecord("1"),
                               record('H', {{2, "CLI-ANTIGO"}, {45, "CLI-NOVO"}, {70, "CLIENTE NAO LOCALIZADO"}}),
                               record('J', {{2, "000037"}, {8, "20240301"}, {16, "000004"},
                                            {22, "00000000000024690"}, {39, "20240302"}}),
                               record('T', {{2, "000001"}, {8, "00000000000001234"}}),
                               record('X', {{2, "1487"}}), record('X', {{2, "0001"}}),
                               resultRecord("2", "01"), trailer(9)}));
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Processed);
    QCOMPARE(tableRows(db).mid(0, 2), (QStringList{"1|00|2024-03-15|2024-03-15|77|R.Dbt",
                                                   "2|01|2024-03-15|2024-03-15|77|R.Dbt"}));
    const QStringList lines = env.dialogs().texts().last().split(QStringLiteral("\r\r"));
    // The first two parts, split at the blank lines, are the title and the counts. Then comes one
    // line for H, J and T each, and a single one for both X records. Amounts are in centavos:
    // 24690 is shown as 246,90.
    QCOMPARE(lines.mid(2), (QStringList{
        QStringLiteral("O banco recusou a alteração do cliente CLI-ANTIGO para CLI-NOVO: CLIENTE NAO LOCALIZADO"),
        QStringLiteral("O banco confirma o processamento do arquivo NSA 37 de 01/03/2024 (4 registros, valor total 246,90), processado em 02/03/2024."),
        QStringLiteral("Total debitado informado pelo banco: 1 débito(s), valor 12,34."),
        QStringLiteral("Lista de agências do banco: 2 agência(s) (registros X).")}));
}

void TestRetorno::incompleteFileIsRefusedWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray header = returnHeader();
    const QByteArray f = resultRecord("1");
    const QByteArray c = accountRecord('C', "0001234566");
    // Shared by every row whose last record is not a Z, whatever the reason for it.
    const QString noTrailer = QStringLiteral("falta o registro Z (trailler) no fim do arquivo");
    QTest::newRow("no trailer") << joinLines({header, f, c}) << noTrailer;
    // Ends after 60 characters of a further F record, as a broken transfer would leave it.
    QTest::newRow("cut inside a record") << joinLines({header, f, c}) + f.left(60) << noTrailer;
    // The trailer is there and its count of 3 fits its place, but a record follows it, so the file
    // does not end with it.
    QTest::newRow("records after the trailer") << joinLines({header, f, trailer(3), c})
                                               << noTrailer;
    // Four records with the trailer itself: header, F, C and Z. Being one off in either direction
    // is enough for a refusal.
    QTest::newRow("trailer counts more")
        << joinLines({header, f, c, trailer(5)})
        << QStringLiteral("o trailler conta 5 registros e o arquivo tem 4");
    QTest::newRow("trailer counts fewer")
        << joinLines({header, f, c, trailer(3)})
        << QStringLiteral("o trailler conta 3 registros e o arquivo tem 4");
    // A count that is no number is quoted as it stands in the file, instead of being read as 0 or
    // as the digits before the letter.
    QTest::newRow("trailer count is no number")
        << joinLines({header, f, c, record('Z', {{2, "0A0004"}})})
        << QStringLiteral("o trailler conta \"0A0004\" registros e o arquivo tem 4");
    QTest::newRow("CR-ended lines without trailer")
        << joinLines({header, f, c}, "\r") << noTrailer;
}

void TestRetorno::incompleteFileIsRefusedWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QStringList before = tableRows(db);
    const QString path = retorno(env, QStringLiteral("CUT.Dbt"));
    writeFile(path, bytes);
    ReturnProcessor processor(env.context(), env.dialogs());
    QCOMPARE(processor.process(path).status, ReturnStatus::Incomplete);
    // One message in all: after the refusal there is no closing report.
    QCOMPARE(env.dialogs().texts(),
             QStringList{QStringLiteral("O arquivo CUT.Dbt está incompleto: ") + reason +
                         QStringLiteral(".\rNenhum registro foi processado e o arquivo não foi "
                                        "movido.")});
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    QCOMPARE(tableRows(db), before);
    // The file is not remembered as applied, so the full one can be run later under the same name.
    QVERIFY(appliedRows(db).isEmpty());
    QCOMPARE(fileBytes(path), bytes);
    // Refused before the first copy is made, so Retornos stays empty as well.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Retornos/CUT.Dbt"))));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Ret_Proc/CUT.Dbt"))));
}

void TestRetorno::failedCopiesAreReported_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // the first line of the message about the failure
    // The copy to Retornos comes before the database work, so its failure stops everything.
    QTest::newRow("Retornos cannot take the copy")
        << "retornos" << int(ReturnStatus::Failed)
        << "O arquivo R1.Dbt não pôde ser copiado para a pasta Retornos; nada foi processado.";
    // The move to Ret_Proc comes after the commit. Its failure cannot take the results back, so
    // the status stays Processed and only the message tells of it.
    QTest::newRow("Ret_Proc cannot take the file")
        << "ret_proc" << int(ReturnStatus::Processed)
        << "O arquivo R1.Dbt não pôde ser movido para a pasta Ret_Proc.";
    QTest::newRow("Ret_Proc on another file system fills up")
        << "full" << int(ReturnStatus::Processed)
        << "O arquivo R1.Dbt não pôde ser movido para a pasta Ret_Proc.";
}

void TestRetorno::failedCopiesAreReported() {
    QFETCH(QString, failure);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Made before the environment, so it is destroyed after it, and also when a check fails
    // halfway.
    Seams seams;
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QStringList before = tableRows(db);
    const QByteArray bytes = twoOccurrences();
    const QString path = retorno(env, QStringLiteral("R1.Dbt"));
    writeFile(path, bytes);
    // A file where the folder should be: no copy can be made there, even by the superuser.
    const QString blocked = env.path(failure == QLatin1String("retornos")
                                         ? QStringLiteral("Retornos")
                                         : QStringLiteral("Ret_Proc"));
    if (failure != QLatin1String("full")) {
        QDir(blocked).removeRecursively();
        writeFile(blocked, "not a folder");
    } else {
        // Makes the move write the file anew instead of renaming it, as between two disks. Without
        // this there would be no write to fail.
        store::filetesting::moveAcrossFileSystems(true);
        // The limit runs over all writes together: the copy in Retornos uses the file's size, 10
        // bytes remain, and the copy to Ret_Proc breaks off after them.
        store::filetesting::failWritesAfter(bytes.size() + 10);  // Retornos' copy fits
    }
    ReturnProcessor processor(env.context(), env.dialogs());
    const ReturnOutcome outcome = processor.process(path);
    QCOMPARE(int(outcome.status), status);
    QVERIFY(!outcome.moved);
    QCOMPARE(fileBytes(path), bytes);  // the file is where it was, whole
    const QString shown = env.dialogs().lastText();
    // The first line of the message is fixed. The cause given after it depends on the system and
    // is not compared.
    QVERIFY2(shown.startsWith(message + QLatin1Char('\r')), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral(" => ")));
    // The caller gets the same text the user saw.
    QCOMPARE(outcome.error, shown);
    QCOMPARE(env.dialogs().shown().last().message.icon, Icon::Critical);
    if (outcome.status == ReturnStatus::Failed) {
        QCOMPARE(tableRows(db), before);
        QVERIFY(appliedRows(db).isEmpty());
    } else {
        // The closing report comes first and the failed move after it. Neither the C nor the B
        // record shows in its counts, only the refused debit of row 2 does.
        QCOMPARE(env.dialogs().texts().first(),
                 QStringLiteral("Fim do processamento do arquivo: R1.Dbt\r\r0 débito(s) efetuado(s);\r1 "
                                "recusado(s) com o código 01 - Débito não efetuado - Insuficiência de "
                                "fundos;\r0 registro(s) não aplicado(s)."));
        QCOMPARE(appliedRows(db).size(), 1);
        // In the "ret_proc" row the file in the folder's place is untouched. In the "full" row no
        // half-written copy may be left behind, as it would look like a processed return.
        QVERIFY(QFileInfo(blocked).isFile() || !QFile::exists(blocked + "/R1.Dbt"));
        // The next run knows the file and only moves it.
        store::filetesting::failWritesAfter(-1);
        // Makes the folder a folder again. In the "full" row lifting the write limit is enough,
        // and the move is still done by copying.
        if (failure == QLatin1String("ret_proc")) {
            QFile::remove(blocked);
            QDir().mkpath(blocked);
        }
        const QStringList once = tableRows(db);
        const ReturnOutcome again = processor.process(path);
        // The file never left the return folder, so the user can choose it again: it is
        // recognised, nothing is applied, and the move is made good.
        QCOMPARE(again.status, ReturnStatus::AlreadyApplied);
        QVERIFY(again.moved);
        QCOMPARE(tableRows(db), once);
        QCOMPARE(fileBytes(blocked + QStringLiteral("/R1.Dbt")), bytes);
    }
}

void TestRetorno::twoRunsAtOnceApplyOnce() {
    if (qEnvironmentVariable("ZAV_TEST_ENGINE") == u"servidor")
        QSKIP("the file's write lock; desks on a server: tests/bankfiles/tst_serverdesks.cpp");
    // Two runs on one data folder, each on its own connection, started while a third holds the
    // write lock, so that both are past their start when it frees: one applies the file, the
    // other finds it applied. The file is chosen in Ret_Proc itself, so it stays for both.
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QByteArray bytes = twoOccurrences();
    const QString path = env.path(QStringLiteral("Ret_Proc/R1.Dbt"));
    writeFile(path, bytes);
    const QString file = env.path(QStringLiteral("ZAV.mdb"));

    store::DbError error;
    store::Database holder = store::Database::open(file, store::databasePassword(), &error);
    QVERIFY(holder.isOpen());
    // Holds the write lock from here until the commit below, through a connection that neither run
    // uses.
    store::Transaction held(holder);
    QVERIFY(held.isActive());

    // Starts from a value neither run should end with, so a run that did not set its status cannot
    // pass for one of the two expected.
    ReturnStatus statuses[2] = {ReturnStatus::NotHandled, ReturnStatus::NotHandled};
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // starts. Each run writes only its own element, so the array needs no lock.
        runs[i] = std::thread([&, i] {
            store::DbError e;
            // Opened inside the thread, which thus has a connection, dialogs and a context of its
            // own, as two programs on one folder would.
            store::Database own = store::Database::open(file, store::databasePassword(), &e);
            ScriptedDialogs dialogs;
            RunContext context(own, env.folder(), bankfiles::corveltaProfile());
            context.params = env.context().params;
            context.selectCompany(env.context().company());
            ReturnProcessor processor(context, dialogs);
            statuses[i] = processor.process(path).status;
        });
    }
    // Time for both runs to reach the lock. Were one of them slower, the result would be the same:
    // it would find the file already applied.
    QThread::msleep(300);
    QVERIFY(held.commit());
    // Joined before the statuses are read. Until then the threads may still be writing them.
    for (std::thread& run : runs) run.join();

    // Which run comes first is left open. What counts is that there is one of each.
    QCOMPARE(QList<ReturnStatus>({statuses[0], statuses[1]}).count(ReturnStatus::Processed), 1);
    QCOMPARE(QList<ReturnStatus>({statuses[0], statuses[1]}).count(ReturnStatus::AlreadyApplied),
             1);
    // Applied once: ANA's second unanswered row (3) is still unanswered.
    QCOMPARE(tableRows(db).mid(0, 3), (QStringList{"1|30|NULL|NULL|NULL|NULL",
                                                   "2|01|2024-03-15|2024-03-15|90|R1.Dbt",
                                                   "3|NULL|NULL|NULL|NULL|NULL"}));
    // The loser has not added a row for the file either.
    QCOMPARE(appliedRows(db).size(), 1);
}

void TestRetorno::counterText() {
    // The blanks at both ends belong to the text.
    QCOMPARE(bankfiles::counterText(10, 10), QStringLiteral(" Contador: 10 de 10 "));
    // Dots part the thousands, as Portuguese writes them, from four digits on: 999 has none,
    // 1234567 has two.
    QCOMPARE(bankfiles::counterText(999, 1234567), QStringLiteral(" Contador: 999 de 1.234.567 "));
}

// No window system is needed, since the dialogs are scripted ones. The .moc include below serves
// the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestRetorno)
#include "tst_retorno.moc"
