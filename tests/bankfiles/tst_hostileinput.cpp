/*
 * Feeds the command line runs input that is damaged or is no file at all, and checks that they
 * refuse it with an exact message and leave nothing wrong behind. Each test builds a fresh
 * TestEnv, creates demo data with a first run, prepares its input and then starts the command
 * through run, which gives the exit code and fills the log. The log is cleared between the two
 * runs, so what is checked comes from the second alone. The import test also looks into the
 * database and Cliente.log.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "DemoReturn.h"
#include "bankfiles/Demo.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::test;

namespace {

// A client list line: name (1-30), id (31-55), account (56-69), then what follows (the agency at
// 70-73 for a bank that has them), as bytes.
QByteArray listLine(const QByteArray& name, const QString& account, const QByteArray& after) {
    // Each field is padded to its width, and the name and account are also cut to it. The widths
    // 30, 25 and 14 add up to 69, so what follows starts at position 70 whatever the values are.
    return name.leftJustified(30, ' ', true) + QByteArray("ID-1").leftJustified(25) +
           account.toLatin1().leftJustified(14, ' ', true) + after;
}

}  // namespace

// Hostile input files for the runs that read one: client list lines whose agency or name is
// garbled, paths that are no regular file, and a binary file given to validar.
class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void importLines_data();
    void importLines();
    void givenPathIsNoFile_data();
    void givenPathIsNoFile();
    void validarShowsNoControlByte();
};

// Three outcomes are told apart by the agency column: a number is stored, "-" stands for a client
// stored without an agency, and an empty text means that no client was stored.
void TestHostileInput::importLines_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after");  // positions 70 on
    QTest::addColumn<QString>("agency");    // stored; empty: refused
    QTest::addColumn<QString>("logged");    // the line of Cliente.log after "A conta: <account> "
    QTest::newRow("001 agency") << "001" << QByteArray("ANA") << QByteArray("1487") << "1487" << "";
    // A blank in front is taken as padding and becomes a zero, so " 147" is stored as 0147. A
    // blank between digits, as in the next row, is refused.
    QTest::newRow("001 agency blank-padded") << "001" << QByteArray("ANA") << QByteArray(" 147") << "0147" << "";
    QTest::newRow("001 agency with a blank inside")
        << "001" << QByteArray("ANA") << QByteArray("14 7") << "" << "é inválida (agência \"14 7\" ilegível).";
    QTest::newRow("001 agency with a sign")
        << "001" << QByteArray("ANA") << QByteArray("-148") << "" << "é inválida (agência \"-148\" ilegível).";
    // Eight digits stand where the field has four. The line is refused with all eight quoted, not
    // cut down to 9999.
    QTest::newRow("001 agency running past its field")
        << "001" << QByteArray("ANA") << QByteArray("99999999") << ""
        << "é inválida (agência \"99999999\" ilegível).";
    QTest::newRow("001 agency with a letter")
        << "001" << QByteArray("ANA") << QByteArray("01A7") << "" << "é inválida (agência \"01A7\" ilegível).";
    // The literal is split because \07 would be read as one octal escape. The size is given
    // because a plain C string would end at the NUL. The NUL is the third byte from position 70,
    // hence 72.
    QTest::newRow("001 agency with a NUL")
        << "001" << QByteArray("ANA") << QByteArray("14\0" "7", 4) << ""
        << "é inválida (byte de controle <00> na posição 72).";
    QTest::newRow("001 no agency") << "001" << QByteArray("ANA") << QByteArray() << "" << "é inválida (sem agência).";
    QTest::newRow("001 NUL in the name")
        << "001" << QByteArray("AN\0A", 4) << QByteArray("1487") << ""
        << "é inválida (byte de controle <00> na posição 3).";
    QTest::newRow("857 NUL in the name")
        << "857" << QByteArray("AN\0A", 4) << QByteArray() << ""
        << "é inválida (byte de controle <00> na posição 3).";
    QTest::newRow("857 a byte Windows-1252 leaves undefined")
        << "857" << QByteArray("JO\x81O") << QByteArray() << ""
        << "é inválida (byte de controle <81> na posição 3).";
    // The byte C3 is the letter Ã in Windows-1252, so the line is accepted. Bank 857 has no agency
    // here, which the query shows as "-".
    QTest::newRow("857 accents") << "857" << QByteArray("JO\xC3O") << QByteArray() << "-" << "";
}

void TestHostileInput::importLines() {
    QFETCH(QString, bank);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, after);
    QFETCH(QString, agency);
    QFETCH(QString, logged);
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo", "--banco", bank}, &log), 0);
    // The number lies ten past the count of demo clients, so that the account asked for is not one
    // of theirs.
    const bankfiles::DemoAccount account =
        bankfiles::demoAccountFor(profileOf(bank), bankfiles::kDemoClientCount + 10);
    const QString list = env.path(QStringLiteral("L.Cad"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(listLine(name, account.account, after) + "\r\n");
    // Closing writes out the buffered bytes before the import opens the same path.
    file.close();
    log.clear();
    // The run ends with 0 even when the line is refused: a bad line is reported in Cliente.log and
    // does not make the import fail.
    QCOMPARE(run(env, {"importar", "--arquivo", list}, &log), 0);
    store::Database db = openDb(env);
    // ifnull turns a stored null into "-". With no matching row the value is null and its text
    // empty, which is how a refused line shows.
    const QString stored = store::queryValue(db, QStringLiteral("SELECT ifnull(CL_Agencia, '-') FROM "
                                                                "ZAV_Clientes WHERE CL_Id_Emp LIKE 'ID-1%'"))
                               .toString();
    QCOMPARE(stored, agency);
    const QByteArray written = fileBytes(env.path(QStringLiteral("Cliente.log")));
    if (logged.isEmpty()) {
        QVERIFY2(written.isEmpty(), written.constData());
        return;
    }
    // The account keeps the padding to 14 characters that it has in the list line. The log is
    // decoded as Latin-1, so an accented letter in it must be a single byte.
    QCOMPARE(QString::fromLatin1(written),
             QStringLiteral("A conta: ") + account.account.leftJustified(14) + QLatin1Char(' ') +
                 logged + QStringLiteral("\r\n"));
}

void TestHostileInput::givenPathIsNoFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    const struct {
        const char* kind;
        const char* said;
    } kinds[] = {
        {"missing", "arquivo não encontrado."},
        {"folder", "é uma pasta, não um arquivo."},
        {"FIFO", "é um FIFO, não um arquivo comum."},
        {"/dev/zero", "é um dispositivo, não um arquivo comum."},
        {"in an unreadable folder", "sem permissão para chegar ao arquivo."},
    };
    // Three commands by five kinds give fifteen rows, with names such as "validar, FIFO". The kind
    // texts are also compared in the test to prepare the path, so both places must use the same
    // words.
    for (const char* command : {"validar", "importar", "retorno"})
        for (const auto& k : kinds)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(command, k.kind)))
                << command << k.kind << k.said;
}

// Each is named for what it is, at once: nothing opens the path, so a FIFO with no writer never
// holds the run.
void TestHostileInput::givenPathIsNoFile() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    // Permissions do not hold the superuser back, so the folder could be entered and the refusal
    // would not come.
    if (kind == "in an unreadable folder" && ::geteuid() == 0)
        QSKIP("the superuser reads every folder");
    TestEnv env;
    QString log;
    QVERIFY2(demoRemittance(env, QStringLiteral("857"), &log).size() > 2, qPrintable(log));
    // Left uncreated, this path is the "missing" case. The branches below turn it into something
    // else or replace it.
    QString path = env.path(QStringLiteral("X.Dbt"));
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    if (kind == "FIFO") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "/dev/zero") path = QStringLiteral("/dev/zero");
    if (kind == "in an unreadable folder") {
        const QString folder = env.path(QStringLiteral("fechada"));
        QVERIFY(QDir().mkpath(folder));
        path = folder + QStringLiteral("/X.Dbt");
        // The file is created while the folder still allows it; the permissions are taken away
        // afterwards.
        QFile(path).open(QIODevice::WriteOnly);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
    }
    QStringList args{command, "--arquivo", path};
    if (command == "retorno") args << "--convenio" << bankfiles::kDemoAgreement;
    log.clear();
    QElapsedTimer took;
    took.start();
    const int rc = run(env, args, &log);
    // Restored before the first check, because a failing check leaves the function at once and the
    // locked folder could not be emptied any more.
    if (kind == "in an unreadable folder")
        QFile::setPermissions(env.path(QStringLiteral("fechada")), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
    // An exit code of 1 could have other causes, so the message, with the path and the reason, is
    // checked as well.
    QCOMPARE(rc, 1);
    QVERIFY2(log.contains(QDir::toNativeSeparators(path) + QStringLiteral(": ") + said), qPrintable(log));
    QVERIFY(took.elapsed() < 5000);
}

// A binary file: every byte value in records of any length. What validar prints holds no
// control character but its line ends.
void TestHostileInput::validarShowsNoControlByte() {
    TestEnv env;
    QString log;
    QCOMPARE(run(env, {"--create-demo"}, &log), 0);
    QByteArray bytes;
    // Goes four times through all 256 byte values, 1024 bytes in all. CR and LF are replaced by E
    // because they would end the record early.
    for (int i = 0; i < 256 * 4; ++i) bytes += char(i % 256 == '\n' || i % 256 == '\r' ? 'E' : i % 256);
    // The header quotes its bank code and version as read: here an escape sequence and a NUL.
    QByteArray header = "A1" + QByteArray(148, ' ');
    // Index 42 is position 43, where the three characters of the bank code stand. The replacement
    // has the same length, so later fields keep their places.
    header.replace(42, 3, "\x1b[2");
    // Index 79 is position 80, the two characters of the version. The explicit size keeps the NUL
    // in the array.
    header.replace(79, 2, QByteArray("\0\x07", 2));
    QByteArray file = header + "\r\n";
    // Each record takes 149 bytes and the next starts 37 further on, so a given byte value falls
    // in different fields. The starts run from 0 to 851, which makes 24 records.
    for (int at = 0; at + 150 <= bytes.size(); at += 37) file += "E" + bytes.mid(at, 149) + "\r\n";
    // The literal is split so that the 2 is not read as part of the hexadecimal escape.
    file += "\x9b" "2J" + QByteArray(147, ' ') + "\r\n";  // a record type that is a terminal's CSI
    file += "Z" + bytes.left(149) + "\r\n";
    const QString path = env.path(QStringLiteral("LIXO.txt"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    log.clear();
    QCOMPARE(run(env, {"validar", "--arquivo", path}, &log), 1);
    QVERIFY(log.contains(QStringLiteral("erro(s)")));
    // A CR counts as a control character here too; LF is the only one let through. The range from
    // 80 to 9F has to be tested on its own because those characters lie above the ASCII ones.
    for (const QChar c : log)
        QVERIFY2(c == QLatin1Char('\n') || !(c.unicode() < 0x20 || c.unicode() == 0x7F ||
                                            (c.unicode() >= 0x80 && c.unicode() < 0xA0)),
                 qPrintable(QString::number(c.unicode(), 16)));
    // The bytes must be shown and not silently dropped: each control byte appears as its two
    // hexadecimal digits in angle brackets.
    QVERIFY2(log.contains(QStringLiteral("\"<1B>[2\"")) && log.contains(QStringLiteral("\"<00><07>\"")),
             qPrintable(log.left(2000)));
}

// The runs need no window, so this macro creates only a QCoreApplication and the tests work
// without a display.
QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
