#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <tuple>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Demo.h"
#include "bankfiles/Layout.h"
#include "lots/LotCreation.h"
#include "lots/LotFiles.h"
#include "registers/Companies.h"
#include "store/AccountRule.h"
#include "store/BankChoice.h"
#include "store/CompanyFolder.h"
#include "store/Installation.h"
#include "DemoReturn.h"
#include "support/CommandLineRun.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::test;

// Qt Test calls a slot named X_data before X and then runs X once per row; QFETCH finds a column
// by name and type, so both slots must change together. QVERIFY and QCOMPARE leave only the
// function they stand in: a failure inside sendLot or writeLines marks the test failed, but the
// caller carries on.
class TestBankDemo : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void otherBankOrVersionRefusedWhole_data();
    void otherBankOrVersionRefusedWhole();
    void authorisationsFindTheirOwnClient();
    void resultsAnswerTheEchoedDebitOnlyForItsClient();
    void bankCommand();
    void caixaHeaderAndSchedulingNumbers();
    void caixaDemoCompanyHasACommitmentAccount();
};

// Corvelta is left out by address, which works because the table holds the very object
// corveltaProfile() returns. Its profile neither needs an agency nor stores a bank code, and
// roundTrip checks both.
void TestBankDemo::roundTrip_data() {
    QTest::addColumn<QString>("code");
    for (const bankfiles::BankProfile& p : bankfiles::bankProfiles())
        if (&p != &bankfiles::corveltaProfile()) QTest::newRow(qPrintable(p.code)) << p.code;
}

// Lot, remittance in the bank's layout, the stand-in's answer, the return applied to every
// debit; the demo's accounts pass the bank's check digit.
void TestBankDemo::roundTrip() {
    QFETCH(QString, code);
    TestEnv env;
    const bankfiles::BankProfile& profile = profileOf(code);
    QString log;
    const QStringList sent = demoRemittance(env, code, &log);
    // One line per client plus the header and the trailer. demoRemittance returns an empty list
    // when one of its commands fails, so this catches that too, with the log as the message.
    QVERIFY2(sent.size() == bankfiles::kDemoClientCount + 2, qPrintable(log));

    const bankfiles::HeaderRecord a = bankfiles::readHeader(sent.first());
    QCOMPARE(a.bankCode, code);
    QCOMPARE(a.bankName.trimmed(), profile.headerName);
    QCOMPARE(a.layoutVersion, profile.version);
    QCOMPARE(a.agreement.trimmed(), QString::fromLatin1(bankfiles::kDemoBankAgreement));
    {
        // The block ends this handle before the return run works on the same database.
        store::Database db = openDb(env);
        QCOMPARE(store::storedBankCode(db), code);
        store::Statement rows = db.prepare(QStringLiteral(
            "SELECT CL_Cta_Corrente, CL_Agencia FROM ZAV_Clientes"));
        int clients = 0;
        while (rows.next()) {
            ++clients;
            QCOMPARE(rows.text(1).size(), 4);
            // Unchecked passes as well: banks such as 047 and 748 have no check digit to compare.
            QVERIFY2(store::checkAccount(profile.account, rows.text(1), rows.text(0)) !=
                         store::AccountCheck::Invalid,
                     qPrintable(rows.text(0)));
        }
        QCOMPARE(clients, bankfiles::kDemoClientCount);
        // Every E carries its client's agency and account as the bank writes them.
        for (int i = 1; i + 1 < sent.size(); ++i) {
            // The loop runs from 1 to the last line but one, which leaves out header and trailer.
            const QString& e = sent.at(i);
            QCOMPARE(e.size(), 150);
            store::Statement row = db.prepare(QStringLiteral(
                "SELECT RM_Agencia, RM_Cta_Corrente FROM ZAV_Remessas WHERE RM_Id = ?1"));
            // Position 70 (index 69) starts the text the bank echoes, here the debit's RM_Id
            // padded with blanks. Its length comes from the profile, not from a constant.
            row.bindAll(e.mid(69, profile.companyUseLength).trimmed().toLongLong());
            QVERIFY(row.next());
            // Agency and account fill positions 27-44. The expected bytes come from the profile's
            // own writer, so this shows that the right client's data reached the record; the byte
            // layouts themselves are pinned in tst_bankprofile.cpp.
            QByteArray expected(18, ' ');
            profile.writeAgencyAccount(expected.data(), row.text(0), row.text(1));
            QCOMPARE(e.mid(26, 18).toLatin1(), expected);
        }
    }

    QCOMPARE(run(env, {"retorno", "--convenio", bankfiles::kDemoBankAgreement}, &log), 0);
    store::Database db = openDb(env);
    // A debit left unanswered, or marked with another return number, makes the count fall short.
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                  "RM_Cod_Retorno = '00' AND RM_NSA_Ret = 7"))
                 .toInt(),
             bankfiles::kDemoClientCount);
    // A processed return ends up in Ret_Proc, while the refused one in the next test stays where
    // it was.
    QVERIFY2(QFile::exists(env.path(QStringLiteral("Ret_Proc/RET000007.ret"))), qPrintable(log));
}

