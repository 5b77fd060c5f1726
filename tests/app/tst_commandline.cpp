/*
 * Tests what the program makes of its command line and what it says about itself, calling the
 * command-line code directly and not the built program. Table rows go through both cli::parse and
 * windowSystem, so the kind of run and the display it needs are checked from the same arguments.
 * The help text, usage lines and manual page are then held against the command table, so an option
 * added there has to show up in them. Where groff is installed, the manual page is also formatted
 * and read back as a user would see it.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ManualPage.h"
#include "app/Version.h"

using namespace zav;
using namespace zav::cli;

// Rows carry their values from a _data slot to its test inside QVariant, so both types must be
// known to Qt's meta-type system for addColumn and QFETCH.
Q_DECLARE_METATYPE(zav::cli::ParsedLine::Kind)
Q_DECLARE_METATYPE(zav::cli::WindowSystem)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs private slots as tests; one whose name ends in _data runs first and fills the
    // table for its namesake, which is then called once per row.
    void parse_data();
    void parse();
    void helpListsTheTable();
    void usageMadeFromTheOptions_data();
    void usageMadeFromTheOptions();
    void manualPage();
    void consoleTexts_data();
    void consoleTexts();
};

// Rows leave out the program's name, which parse() puts in front. For the Windows, Help, Version
// and Manual kinds the command column stays empty and is not compared.
void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ParsedLine::Kind>("kind");
    QTest::addColumn<QString>("command");  // the row found, or the usage problem
    QTest::addColumn<WindowSystem>("needs");
    using K = ParsedLine::Kind;
    using W = WindowSystem;
    QTest::newRow("no command: the windows") << QStringList{} << K::Windows << "" << W::Windows;
    // "remessa" is a command name, but here --data consumes it as its value, so no command is left
    // and the windows open.
    QTest::newRow("--data's value is no command")
        << QStringList{"--data", "remessa"} << K::Windows << "" << W::Windows;
    QTest::newRow("a batch run") << QStringList{"--data", "dir", "retorno", "--convenio", "1"} << K::Command
                                 << "retorno" << W::None;
    QTest::newRow("options before the command")
        << QStringList{"--convenio", "1", "--data=dir", "retorno"} << K::Command << "retorno" << W::None;
    QTest::newRow("a report needs fonts")
        << QStringList{"relatorio", "clientes", "--pdf", "x.pdf"} << K::Command << "relatorio" << W::Fonts;
    QTest::newRow("a tool") << QStringList{"--data", "d", "trocar-senha"} << K::Command << "trocar-senha" << W::None;
    QTest::newRow("an installation switch") << QStringList{"--create-demo"} << K::Command << "--create-demo" << W::None;
    QTest::newRow("help") << QStringList{"retorno", "--help"} << K::Help << "" << W::None;
    QTest::newRow("version") << QStringList{"-v"} << K::Version << "" << W::None;
    QTest::newRow("manual") << QStringList{"--manual"} << K::Manual << "" << W::None;
    QTest::newRow("unknown option") << QStringList{"verificar", "--todos"} << K::UsageError
                                    << "opção desconhecida: --todos" << W::None;
    QTest::newRow("a single-dash word is no toolkit option")
        << QStringList{"-V"} << K::UsageError << "opção desconhecida: -V" << W::None;
    // A single word foreign to the toolkit settles the answer: -style alone would call for the
    // windows, but with -x beside it no window system is needed to report the error. The problem
    // names the first unknown option, -style.
    QTest::newRow("a single-dash word beside a toolkit option")
        << QStringList{"-style", "fusion", "-x"} << K::UsageError << "opção desconhecida: -style" << W::None;
    QTest::newRow("a value missing at the end")
        << QStringList{"remessa", "--convenio", "1", "--lote"} << K::UsageError << "falta o valor de --lote N" << W::None;
    QTest::newRow("an empty folder") << QStringList{"--data=", "verificar"} << K::UsageError
                                     << "falta o valor de --data PASTA" << W::None;
    QTest::newRow("a blank folder, no command")
        << QStringList{"--data", " "} << K::UsageError << "falta o valor de --data PASTA" << W::None;
    QTest::newRow("an empty file of an optional option")
        << QStringList{"retorno", "--convenio", "1", "--arquivo", ""} << K::UsageError << "falta o valor de --arquivo F"
        << W::None;
    QTest::newRow("an empty report target") << QStringList{"relatorio", "clientes", "--pdf="} << K::UsageError
                                            << "falta o valor de --pdf ARQUIVO" << W::None;
    QTest::newRow("a switch given a value")
        << QStringList{"--manual=sim"} << K::UsageError << "--manual não leva valor" << W::None;
    // An option that takes a value takes the next word whatever it looks like, so "-1" is not read
    // as an option.
    QTest::newRow("a value that starts with a dash is the option's")
        << QStringList{"remessa", "--convenio", "-1", "--lote", "2"} << K::Command << "remessa" << W::None;
    QTest::newRow("an option of another command")
        << QStringList{"importar", "--arquivo", "f", "--convenio", "1"} << K::UsageError
        << "importar aceita só --arquivo" << W::None;
    QTest::newRow("a required option missing") << QStringList{"retorno"} << K::UsageError << "falta --convenio"
                                                << W::None;
    QTest::newRow("a word too many") << QStringList{"verificar", "tudo"} << K::UsageError
                                     << "argumento inesperado: tudo" << W::None;
    // Only the option's name is expected in the message, since parse() looks for this column as a
    // fragment of the problem.
    QTest::newRow("a command's option alone") << QStringList{"--lote", "3"} << K::UsageError << "--lote" << W::None;
    QTest::newRow("an unknown command word")
        << QStringList{"--data", "d", "apagar-tudo"} << K::UsageError << "comando desconhecido: apagar-tudo" << W::None;
    // The two functions answer separately: parse() knows no toolkit options and reports the first
    // one, while windowSystem sees that they are all the toolkit's and still asks for the windows.
    QTest::newRow("Qt's own options go to the windows")
        << QStringList{"-platform", "offscreen", "-reverse"} << K::UsageError << "opção desconhecida: -platform"
        << W::Windows;
}

// Feeds one argument list to both entry points: as a QStringList to cli::parse, and as main's raw
// argc and argv to windowSystem.
void TestCommandLine::parse() {
    QFETCH(QStringList, args);
    QFETCH(ParsedLine::Kind, kind);
    QFETCH(QString, command);
    QFETCH(WindowSystem, needs);
    args.prepend(QStringLiteral("zav"));
    const ParsedLine line = cli::parse(args);
    QCOMPARE(line.kind, kind);
    // line.command is followed only for the Command kind, where a table row has been found.
    if (kind == ParsedLine::Kind::Command) QCOMPARE(line.command->name, command);
    if (kind == ParsedLine::Kind::UsageError) QVERIFY2(line.problem.contains(command), qPrintable(line.problem));
    // The byte arrays own the characters that argv points into, so they have to live until
    // windowSystem returns. There is no closing null pointer as in main's argv; the count is the
    // only bound.
    QList<QByteArray> bytes;
    std::vector<char*> argv;
    for (const QString& a : args) bytes << a.toLocal8Bit();
    for (QByteArray& b : bytes) argv.push_back(b.data());
    QCOMPARE(windowSystem(int(argv.size()), argv.data()), needs);
}

// Walks the command table, so a new command, option or exit status that the help leaves out fails
// here without a change to this test.
void TestCommandLine::helpListsTheTable() {
    const QString help = helpText();
    for (const Command& command : commandTable()) {
        QVERIFY2(help.contains(command.name), qPrintable(command.name));
        // The space after the flag keeps a longer option that merely begins with the same letters
        // from passing for this one.
        for (const CommandOption& option : command.options)
            QVERIFY2(help.contains(option.option.flag() + QLatin1Char(' ')), qPrintable(option.option.name));
    }
    // Only the first three words of the status text are looked for, so a line break further on in
    // a long description does not matter.
    for (const ExitStatusText& status : exitStatuses())
        QVERIFY(help.contains(QStringLiteral("\n  %1  %2").arg(status.code).arg(status.text.section(' ', 0, 2))));
}

// The lines --help shows for a command, made from its options (and relatorio's from its reports).
void TestCommandLine::usageMadeFromTheOptions_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("help");
    // The first line is 73 columns long; the last option with its space would make it 98, past 80.
    // It moves to the next line, indented 29 columns to stand under --convenio.
    QTest::newRow("a line too long goes on under the first option")
        << "remessa"
        << "  zav [--data PASTA] remessa --convenio N --lote N [--substituir sim|nao]\n"
           "                             [--criar-pastas sim|nao]\n";
    // This line is exactly 80 columns, the widest that consoleTexts() allows, so it pins the edge
    // at which wrapping must not yet happen.
    QTest::newRow("one line up to the width")
        << "retorno" << "  zav [--data PASTA] retorno --convenio N [--arquivo F] [--criar-pastas sim|nao]\n";
    // SAIDA stands in the report lines for the output options and is spelled out once below them;
    // each report shows just its own parameters.
    QTest::newRow("a line per report, then the outputs")
        << "relatorio"
        << "  zav [--data PASTA] relatorio clientes SAIDA\n"
           "  zav [--data PASTA] relatorio totais SAIDA\n"
           "  zav [--data PASTA] relatorio bordero --lote N SAIDA\n"
           "  zav [--data PASTA] relatorio critica --retorno N SAIDA\n"
           "  zav [--data PASTA] relatorio resumo [--de AAAA-MM] [--ate AAAA-MM] SAIDA\n"
           "                       SAIDA: --pdf ARQUIVO | --csv ARQUIVO | --xlsx ARQUIVO, e\n"
           "                              [--substituir sim|nao]\n"
           "      grava o relatório (clientes cadastrados, totais de remessas por cliente,\n"
           "      borderô do lote N, crítica do retorno de número N, resumo de débitos por\n"
           "      mês de vencimento) no arquivo PDF, ou sua tabela em planilha CSV ou XLSX.\n";
    QTest::newRow("the banks of --banco")
        << "--create-database"
        << "      --banco CODIGO          o banco da pasta: 001, 033, 041, 047, 104, 237,\n"
           "                              341, 748, 756 (sem a opção, 857)\n";
}

// The expected block has to occur in the help character for character, line breaks and indents
// included. findCommand makes sure the row names a command that is still in the table.
void TestCommandLine::usageMadeFromTheOptions() {
    QFETCH(QString, command);
    QFETCH(QString, help);
    QVERIFY2(helpText().contains(help), qPrintable(helpText()));
    QVERIFY(findCommand(command));
}

// Checks the page in two stages: first its roff source, which needs no other program, then what
// groff makes of it.
void TestCommandLine::manualPage() {
    const QString page = cli::manualPage();
    // The page's date and version are compared literally, so a change to either needs the same
    // change here.
    QVERIFY2(page.startsWith(QStringLiteral("'\\\" -*- coding: UTF-8 -*-\n.TH ZAV 1 2013-11-14 \"ZAV 2.8.3\" ")),
             qPrintable(page.left(120)));
    // A bare hyphen in roff may be set as a typographic one, so names are written with "\-":
    // "--create-demo" becomes "\-\-create\-demo". The string is taken by value because replace()
    // changes it in place.
    const auto roffName = [](QString s) { return s.replace(QLatin1Char('-'), QStringLiteral("\\-")); };
    for (const Command& command : commandTable()) {
        QVERIFY2(page.contains(QStringLiteral("\\fBzav\\fR ") + roffName(command.name)), qPrintable(command.name));
        for (const CommandOption& option : command.options)
            QVERIFY2(page.contains(QStringLiteral("\\fB\\-\\-") + roffName(option.option.name) + QStringLiteral("\\fR")),
                     qPrintable(option.option.name));
    }
    // Options such as --data belong to the program and not to a command, so the loop above does
    // not reach them.
    for (const CommandOption& option : programOptions())
        QVERIFY(page.contains(QStringLiteral("\\fB\\-\\-") + roffName(option.option.name) + QStringLiteral("\\fR")));
    for (const ExitStatusText& status : exitStatuses()) QVERIFY(page.contains(QStringLiteral(".B %1\n").arg(status.code)));
    const QStringList lines = page.split(QLatin1Char('\n'));
    // An apostrophe at the start of a line makes roff read it as a request and drop the text. The
    // first line is left out because it is meant to be such a comment.
    for (const QString& line : lines.mid(1)) QVERIFY2(!line.startsWith(QLatin1Char('\'')), qPrintable(line));
    for (const QChar c : page) QVERIFY2(c.unicode() < 0x80, qPrintable(QString(c)));  // groff needs no encoding
    QVERIFY(page.contains(QStringLiteral(".SH EXEMPLOS\n")));

    // man's formatter reads it without a warning and without being told its encoding, and a
    // reader sees every synopsis line as a line of its own at the left of the commands' list.
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    // The source checks above have already run by now; without groff only the formatted page goes
    // unchecked.
    if (groff.isEmpty()) QSKIP("groff is not installed");
    QProcess format;
    // -ww turns on all of groff's warnings, and -P-cbou tells the terminal driver to leave out
    // colour, overstriking and underlining, so the output is plain text that can be compared.
    format.start(groff, {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"), QStringLiteral("-P-cbou")});
    QVERIFY(format.waitForStarted());
    format.write(page.toUtf8());
    // groff reads its input to the end; with the channel left open it would wait for more and run
    // into the timeout below.
    format.closeWriteChannel();
    QVERIFY(format.waitForFinished(20000));
    const QString warnings = QString::fromUtf8(format.readAllStandardError());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    // groff sets "\-" as the minus sign U+2212 on a UTF-8 terminal; it is turned back so that the
    // text matches usageLines().
    const QString shown = QString::fromUtf8(format.readAllStandardOutput()).replace(QChar(0x2212), QLatin1Char('-'));
    const QStringList shownLines = shown.split(QLatin1Char('\n'));
    // Usage lines that begin with a space continue the one before and are skipped. The others must
    // be whole lines of the page, at the seven-column indent of its text.
    for (const Command& command : commandTable())
        for (const QString& usage : usageLines(command))
            if (!usage.startsWith(QLatin1Char(' ')))
                QVERIFY2(shownLines.contains(QStringLiteral("       zav ") + usage), qPrintable(usage));
    QVERIFY(shown.contains(QStringLiteral("CÓDIGOS DE SAÍDA")));
    QVERIFY(shown.contains(QStringLiteral("\nEXEMPLOS\n")));
    QVERIFY(shown.contains(QStringLiteral("\n              zav remessa --convenio 4321 --lote 37\n")));
}

// What the program prints about itself: within 80 columns, each with what a reader looks for.
void TestCommandLine::consoleTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("holds");
    QTest::newRow("--help names where to report a fault")
        << helpText() << QStringList{"Informe falhas a: " + QString::fromUtf8(kFaultReportAddress), "man zav"};
    QTest::newRow("--version in the GNU form")
        << versionText()
        << QStringList{QStringLiteral("zav (ZAV) %1.%2.%3\n").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision),
                       "\nCopyright (C) 2013 ", "\nLicença "};
    QTest::newRow("no display: which runs need none")
        << noDisplayText() << QStringList{"zav: as janelas do programa precisam de uma tela", "relatorio", "restaurar"};
    // The text of a usage error is taken from a real call with a bad option. The inner block ends
    // both streams before the string goes into the row.
    QString usage;
    {
        QTextStream err(&usage);
        QTextStream out(stdout);
        QCOMPARE(cli::run(QStringList{"zav", "-x"}, out, err), std::optional<int>(kExitUsage));
    }
    QTest::newRow("a wrong line: the commands") << usage << QStringList{"zav: opção desconhecida: -x\n", "restaurar."};
}

// The width is counted in characters and not in UTF-8 bytes: "opção" counts as 5, though it takes
// 7 bytes.
void TestCommandLine::consoleTexts() {
    QFETCH(QString, text);
    QFETCH(QStringList, holds);
    for (const QString& line : text.split(QLatin1Char('\n'))) QVERIFY2(line.size() <= 80, qPrintable(line));
    for (const QString& part : holds) QVERIFY2(text.contains(part), qPrintable(text));
}

// Creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
