#include <QDir>
#include <QFile>
#include <QtTest>

#include "DemoReturn.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Demo.h"
#include "lots/LotCreation.h"
#include "support/Files.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::test;

namespace {

// The demo's answered return of lot 7, as the stand-in left it in the return folder.
QString returnPath(const TestEnv& env) {
    const QDir folder(bankfiles::demoPaths(env.folder()).retorno);
    const QStringList names = folder.entryList(QDir::Files);
    return names.size() == 1 ? folder.filePath(names.first()) : QString();
}

QList<QByteArray> readRecords(const QString& path) {
    QList<QByteArray> lines = fileBytes(path).split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void writeRecords(const QString& path, const QList<QByteArray>& lines) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& l : lines) file.write(l + "\r\n");
}

// The trailer's record count (Z 2-7) made the file's again.
void recount(QList<QByteArray>* lines) {
    lines->last().replace(1, 6, QByteArray::number(lines->size()).rightJustified(6, '0'));
}

qint64 count(store::Database& db, const char* sql) {
    return store::queryValue(db, QString::fromLatin1(sql)).toLongLong();
}

}  // namespace

// A real bank's return (001, 104, 341) and Corvelta's, answered whole by the stand-in, with its
// first result changed in one way: through the batch run, each kind either refuses the file
// whole (nothing applied, the file left where it is) or names the record and applies the rest
// (exit 1, the file recorded and moved); a result echoing a row that is not its client's, or of
// a lot never sent, answers its client's own debit.
class TestReturnRecords : public QObject {
    Q_OBJECT
private slots:
    void eachKindOfRecord_data();
    void eachKindOfRecord();
    void critiqueSaysWhatWasNotApplied_data();
    void critiqueSaysWhatWasNotApplied();
};

void TestReturnRecords::eachKindOfRecord_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");          // exit status
    QTest::addColumn<bool>("whole");        // refused whole
    QTest::addColumn<QString>("mutated");   // the first result's debit afterwards: code or "-"
    QTest::addColumn<QString>("shown");     // a text of the closing message

    struct Kind {
        const char* kind;
        int code;
        bool whole;
        const char* mutated;
        const char* shown;
    };
    const Kind kinds[] = {
        {"impossible date", 1, true, "-", "a data (45-52) \"20270231\" não é uma data"},
        {"unreadable date", 1, true, "-", "a data (45-52) \"2027X110\" não é uma data"},
        {"NUL in the account", 1, true, "-", "byte de controle <00> na posição 35"},
        {"undefined byte", 1, true, "-", "byte de controle <81> na posição 10"},
        {"lower-case f", 1, true, "-", "o tipo de registro \"f\" não é do leiaute"},
        {"60 characters", 1, true, "-", "o registro tem 60 caracteres e acaba antes da posição 69"},
        {"account nobody has", 1, false, "-", "nenhum cliente tem a"},
        {"code ZZ", 1, false, "-", "o código de retorno \"ZZ\" não é da tabela de códigos do banco"},
        {"code bytes FF FE", 1, false, "-", "o código de retorno \"ÿþ\" não é da tabela"},
        {"a second result that contradicts it", 1, false, "00", "já recebeu o resultado 00"},
        {"a second result that repeats it", 0, false, "00", "Fim do processamento"},
        {"echoes another client's debit", 0, false, "01", "Fim do processamento"},
        {"echoes a debit of a lot never sent", 0, false, "01", "Fim do processamento"},
        // Listed first, it falls back on the debit the client's own result names: that result
        // takes its row whatever the order the file lists them in, and the first finds none.
        {"after one falling back on its debit", 1, false, "00",
         "não tem débito sem resposta em lote enviado"},
    };
    for (const char* bank : {"857", "001", "104", "341"}) {
        for (const Kind& k : kinds)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(bank, k.kind)))
                << bank << k.kind << k.code << k.whole << k.mutated << k.shown;
        // 03 is a code of Caixa's own table, and of no other bank's.
        const bool caixa = QLatin1String(bank) == QLatin1String("104");
        QTest::newRow(qPrintable(QStringLiteral("%1 code 03").arg(bank)))
            << bank << "code 03" << (caixa ? 0 : 1) << false << (caixa ? "03" : "-")
            << (caixa ? "Fim do processamento" : "o código de retorno \"03\" não é da tabela");
        if (QLatin1String(bank) != QLatin1String("857"))
            QTest::newRow(qPrintable(QStringLiteral("%1 agency nobody has").arg(bank)))
                << bank << "agency nobody has" << 1 << false << "-" << "nenhum cliente tem a agência 9999";
    }
}