// Each row spoils one header field and keeps the other right: bank 237 with version 05, which is
// Banco do Brasil's, or bank 001 with version 08. Both values are written every time, so a new row
// must give the good value for the field it does not test.
void TestBankDemo::otherBankOrVersionRefusedWhole_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("named");
    QTest::newRow("other bank") << "237" << "05" << "237";
    QTest::newRow("version 08") << "001" << "08" << "versão 08";
}

void TestBankDemo::otherBankOrVersionRefusedWhole() {
    QFETCH(QString, bank);
    QFETCH(QString, version);
    QFETCH(QString, named);
    TestEnv env;
    QString log;
    QVERIFY2(demoRemittance(env, QStringLiteral("001"), &log).size() > 2, qPrintable(log));
    const QString path = bankfiles::demoPaths(env.folder()).retorno + QStringLiteral("/RET000007.ret");
    QStringList lines = readLines(path);
    // Index 42 is position 43, the bank code, and index 79 is position 80, the version. The
    // replacements are as long as what they replace, so later columns stay in place.
    lines[0].replace(42, 3, bank);
    lines[0].replace(79, 2, version);
    writeLines(path, lines);
    // demoRemittance ran "banco", which prints the folder's bank; without this the check for "001
    // BANCO DO BRASIL" could pass on that older output.
    log.clear();
    QCOMPARE(run(env, {"retorno", "--convenio", bankfiles::kDemoBankAgreement}, &log), 1);
    QVERIFY2(log.contains(named) && log.contains(QStringLiteral("001 BANCO DO BRASIL")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Nada foi processado")));
    store::Database db = openDb(env);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE "
                                                  "RM_Cod_Retorno IS NOT NULL")).toInt(), 0);
    QVERIFY(QFile::exists(path));
}

// B records name their client by agency and account as the bank pads them; two accounts the old
// rule read as one (positions 33-40 alike) and one account at two agencies stay apart.
void TestBankDemo::authorisationsFindTheirOwnClient() {
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo", "--banco", "047"}, &log), 0);
    {
        store::Database db = openDb(env);
        // With the demo's clients gone, only the three below can match. UM and DOIS share an
        // agency, UM and TRES an account, so neither field alone tells them apart.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Clientes")));
        store::Statement add = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Clientes (CL_Nome, CL_Cta_Corrente, CL_Agencia) VALUES (?1, ?2, ?3)"));
        QVERIFY(add.bindAll(QStringLiteral("UM"), QStringLiteral("1012345678"), QStringLiteral("0021")).exec());
        add.reset();
        QVERIFY(add.bindAll(QStringLiteral("DOIS"), QStringLiteral("2012345678"), QStringLiteral("0021")).exec());
        add.reset();
        QVERIFY(add.bindAll(QStringLiteral("TRES"), QStringLiteral("1012345678"), QStringLiteral("0099")).exec());
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = 'SIM'")));
        lots::LotWriter writer(db);
        QCOMPARE(writer.write({7, 1, 0}, lots::LotSource::allClients()).status,
                 lots::LotOutcome::Status::Written);
    }
    // Agreement at 3-22, company at 23-42, bank code at 43-45, bank name at 46-65, date 20260105
    // at 66-73, file number 000009 at 74-79, version 04 at 80-81, service at 82-98, then blanks up
    // to 150. Bank and version are the folder's own, so the file is not refused as a whole.
    const QString header = QStringLiteral("A2") + QString::fromLatin1(bankfiles::kDemoBankAgreement).leftJustified(20) +
                           QStringLiteral("COMERCIAL MODELO").leftJustified(20) + QStringLiteral("047") +
                           QStringLiteral("BANESE").leftJustified(20) + QStringLiteral("20260105000009") +
                           QStringLiteral("04DEBITO AUTOMATICO") + QString(52, u' ');
    // The lambda does not pad: agency must come with 4 characters and account with 14, or date and
    // kind shift. 1 + 25 + 4 + 14 + 8 + 97 + 1 = 150.
    auto b = [](const QString& agency, const QString& account, const QString& date, char kind) {
        return (QStringLiteral("B") + QString(25, u' ') + agency + account + date +
                QString(97, u' ') + QLatin1Char(kind));
    };
    // The padding differs between lines: "21  " with "2012345678    " must still find the client
    // stored as 0021 and 2012345678. The trailer's 6 counts the header, four B records and itself.
    const QStringList lines = {header,
                               b("0021", "00001012345678", "20260101", '2'),
                               b("21  ", "2012345678    ", "20260102", '2'),
                               b("0099", "00001012345678", "20260103", '1'),
                               b("0021", "00003012345678", "20260104", '2'),
                               QStringLiteral("Z000006") + QString(17, u'0') + QString(126, u' ')};
    const QString path = bankfiles::demoPaths(env.folder()).retorno + QStringLiteral("/CAD.RET");
    writeLines(path, lines);
    log.clear();
    const int rc = run(env, {"retorno", "--convenio", bankfiles::kDemoBankAgreement, "--arquivo", "CAD.RET"}, &log);
    // The fourth names an account of the agency no client has: named, the run a failure.
    QVERIFY2(rc == 1, qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("linha 5: nenhum cliente tem a agência 0021 e a conta "
                                         "00003012345678:")),
             qPrintable(log));
    store::Database db = openDb(env);
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT CL_Nome, CL_Dta_Opcao, CL_Tp_Opcao FROM ZAV_Clientes ORDER BY CL_Nome"));
    QStringList got;
    while (st.next()) got << st.text(0) + QLatin1Char(' ') + st.text(1) + QLatin1Char(' ') + st.text(2);
    // The failed record does not undo the others. UM and TRES have the same account but got days
    // 01 and 03, so the agency took part in the match.
    QCOMPARE(got, QStringList({"DOIS 2026-01-02 2", "TRES 2026-01-03 1", "UM 2026-01-01 2"}));
}

