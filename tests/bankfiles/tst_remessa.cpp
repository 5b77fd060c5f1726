/*
 * Tests the generation of a direct-debit remittance file, from the rows of one lot in the database
 * to the bytes on disk and the messages shown. A Fixture prepares folders, a company and debit
 * rows. Dialog answers are queued before the run, because the run takes them as it asks its
 * questions. The tests then compare the file in the company's folder, its copy in the transfer
 * folder and the list of dialog texts. Failures are provoked by bad data, by a process limit on
 * file size or by the hooks in store::filetesting, which are switched off again before the results
 * are checked.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Remessa.h"
#include "store/FileTransfer.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::bankfiles;
using zav::test::fileBytes;

namespace {

QByteArray sp(int n) { return QByteArray(n, ' '); }

// Returns void because QVERIFY leaves the function with a bare return. WriteOnly truncates an
// existing file, and the QFile closes when it goes out of scope, so the bytes are in place when
// the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden and system entries are included so that a leftover temporary file would show up under
// whatever name it has. Folders are not listed, which matters where a folder occupies the copy's
// name, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// These texts are compared character for character with what the run shows, including the \r line
// breaks, so a change of wording in the program must be repeated here.
const QString kConfirm = QStringLiteral(
    "Atenção: Após gerar a remessa, você não poderá mais editar o lote associado a ela, deseja "
    "continuar?");
const QString kReplace = QStringLiteral(
    "Já existe um arquivo gerado para esta remessa...\r\rDeseja substitui-lo?");

// A program folder with a delivered database, company 4321 "AB" current, and the transfer
// program's folder EDI/Remessa.
struct Fixture {
    // Declared first, so it is constructed before and destroyed after the members that depend on
    // it; db only points to the database that env hands out.
    test::TestEnv env;
    store::Database* db = nullptr;
    RemittanceJob job;

    Fixture() {
        db = &env.withDatabase();
        QDir(env.path(QStringLiteral("Remessas"))).removeRecursively();  // each test makes its own
        job.lotNumber = 37;
        job.agreementCode = QStringLiteral("4321");
        job.acronym = QStringLiteral("AB");
        job.ediFolder = env.path(QStringLiteral("EDI/Remessa"));
        job.programFolder = env.folder();
        // A fixed day makes the header predictable: it must appear there as 20240305.
        job.today = QDate(2024, 3, 5);
    }

    // The folder name is CV and the agreement's digits filled with zeros to six places, so 4321
    // gives CV004321.
    QString companyFolder() const { return env.path(QStringLiteral("Remessas/CV004321")); }
    // DA, the acronym and the lot number with at least four digits: lot 37 gives DAAB0037, while
    // lot 12345 keeps its five digits.
    QString file() const { return companyFolder() + QStringLiteral("/DAAB0037.txt"); }
    // The copy's name differs from the file's in the case of its extension alone, .Txt against
    // .txt, and the tests check this spelling exactly.
    QString copy() const { return job.ediFolder + QStringLiteral("/DAAB0037.Txt"); }

    void makeFolders() {
        QVERIFY(QDir().mkpath(companyFolder()));
        QVERIFY(QDir().mkpath(job.ediFolder));
    }

    void addCompany(const QVariant& agreement, const QString& name = QStringLiteral("ACME LTDA")) {
        store::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2)"));
        s.bind(1, name).bind(2, agreement);
        QVERIFY(s.exec());
    }

    // The nullable and loosely typed columns come in as QVariant so that a test can store a null,
    // an impossible date or a text where a number belongs. The amount is in centavos: 1234 means
    // 12.34. Rows belong to company 1, and to lot 37 unless the caller says otherwise.
    void addRow(const QString& account, const QVariant& idEmp, const QVariant& cnpj,
                const QVariant& due, const QVariant& centavos, int movement = 0,
                qint32 lot = 37) {
        store::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp,"
            " RM_CNPJ_CPF, RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito, RM_Dta_Criacao)"
            " VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, '2024-03-01')"));
        s.bind(1, lot).bind(2, account).bind(3, idEmp).bind(4, cnpj).bind(5, movement);
        s.bind(6, due).bind(7, centavos);
        QVERIFY(s.exec());
    }

    // Passes the checks under the job's default bank profile. It carries no agency, so it is
    // refused under a profile that demands one.
    void addSoundRow() {
        addRow(QStringLiteral("1.234.566"), QStringLiteral("X"), QVariant(), QDate(2024, 3, 10),
               qint64(100));
    }

    // Answers must be queued in env.dialogs() before this call, in the order in which the
    // questions will come.
    RemittanceResult run() { return generateRemittance(*db, job, env.dialogs()); }
};

// Keeps the size a file of this process may reach for one scope (writes beyond it fail).
struct FileSizeLimit {
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write fails with an error instead, which is what the code under test has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

}  // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test itself: it supplies the rows for the slot of the same name without the suffix.
class TestRemessa : public QObject {
    Q_OBJECT
private slots:
    void writesTheLotAndItsCopy();
    void stopsAtTheFirstFailedCheck_data();
    void stopsAtTheFirstFailedCheck();
    void replaceQuestionIgnoresLetterCase();
    void failedWriteLeavesNoPartialFile_data();
    void failedWriteLeavesNoPartialFile();
    void currentCompanyAndFolders();
};

void TestRemessa::writesTheLotAndItsCopy() {
    Fixture fx;
    fx.makeFolders();
    // The accented letter must come out as a plain A. One byte per character keeps the name field
    // at 20 columns: 12 letters and 8 blanks.
    fx.addCompany(QStringLiteral("4321"), QStringLiteral("EMPRESA ÁGUA"));
    // Inserted out of account order; 2.000.001 sorts after 12.345.678 as text.
    fx.addRow(QStringLiteral("12.345.678"), QStringLiteral("CLIENTE B"), QVariant(),
              QDate(2024, 3, 10), qint64(1234));
    fx.addRow(QStringLiteral("1.234.566"), QVariant(), QStringLiteral("12345678901"),
              QDate(2024, 3, 11), qint64(100), 1);
    fx.addRow(QStringLiteral("2.000.001"), QString(), QStringLiteral("12345678000190"),
              QDate(2024, 12, 31), qint64(5));
    // A row of another lot, which must be left out. If it slipped in, the total would be 2338
    // instead of 1339 and the record count 6 instead of 5.
    fx.addRow(QStringLiteral("1.111.111"), QStringLiteral("OUTRO LOTE"), QVariant(),
              QDate(2024, 3, 10), qint64(999), 0, 38);

    // One answer is enough: the folders exist and hold no earlier file, so the confirmation is the
    // only question.
    fx.env.dialogs().answer(Answer::Yes);
    const RemittanceResult result = fx.run();
    QVERIFY(result.generated);

    // Records are 150 columns plus CR LF. Debits come in text order of the account, while the
    // digit after "03" follows the order of insertion, hence 2, 1, 3. A null and an empty client
    // id both give 25 blanks. After the next blanks, 2 marks the 11-digit document, 1 the 14-digit
    // one and 0 none, with the number filled with zeros to 14 places. The trailer counts itself
    // and the header, 3 + 2 = 5, and sums 100 + 1234 + 5 = 1339.
    const QByteArray expected =
        "A1" + QByteArray("4321") + sp(16) + "EMPRESA AGUA" + sp(8) + "857" + "CORVELTA" + sp(12) +
        "20240305" + "000037" + "04" + "DEBITO AUTOMATICO" + sp(52) + "\r\n" +
        "E" + sp(25) + sp(4) + "0001234566" + sp(4) + "20240311" + "000000000000100" + "03" + "2" +
        sp(59) + "2" + "0" + "00012345678901" + sp(4) + "1" + "\r\n" +
        "E" + QByteArray("CLIENTE B") + sp(16) + sp(4) + "0012345678" + sp(4) + "20240310" +
        "000000000001234" + "03" + "1" + sp(59) + "0" + "0" + "00000000000000" + sp(4) + "0" +
        "\r\n" +
        "E" + sp(25) + sp(4) + "0002000001" + sp(4) + "20241231" + "000000000000005" + "03" + "3" +
        sp(59) + "1" + "0" + "12345678000190" + sp(4) + "0" + "\r\n" +
        "Z000005" + QByteArray("00000000000001339") + sp(126) + "\r\n";
    // Checks the expectation itself first, so that a miscounted blank above is reported as such
    // and not as a fault of the generated file.
    QCOMPARE(expected.size(), 5 * 152);
    QCOMPARE(fileBytes(fx.file()), expected);
    QCOMPARE(fileBytes(fx.copy()), expected);
    // The listings prove two things that the byte comparison cannot: the exact spelling of the
    // names, and that no temporary file stayed behind.
    QCOMPARE(filesIn(fx.companyFolder()), QStringList{"DAAB0037.txt"});
    QCOMPARE(filesIn(fx.job.ediFolder), QStringList{"DAAB0037.Txt"});
    QCOMPARE(result.records, qint64(5));
    QCOMPARE(result.totalCentavos, qint64(1339));

    // The file named is the one in the folder named, as it is spelt there.
    const QString done = QStringLiteral("O arquivo foi gerado com sucesso...\r\rNome do Arquivo: "
                                        "DAAB0037.Txt\r\rLocalização: ") +
                         QDir::toNativeSeparators(fx.job.ediFolder) + QDir::separator();
    QCOMPARE(fx.env.dialogs().texts(), (QStringList{kConfirm, done}));
    QCOMPARE(fx.env.dialogs().shown().at(0).message.title, QStringLiteral("Remessa"));
    QCOMPARE(fx.env.dialogs().shown().at(1).message.icon, Icon::Information);
    QCOMPARE(fx.env.dialogs().shown().at(1).message.title, kMessageTitle);
}

// The setup text selects the branches taken in the test, answers are the replies to queue, and
// texts are the messages expected in order. In texts, "*" accepts any message and %COMPANY% stands
// for the path of the company's folder.
void TestRemessa::stopsAtTheFirstFailedCheck_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("texts");

    const QString cancelled = QStringLiteral(" Processo de geração da remessa cancelado.");
    QTest::newRow("remittance folder missing") << "no folders" << QList<Answer>{Answer::No}
        << QStringList{
               QStringLiteral("Atenção, diretório remessa foi removido ou renomeado. Quer que "
                              "crie um novo ditório vazio?"),
               QStringLiteral("Processo de geração de remessa não poderá ser feito sem o "
                              "diretório Remessa. Retorne com o diretório.") + cancelled};
    QTest::newRow("company folder missing") << "no company folder" << QList<Answer>{Answer::No}
        << QStringList{
               QStringLiteral("Atenção, diretório remessa %COMPANY% foi removido ou renomeado. "
                              "Quer que crie um novo ditório vazio?"),
               QStringLiteral("Processo de geração de remessa não poderá ser feito sem o "
                              "diretório de remessa %COMPANY% . Retorne com o diretório.") +
                   cancelled};
    QTest::newRow("transfer folder missing") << "no edi folder" << QList<Answer>{Answer::No}
        << QStringList{
               QStringLiteral("Atenção. O diretório de recebimento de Remessa do EDI definido na "
                              "tela de Parâmetros foi removido ou renomeado. Quer que crie um "
                              "novo ditório vazio?"),
               QStringLiteral("Processo de geração de remessa não poderá ser feito sem o "
                              "diretório de Recebimento da Remessa pelo EDI. Retorne com o "
                              "diretório.") + cancelled};
    // The three folder questions are answered with Yes, so the run creates the folders and goes on
    // until it finds the lot empty. The earlier rows already check the wording of those questions,
    // hence the wildcards.
    QTest::newRow("folders made, lot without rows")
        << "no folders, no rows" << QList<Answer>{Answer::Yes, Answer::Yes, Answer::Yes}
        << QStringList{"*", "*", "*", QStringLiteral("Não há dados suficientes para gerar remessa...")};
    // A refusal here ends the run without a further message, and before the confirmation is asked.
    QTest::newRow("replace refused") << "old file" << QList<Answer>{Answer::No}
                                     << QStringList{kReplace};
    QTest::newRow("empty agreement") << "empty agreement" << QList<Answer>{}
        << QStringList{QStringLiteral("Código de convênio inválido.\rPor favor, acerte o cadastro "
                                      "da empresa.")};
    QTest::newRow("company row gone") << "no company" << QList<Answer>{}
        << QStringList{QStringLiteral("Código de convênio inválido.\rPor favor, acerte o cadastro "
                                      "da empresa.")};
    // The first debit lacks the value and the second the date. A check going row by row would
    // report the value first, so the expected message shows that the dates of the whole lot are
    // checked before the values.
    QTest::newRow("missing due date reported before missing value")
        << "no value, then no date" << QList<Answer>{}
        << QStringList{QStringLiteral("Lote nº: 37\rHá um ou mais registros sem data de "
                                      "vencimento.\rPor favor, corrija o problema e tente "
                                      "novamente.")};
    // The 30th of February cannot be read as a date and counts as missing, with the same message.
    QTest::newRow("invalid due date") << "invalid date" << QList<Answer>{}
        << QStringList{QStringLiteral("Lote nº: 37\rHá um ou mais registros sem data de "
                                      "vencimento.\rPor favor, corrija o problema e tente "
                                      "novamente.")};
    QTest::newRow("missing value") << "no value" << QList<Answer>{}
        << QStringList{QStringLiteral("Lote nº: 37\rHá um ou mais registros sem valor.\rPor "
                                      "favor, corrija o problema e tente novamente.")};
    QTest::newRow("confirmation refused") << "sound" << QList<Answer>{Answer::No}
        << QStringList{kConfirm, QStringLiteral("Geração da remessa foi cancelada!")};
    // The file and its copy are written as the lot is read; the bank's check of the whole file
    // still comes before either takes its name.
    QTest::newRow("the bank's rules refuse the file") << "bank refuses" << QList<Answer>{Answer::Yes}
        << QStringList{kConfirm,
                       QStringLiteral("Lote nº: 37\rO arquivo de remessa não passa nas regras do banco "
                                      "001 BANCO DO BRASIL 05:\rLinha 2, colunas 027 a 030, "
                                      "registro E: agência inválida\rPor favor, corrija o problema "
                                      "e tente novamente.")};
}

void TestRemessa::stopsAtTheFirstFailedCheck() {
    // currentDataTag() returns a plain char pointer; comparing it with a QByteArray compares the
    // characters, not the addresses.
    if (qEnvironmentVariable("ZAV_TEST_ENGINE") == u"servidor" && QTest::currentDataTag() == QByteArray("missing value"))
        QSKIP("a server refuses a text in a whole-number column when it is written");
    QFETCH(QString, setup);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, texts);

    Fixture fx;
    // The prefix also matches "no folders, no rows". The Fixture has already removed the Remessas
    // folder, so leaving out makeFolders is all these two cases need.
    if (!setup.startsWith(QLatin1String("no folders"))) {
        fx.makeFolders();
        if (setup == QLatin1String("no company folder")) QVERIFY(QDir(fx.companyFolder()).removeRecursively());
        if (setup == QLatin1String("no edi folder")) QVERIFY(QDir(fx.job.ediFolder).removeRecursively());
    }
    if (setup != QLatin1String("no company"))
        fx.addCompany(setup == QLatin1String("empty agreement") ? QVariant(QStringLiteral(""))
                                                                : QVariant(QStringLiteral("4321")));
    if (setup == QLatin1String("empty agreement")) {
        fx.job.agreementCode = QStringLiteral("");
        // This agreement has a folder name of its own, which makeFolders did not create. With the
        // folder in place no question about it arises, and the agreement message can be the only
        // text.
        QVERIFY(QDir().mkpath(fx.env.path(QStringLiteral("Remessas/CV000000"))));
    }
    // A bank that needs the agency, and a debit without one.
    if (setup == QLatin1String("bank refuses")) fx.job.profile = findProfile(QStringLiteral("001"));
    if (setup == QLatin1String("no value, then no date")) {
        fx.addRow(QStringLiteral("1.000.001"), QVariant(), QVariant(), QDate(2024, 3, 10), QVariant());
        fx.addRow(QStringLiteral("1.000.002"), QVariant(), QVariant(), QVariant(), qint64(10));
    } else if (setup == QLatin1String("invalid date")) {
        fx.addRow(QStringLiteral("1.000.001"), QVariant(), QVariant(), QStringLiteral("2024-02-30"),
                  qint64(10));
    } else if (setup == QLatin1String("no value")) {
        // A valid row comes first, so the case also shows that a single bad row stops the whole
        // lot. The text "12,34" is not a whole number of centavos and counts as no value.
        fx.addSoundRow();
        fx.addRow(QStringLiteral("1.000.002"), QVariant(), QVariant(), QDate(2024, 3, 10),
                  QStringLiteral("12,34"));
    } else if (setup != QLatin1String("no folders, no rows")) {
        // Reached by the cases whose trouble lies outside the rows, so that the data cannot be
        // what stops them.
        fx.addSoundRow();
    }
    const QByteArray old("OLD\r\n");
    if (setup == QLatin1String("old file")) {
        writeFile(fx.file(), old);
        writeFile(fx.copy(), old);
    }

    for (Answer a : answers) fx.env.dialogs().answer(a);
    QVERIFY(!fx.run().generated);

    const QString company = QDir::toNativeSeparators(
        companyRemittanceFolder(fx.job.programFolder, fx.job.agreementCode));
    const QStringList shown = fx.env.dialogs().texts();
    // Comparing the sizes first catches a dialog too many or too few, and also keeps the index in
    // the loop below within both lists, since QCOMPARE returns on a mismatch.
    QCOMPARE(shown.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i) != QLatin1String("*"))
            QCOMPARE(shown.at(i), QString(texts.at(i)).replace(QStringLiteral("%COMPANY%"), company));
    }
    if (setup == QLatin1String("no folders, no rows")) {
        QVERIFY(QFileInfo(fx.companyFolder()).isDir());
        QVERIFY(QFileInfo(fx.job.ediFolder).isDir());
    }
    // Refusing the question must not create the folder all the same.
    if (setup == QLatin1String("no folders"))
        QVERIFY(!QFileInfo(fx.env.path(QStringLiteral("Remessas"))).exists());
    // The old content must survive in both places, since a refused replacement may touch neither
    // the file nor its copy.
    if (setup == QLatin1String("old file")) {
        QCOMPARE(fileBytes(fx.file()), old);
        QCOMPARE(fileBytes(fx.copy()), old);
    } else {
        // Nothing written, not even under a temporary name.
        QCOMPARE(filesIn(companyRemittanceFolder(fx.job.programFolder, fx.job.agreementCode)),
                 QStringList());
        QCOMPARE(filesIn(fx.job.ediFolder), QStringList());
    }
}

void TestRemessa::replaceQuestionIgnoresLetterCase() {
    // Names are matched without regard to case: an earlier "daab0037.TXT" is this lot's file;
    // after replacing it only the new spelling remains, in both folders.
    Fixture fx;
    fx.makeFolders();
    fx.addCompany(QStringLiteral("4321"));
    fx.addSoundRow();
    // The two old names differ from the new ones in letter case alone. On a file system that
    // distinguishes case, an ordinary overwrite would leave the old spelling next to the new one.
    writeFile(fx.companyFolder() + QStringLiteral("/daab0037.TXT"), "OLD\r\n");
    writeFile(fx.job.ediFolder + QStringLiteral("/DAAB0037.txt"), "OLD\r\n");
    // The first Yes is for the replacement, which is asked once for both folders, and the second
    // for the confirmation.
    fx.env.dialogs().answer(Answer::Yes);
    fx.env.dialogs().answer(Answer::Yes);
    QVERIFY(fx.run().generated);
    QCOMPARE(fx.env.dialogs().texts().first(), kReplace);
    QCOMPARE(fx.env.dialogs().shown().first().message.icon, Icon::Information);
    QCOMPARE(filesIn(fx.companyFolder()), QStringList{"DAAB0037.txt"});
    QCOMPARE(filesIn(fx.job.ediFolder), QStringList{"DAAB0037.Txt"});
    // Header, one debit and trailer: 3 * 152 = 456 bytes.
    QCOMPARE(fileBytes(fx.file()).size(), 3 * 152);
}

// Each row names one point of failure; the test turns the name into a limit, a hook or a blocking
// folder.
void TestRemessa::failedWriteLeavesNoPartialFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("disk refuses the file midway") << "size limit";
    QTest::newRow("copy's name taken by a folder") << "copy blocked";
    QTest::newRow("disk fills during the copy") << "copy disk full";
    // The copy is written in the same pass as the file: a failure of its writes alone still
    // leaves neither, and is the message.
    QTest::newRow("the copy's writes refused") << "copy writes";
    QTest::newRow("the file's writes refused") << "file writes";
    QTest::newRow("the file's name refused") << "file rename";
    QTest::newRow("the copy's name refused") << "copy rename";
}

void TestRemessa::failedWriteLeavesNoPartialFile() {
    QFETCH(QString, failure);
    Fixture fx;
    fx.makeFolders();
    fx.addCompany(QStringLiteral("4321"));
    // The 2000 inserts share one transaction, which must be committed before the run reads the
    // lot.
    store::Transaction tx(*fx.db);
    // The first row has the value 0 and still counts as a debit: the finished file has 2000
    // debits, a header and a trailer, 2002 records or 304304 bytes.
    for (int i = 0; i < 2000; ++i)
        fx.addRow(QStringLiteral("1.%1").arg(i, 6, 10, QLatin1Char('0')), QVariant(), QVariant(),
                  QDate(2024, 3, 10), qint64(i));
    QVERIFY(tx.commit());
    const QByteArray old("OLD\r\n");
    writeFile(fx.copy(), old);
    writeFile(fx.file(), old);
    // A folder under the copy's name cannot be replaced by a file. The old file in the company
    // folder stays, so the replace question is still asked and both answers below are used.
    if (failure == QLatin1String("copy blocked")) {
        QVERIFY(QFile::remove(fx.copy()));
        QVERIFY(QDir().mkpath(fx.copy()));
    }

    fx.env.dialogs().answer(Answer::Yes);  // replace the older file
    fx.env.dialogs().answer(Answer::Yes);  // confirm
    RemittanceResult result;
    if (failure == QLatin1String("size limit")) {
        // The block ends right after the run, so the old limit is back before the checks. 64 KB is
        // reached after roughly 430 of the 2002 records.
        FileSizeLimit limit(64 * 1024);  // the file needs about 300 KB
        result = fx.run();
    } else if (failure == QLatin1String("copy disk full")) {
        store::filetesting::failWritesAfter(2002 * 152 + 1000);  // the file fits, its copy not
        result = fx.run();
        // The hook is switched off before the first QVERIFY below; an early return there would
        // skip this line and leave the hook set for the next data row. The other hooks follow the
        // same order.
        store::filetesting::failWritesAfter(-1);
    } else if (failure.endsWith(QLatin1String("writes"))) {
        store::filetesting::failWritesTo(failure == QLatin1String("file writes") ? fx.file()
                                                                                 : fx.copy());
        result = fx.run();
        store::filetesting::failWritesTo(QString());
    } else if (failure.endsWith(QLatin1String("rename"))) {
        store::filetesting::failCommitOf(failure == QLatin1String("file rename") ? fx.file()
                                                                                 : fx.copy());
        result = fx.run();
        store::filetesting::failCommitOf(QString());
    } else {
        result = fx.run();
    }
    QVERIFY(!result.generated);

    // One message, with the failure's number and description; no second round.
    const QStringList texts = fx.env.dialogs().texts();
    // The message must start with an error number other than zero, then " ==> " and a description
    // that is not empty.
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9]\\d* ==> .+")).match(texts.last()).hasMatch(),
             qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(fx.env.dialogs().shown().last().message.icon, Icon::Critical);
    QCOMPARE(texts.count(texts.last()), 1);
    // The message must end with the path that was refused, which tells the file and its copy apart
    // although both are written in the same pass.
    if (failure.endsWith(QLatin1String("writes"))) {
        const QString path = failure == QLatin1String("file writes") ? fx.file() : fx.copy();
        QVERIFY2(texts.last().endsWith(QDir::toNativeSeparators(path)), qPrintable(texts.last()));
    }

    // The transfer folder holds a copy of the company folder's file or nothing, never an older
    // copy; no temporary is left. The file takes its name before the copy: a failure between
    // the two leaves the new file and no copy.
    QCOMPARE(filesIn(fx.companyFolder()), QStringList{"DAAB0037.txt"});
    if (failure == QLatin1String("copy rename")) {
        QCOMPARE(fileBytes(fx.file()).size(), 2002 * 152);
        QCOMPARE(filesIn(fx.job.ediFolder), QStringList());
        return;
    }
    QCOMPARE(fileBytes(fx.file()), old);
    // The old copy is already gone here, although the file kept its old content. So the old copy
    // is removed after the writing has succeeded but before the file takes its name, and a copy
    // that no longer matches the file cannot remain.
    if (failure == QLatin1String("file rename")) {
        QCOMPARE(filesIn(fx.job.ediFolder), QStringList());
    } else if (failure == QLatin1String("copy blocked")) {
        // The listing leaves out folders, so it is empty here; the next check shows that the
        // blocking folder itself was not removed.
        QCOMPARE(filesIn(fx.job.ediFolder), QStringList());
        QVERIFY(QFileInfo(fx.copy()).isDir());
    } else {
        // Failures during writing come before anything is removed, so the old pair stays complete.
        QCOMPARE(filesIn(fx.job.ediFolder), QStringList{"DAAB0037.Txt"});
        QCOMPARE(fileBytes(fx.copy()), old);
    }
}

void TestRemessa::currentCompanyAndFolders() {
    // Gerar_Remessa takes the company, PR_Remessa, the data folder and the bank from the run's
    // context; an agreement with separators names the folder from its digits. The header's
    // company name is the register's: the company was renamed after it was chosen.
    Fixture fx;
    RunContext& context = fx.env.context();
    // The register gets the name ACME LTDA below, and this differing name shows which of the two
    // sources the header uses.
    context.selectCompany(Company{1, QStringLiteral("XY"), QStringLiteral("12.345"), QStringLiteral("OLD NAME")});
    context.params.remessa = fx.job.ediFolder;
    QVERIFY(QDir().mkpath(fx.job.ediFolder));
    QVERIFY(QDir().mkpath(fx.env.path(QStringLiteral("Remessas/CV012345"))));
    fx.addCompany(QStringLiteral("12.345"));
    fx.addRow(QStringLiteral("1.234.566"), QVariant(), QVariant(), QDate::currentDate(),
              qint64(1), 0, 12345);
    fx.env.dialogs().answer(Answer::Yes);
    QVERIFY(Gerar_Remessa(context, 12345, fx.env.dialogs()));
    const QByteArray bytes =
        fileBytes(fx.env.path(QStringLiteral("Remessas/CV012345/DAXY12345.txt")));
    // Offsets count from zero: 2 for the record start, then 20 for the agreement, 20 for the name,
    // 3 for the bank's number, 20 for its name, 8 for the date and 6 for the lot. The sums give
    // 22, 42, 45, 65 and 73.
    QCOMPARE(bytes.mid(2, 20), QByteArray("12345") + sp(15));
    QCOMPARE(bytes.mid(22, 20), QByteArray("ACME LTDA") + sp(11));
    QCOMPARE(bytes.mid(42, 3), QByteArray("857"));
    QCOMPARE(bytes.mid(65, 8), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1());
    QCOMPARE(bytes.mid(73, 6), QByteArray("012345"));
    QCOMPARE(fileBytes(fx.job.ediFolder + QStringLiteral("/DAXY12345.Txt")), bytes);

    // Another bank in the context is the one whose rules judge the file (its debits lack the
    // agency it needs).
    context.setBank(*findProfile(QStringLiteral("001")));
    // The first run left its files, so this one asks about replacing them before it asks for the
    // confirmation. The bank's rules are applied after both answers.
    fx.env.dialogs().answer(Answer::Yes);
    fx.env.dialogs().answer(Answer::Yes);
    QVERIFY(!Gerar_Remessa(context, 12345, fx.env.dialogs()));
    QVERIFY(fx.env.dialogs().texts().last().contains(QStringLiteral("regras do banco 001 BANCO DO BRASIL 05")));
}

// Supplies main(). Since the class with Q_OBJECT is defined in a .cpp file, the generated moc code
// has to be included after it.
QTEST_MAIN(TestRemessa)
#include "tst_remessa.moc"