void TestReturnRecords::eachKindOfRecord() {
    QFETCH(QString, bank);
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(bool, whole);
    QFETCH(QString, mutated);
    QFETCH(QString, shown);
    TestEnv env;
    QString log;
    QVERIFY2(demoRemittance(env, bank, &log).size() > 3, qPrintable(log));
    const bankfiles::BankProfile& profile = profileOf(bank);
    const QString path = returnPath(env);
    QVERIFY(!path.isEmpty());
    QList<QByteArray> lines = readRecords(path);
    QByteArray& f = lines[1];
    QCOMPARE(f.at(0), 'F');
    const int use = profile.companyUseLength;
    const qint64 own = f.mid(69, use).trimmed().toLongLong();
    const qint64 other = lines[2].mid(69, use).trimmed().toLongLong();
    QVERIFY(own > 0 && other > 0);
    const auto echo = [&](qint64 id) { f.replace(69, use, QByteArray::number(id).leftJustified(use)); };

    if (kind == "impossible date") f.replace(44, 8, "20270231");
    if (kind == "unreadable date") f.replace(44, 8, "2027X110");
    if (kind == "NUL in the account") f[34] = '\0';
    if (kind == "undefined byte") f[9] = '\x81';
    if (kind == "lower-case f") f[0] = 'f';
    if (kind == "60 characters") f.truncate(60);
    if (kind == "account nobody has") f.replace(30, 14, "00000099999999");
    if (kind == "agency nobody has") f.replace(26, 4, "9999");
    if (kind == "code ZZ") f.replace(67, 2, "ZZ");
    if (kind == "code 03") f.replace(67, 2, "03");
    if (kind == "code bytes FF FE") f.replace(67, 2, "\xFF\xFE");
    if (kind.startsWith("a second result")) {
        QByteArray again = f;
        if (kind.endsWith("contradicts it")) again.replace(67, 2, "01");
        lines.insert(2, again);
    }
    if (kind == "echoes another client's debit") {
        f.replace(67, 2, "01");
        echo(other);
    }
    if (kind == "after one falling back on its debit") {
        QByteArray stray = f;
        stray.replace(67, 2, "01");
        stray.replace(69, use, QByteArray::number(other).leftJustified(use));
        lines.insert(1, stray);
    }
    if (kind == "echoes a debit of a lot never sent") {
        f.replace(67, 2, "01");
        store::Database db = openDb(env);
        lots::LotWriter writer(db);
        QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = 'SIM'")));
        QCOMPARE(writer.write({8, 1, 0}, lots::LotSource::allClients()).status,
                 lots::LotOutcome::Status::Written);
        echo(store::queryValue(db, QStringLiteral("SELECT b.RM_Id FROM ZAV_Remessas a JOIN "
                                                  "ZAV_Remessas b ON b.RM_Cta_Corrente = "
                                                  "a.RM_Cta_Corrente AND b.RM_NSA_Rem = 8 WHERE "
                                                  "a.RM_Id = ?1"),
                                 {own}).toLongLong());
    }
    recount(&lines);
    writeRecords(path, lines);

    log.clear();
    const int rc = run(env, {"retorno", "--convenio", demoAgreement(env)}, &log);
    QVERIFY2(rc == code, qPrintable(log));
    QVERIFY2(log.contains(shown), qPrintable(log));
    if (code != 0) QVERIFY2(log.contains(QStringLiteral("linha ")), qPrintable(log));
    store::Database db = openDb(env);
    const qint64 answered = count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = 7 "
                                      "AND RM_Cod_Retorno IS NOT NULL");
    QCOMPARE(answered, whole ? 0 : mutated == "-" ? bankfiles::kDemoClientCount - 1
                                                  : bankfiles::kDemoClientCount);
    QCOMPARE(QFile::exists(path), whole);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Ret_Aplicado"), whole ? 0 : 1);
    // Every code stored is one of the bank's table; no row of a lot never sent is answered.
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_Cod_Retorno IS NOT NULL AND "
                       "RM_Cod_Retorno NOT IN (SELECT CR_Codigo FROM ZAV_Cod_Retorno)"), 0);
    QCOMPARE(count(db, "SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem <> 7 AND "
                       "RM_Cod_Retorno IS NOT NULL"), 0);
    QCOMPARE(store::queryValue(db, QStringLiteral("SELECT ifnull(RM_Cod_Retorno, '-') FROM "
                                                  "ZAV_Remessas WHERE RM_Id = ?1"), {own}).toString(),
             mutated);
    if (kind == "echoes another client's debit")
        QCOMPARE(store::queryValue(db, QStringLiteral("SELECT RM_Cod_Retorno FROM ZAV_Remessas "
                                                      "WHERE RM_Id = ?1"), {other}).toString(),
                 QStringLiteral("00"));
}

void TestReturnRecords::critiqueSaysWhatWasNotApplied_data() {
    QTest::addColumn<bool>("mutated");
    QTest::newRow("a record not applied") << true;
    QTest::newRow("every record applied") << false;
}

// The critique lists the debits the return answered and, before them, the records it held that
// changed nothing, as the run named them.
void TestReturnRecords::critiqueSaysWhatWasNotApplied() {
    QFETCH(bool, mutated);
    TestEnv env;
    QString log;
    QVERIFY2(demoRemittance(env, QStringLiteral("001"), &log).size() > 3, qPrintable(log));
    const QString path = returnPath(env);
    QList<QByteArray> lines = readRecords(path);
    if (mutated) lines[1].replace(67, 2, "ZZ");
    writeRecords(path, lines);
    QCOMPARE(run(env, {"retorno", "--convenio", demoAgreement(env)}, &log), mutated ? 1 : 0);
    const QString pdf = env.path(QStringLiteral("critica.pdf"));
    log.clear();
    QVERIFY2(run(env, {"relatorio", "critica", "--retorno", "7", "--pdf", pdf}, &log) == 0, qPrintable(log));
    const QString text = pdfText(pdf);
    QCOMPARE(text.contains(QStringLiteral("registros deste retorno que não foram aplicados")), mutated);
    QCOMPARE(text.contains(QStringLiteral("RET000007.ret, linha 2: o código de retorno \"ZZ\" não é da")),
             mutated);
}

QTEST_MAIN(TestReturnRecords)
#include "tst_returnrecords.moc"