// A real bank's F answers the debit whose RM_Id it echoes when that debit is the record's client's
// (agency and account compared by their keys, whatever their padding), and otherwise that
// client's unanswered debit.
void TestBankDemo::resultsAnswerTheEchoedDebitOnlyForItsClient() {
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo", "--banco", "047"}, &log), 0);
    QMap<QString, qint64> debit;  // client's name -> RM_Id of its debit
    {
        store::Database db = openDb(env);
        QVERIFY(db.exec(QStringLiteral("DELETE FROM ZAV_Clientes")));
        store::Statement add = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Clientes (CL_Nome, CL_Cta_Corrente, CL_Agencia, CL_Selecionado) "
            "VALUES (?1, ?2, ?3, 'SIM')"));
        // The first element fixes the tuple type for the list; the bare braces after it must
        // convert to it.
        for (const auto& [name, account, agency] :
             {std::tuple{"UM", "1012345678", "0021"}, {"DOIS", "2012345678", "0021"},
              {"TRES", "1012345678", "0099"}}) {
            add.reset();
            QVERIFY(add.bindAll(QString::fromLatin1(name), QString::fromLatin1(account),
                                QString::fromLatin1(agency)).exec());
        }
        lots::LotWriter writer(db);
        QCOMPARE(writer.write({7, 1, 0}, lots::LotSource::allClients()).status,
                 lots::LotOutcome::Status::Written);
        // An empty file of the right name makes the lot count as sent, so this test needs no
        // remittance run.
        sendLot(db, env, 7);
        // The join needs the agency too: on the account alone, UM and TRES would each pair with
        // both debits.
        store::Statement ids = db.prepare(QStringLiteral(
            "SELECT CL_Nome, RM_Id FROM ZAV_Remessas JOIN ZAV_Clientes ON "
            "CL_Cta_Corrente = RM_Cta_Corrente AND CL_Agencia = RM_Agencia"));
        while (ids.next()) debit[ids.text(0)] = ids.integer(1);
        // This also guards the lookups below, since operator[] on a QMap gives 0 for a missing
        // name and inserts it.
        QCOMPARE(debit.size(), 3);
    }
    const QString header = QStringLiteral("A2") + QString::fromLatin1(bankfiles::kDemoBankAgreement).leftJustified(20) +
                           QStringLiteral("COMERCIAL MODELO").leftJustified(20) + QStringLiteral("047") +
                           QStringLiteral("BANESE").leftJustified(20) + QStringLiteral("20260105000009") +
                           QStringLiteral("04DEBITO AUTOMATICO") + QString(52, u' ');
    // Return code at 68-69 and echoed RM_Id at 70-94, left-aligned. 1 + 25 + 4 + 14 + 8 + 15 + 2 +
    // 25 + 56 = 150.
    auto f = [](const QString& agency, const QString& account, const char* code, qint64 echoed) {
        return (QStringLiteral("F") + QString(25, u' ') + agency + account +
                QStringLiteral("20260110") + QString(15, u'0') + QLatin1String(code) +
                QString::number(echoed).leftJustified(25) + QString(56, u' '));
    };
    // The first F is UM's and echoes UM's debit, so that debit takes 00. The second is for agency
    // 0099, which is TRES, but echoes DOIS's debit: 01 must go to TRES's debit and DOIS's stay
    // unanswered.
    const QStringList lines = {header,
                               f("21  ", "1012345678    ", "00", debit["UM"]),
                               f("0099", "00001012345678", "01", debit["DOIS"]),
                               QStringLiteral("Z000004") + QString(17, u'0') + QString(126, u' ')};
    const QString path = bankfiles::demoPaths(env.folder()).retorno + QStringLiteral("/DEB.RET");
    writeLines(path, lines);
    log.clear();
    const int rc = run(env, {"retorno", "--convenio", bankfiles::kDemoBankAgreement, "--arquivo", "DEB.RET"}, &log);
    // An echo that belongs to another client does not make the run a failure.
    QVERIFY2(rc == 0, qPrintable(log));
    store::Database db = openDb(env);
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT RM_Id, ifnull(RM_Cod_Retorno, '-') FROM ZAV_Remessas ORDER BY RM_Id"));
    QMap<qint64, QString> code;
    while (st.next()) code[st.integer(0)] = st.text(1);
    QCOMPARE(code.value(debit["UM"]), QStringLiteral("00"));
    QCOMPARE(code.value(debit["DOIS"]), QStringLiteral("-"));
    QCOMPARE(code.value(debit["TRES"]), QStringLiteral("01"));
}

void TestBankDemo::bankCommand() {
    TestEnv env;
    QString log;
    // An unknown code is refused before a database file exists, so the plain creation that follows
    // still succeeds.
    QCOMPARE(run(env, {"--create-database", "--banco", "999"}, &log), 1);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("ZAV.mdb"))));
    QCOMPARE(run(env, {"--create-database"}, &log), 0);
    // The output is compared whole, so what earlier runs appended has to go first.
    log.clear();
    QCOMPARE(run(env, {"banco"}, &log), 0);
    QCOMPARE(log, QStringLiteral("857 CORVELTA 04\n"));
    log.clear();
    QCOMPARE(run(env, {"banco", "--codigo", "341"}, &log), 0);
    QCOMPARE(log, QStringLiteral("341 BANCO ITAU 04\n"));
    // 001 is a known bank; what is refused is creating a database where one already exists.
    QCOMPARE(run(env, {"--create-database", "--banco", "001"}, &log), 1);

    // A sent lot without a return keeps the folder's bank.
    TestEnv demo;
    QVERIFY(demoRemittance(demo, QStringLiteral("756"), &log).size() > 2);
    log.clear();
    QCOMPARE(run(demo, {"banco", "--codigo", "748"}, &log), 1);
    QVERIFY2(log.contains(QStringLiteral("lote 7")), qPrintable(log));
    // Once the return has answered lot 7, the change of bank that just failed goes through.
    QCOMPARE(run(demo, {"retorno", "--convenio", bankfiles::kDemoBankAgreement}, &log), 0);
    log.clear();
    QCOMPARE(run(demo, {"banco", "--codigo", "748"}, &log), 0);
    QCOMPARE(log, QStringLiteral("748 SICREDI 05\n"));
}

// Caixa as its manual has it: "DEB AUTOMAT", the company's commitment account and environments
// in the header, a scheduling number per debit (non-zero, one after the other in the file), and a
// cancellation of those debits naming each one's number again.
void TestBankDemo::caixaHeaderAndSchedulingNumbers() {
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo", "--banco", "104"}, &log), 0);
    {
        store::Database db = openDb(env);
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Empresa SET EM_Cta_Compromisso = '1487001000012345', "
                                       "EM_Amb_Cliente = 'T'")));
        lots::LotWriter writer(db);
        QCOMPARE(writer.write({7, 1, 0}, lots::LotSource::allClients()).status, lots::LotOutcome::Status::Written);
        // Without a WHERE this reaches every debit present, so it stands before lot 8 is written;
        // lot 8 gets its dates from its own update. Counting from today keeps the due dates ahead
        // whenever the test runs.
        QVERIFY(db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1, RM_Vlr_Debito = 100 + RM_Id"))
                    .bindAll(QDate::currentDate().addDays(10))
                    .exec());
        // Lot 8 repeats lot 7 with 1 instead of 0 as the third value, which makes it the
        // cancellation: its records end in 1, as checked below.
        QCOMPARE(writer.write({8, 1, 1}, lots::LotSource::repeatLot(7, true)).status, lots::LotOutcome::Status::Written);
        QVERIFY(db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1 WHERE RM_NSA_Rem = 8"))
                    .bindAll(QDate::currentDate().addDays(10))
                    .exec());
    }
    for (const char* lot : {"7", "8"})
        QVERIFY2(run(env, {"remessa", "--convenio", bankfiles::kDemoBankAgreement, "--lote", lot}, &log) == 0, qPrintable(log));
    const QString folder = env.path(QStringLiteral("Remessas/CV432109110001/"));
    const QStringList debits = readLines(folder + QStringLiteral("DACO0007.txt"));
    const QStringList cancellations = readLines(folder + QStringLiteral("DACO0008.txt"));
    QCOMPARE(debits.size(), bankfiles::kDemoClientCount + 2);
    QCOMPARE(debits.first().mid(2, 20), QStringLiteral("432109110001        "));
    QCOMPARE(debits.first().mid(81, 17), QStringLiteral("DEB AUTOMAT      "));
    // Positions 99-114 hold the commitment account, 115 the T set above in EM_Amb_Cliente, and 116
    // a P that this test does not set.
    QCOMPARE(debits.first().mid(98, 18), QStringLiteral("1487001000012345TP"));
    QHash<QString, QString> numberOf;  // by agency and account
    for (int i = 1; i + 1 < debits.size(); ++i) {
        // Positions 130-135. toInt() gives 0 for blanks, so the next check rejects an empty number
        // as well as a zero one.
        const QString number = debits[i].mid(129, 6);
        QVERIFY(number.toInt() > 0);
        if (i > 1) QCOMPARE(number.toInt(), debits[i - 1].mid(129, 6).toInt() + 1);
        numberOf.insert(debits[i].mid(26, 18), number);
    }
    QCOMPARE(cancellations.size(), debits.size());
    for (int i = 1; i + 1 < cancellations.size(); ++i) {
        QCOMPARE(cancellations[i].right(1), QStringLiteral("1"));
        // Records are paired by positions 27-44, not by line order. An agency and account absent
        // from the first file gives an empty string, which fails the comparison.
        QCOMPARE(cancellations[i].mid(129, 6), numberOf.value(cancellations[i].mid(26, 18)));
    }
    // The file passes Caixa's own check.
    QCOMPARE(run(env, {"validar", "--arquivo", folder + QStringLiteral("DACO0007.txt")}, &log), 0);
}

// The Caixa demo's company is one its company form saves: a commitment account of 16 digits,
// written in the remittance's header, which passes the check with nothing to warn about.
void TestBankDemo::caixaDemoCompanyHasACommitmentAccount() {
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo", "--banco", "104"}, &log), 0);
    {
        store::Database db = openDb(env);
        registers::Company company;
        store::Statement row = db.prepare(QStringLiteral("SELECT EM_Cod_Convenio, EM_Cta_Compromisso FROM ZAV_Empresa"));
        QVERIFY(row.next());
        company.convenio = row.text(0);
        company.commitmentAccount = row.text(1);
        // The fault is judged on the two fields copied from the row. The account is the one the
        // demo stored; unlike the test before, nothing here overwrites it.
        QCOMPARE(registers::commitmentFault(company), registers::CommitmentFault::None);
        lots::LotWriter writer(db);
        QCOMPARE(writer.write({7, 1, 0}, lots::LotSource::allClients()).status, lots::LotOutcome::Status::Written);
        QVERIFY(db.prepare(QStringLiteral("UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1, RM_Vlr_Debito = 100"))
                    .bindAll(QDate::currentDate().addDays(10))
                    .exec());
    }
    QVERIFY2(run(env, {"remessa", "--convenio", bankfiles::kDemoBankAgreement, "--lote", "7"}, &log) == 0, qPrintable(log));
    const QString file = env.path(QStringLiteral("Remessas/CV432109110001/DACO0007.txt"));
    QCOMPARE(readLines(file).first().mid(98, 16), QString::fromLatin1(bankfiles::kDemoCommitmentAccount));
    log.clear();
    QVERIFY2(run(env, {"validar", "--arquivo", file, "--estrito"}, &log) == 0, qPrintable(log));
}

QTEST_GUILESS_MAIN(TestBankDemo)
#include "tst_bankdemo.moc"
