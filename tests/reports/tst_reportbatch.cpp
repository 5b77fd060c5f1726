/*
 * Runs the relatorio command on a prepared data folder and judges it by exit code, output, error
 * text and the files it leaves. Where a test needs a database, it fills it, closes the register
 * and only then starts the run. PDFs and workbooks are read back partly with outside tools, which
 * must be installed. In the cases here, code 0 is a report written, 1 a refusal or failed write, 2
 * a wrong command line and 4 a folder in use.
 */
#include <QtTest>

#include "support/CommandLineRun.h"
#include "lots/LotFixture.h"
#include "reports/ReportBatch.h"
#include "store/FileTransfer.h"
#include "store/Store.h"
#include "store/FolderLock.h"
#include "support/Files.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"

using namespace zav;

// Each test function builds its own TestEnv, and QtTest calls the function anew for each data row,
// so the rows share no folder and can run in any order or alone.
class TestReportBatch : public QObject {
    Q_OBJECT
private slots:
    void writesEachReport_data();
    void writesEachReport();
    void longNamesPrintWhole_data();
    void longNamesPrintWhole();
    void writesEachTable_data();
    void writesEachTable();
    void tableGuards();
    void bareNameIsTheCallersFolder_data();
    void bareNameIsTheCallersFolder();
    void refusals_data();
    void refusals();
    void targets_data();
    void targets();
};

void TestReportBatch::writesEachReport_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("clientes") << QStringList{"clientes"}
                              << QStringList{"CLIENTES CADASTRADOS", "ANA LIMA", "ZECA SOUZA", "Página: 1", "Emissão:"};
    // Amounts are stored in centavos: ANA LIMA's 1234 prints as 12,34.
    QTest::newRow("totais") << QStringList{"totais"} << QStringList{"TOTAIS DE REMESSAS POR CLIENTE", "ANA LIMA", "R$ 12,34"};
    // Both rows of lot 42 count here, answered or not: 123456 + 1234 = 124690 centavos, printed as
    // 1.246,90 for 2 titles.
    QTest::newRow("bordero") << QStringList{"bordero", "--lote", "42"}
                             << QStringList{"BORDERÔ DE REMESSA PARA DÉBITO NORMAL", "DAAB0042.txt", "Total da Remessa:",
                                            "2 Título(s)", "1.246,90", "EMPRESA DO TESTE", "4321", "DÉBITO AUTOMÁTICO"};
    QTest::newRow("critica") << QStringList{"critica", "--retorno", "7"}
                             << QStringList{"CRÍTICA DE RETORNO DE DÉBITO NORMAL", "RET0007.Dbt", "ANA LIMA", "12,34",
                                            "Título(s)"};
}

// Fills a lot with two clients, runs one report to PDF and checks its text, its embedded fonts,
// its size and its structure. The same data serves all four reports, so a change to it has to suit
// each row's expected texts.
void TestReportBatch::writesEachReport() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, texts);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("EMPRESA DO TESTE"));
    test::addClient(db, test::validAccount(1), QStringLiteral("ZECA SOUZA"));
    test::addClient(db, test::validAccount(2), QStringLiteral("ANA LIMA"));
    test::addRow(db, {42, company, test::validAccount(1), qlonglong(123456), QDate(2024, 3, 10), 0, QStringLiteral("1"), QDate(2024, 4, 1)});
    test::addRow(db, {42, company, test::validAccount(2), qlonglong(1234), QDate(2024, 3, 10), 0, QStringLiteral("1"), QDate(2024, 4, 1)});
    // Only ANA LIMA's row is marked as answered by return 7. The critique finds its row through
    // that number, and ZECA's row stays unanswered.
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 7, RM_Nm_Arq_Ret = 'RET0007.Dbt'"
                           " WHERE RM_Cta_Corrente = '") + test::validAccount(2) + QStringLiteral("'"));
    store::closeRegister(env.db());

    const QString pdf = env.path(QStringLiteral("saida.pdf"));
    const test::CommandRun o = test::runInFolder(env.folder(), QStringList{"relatorio"} + arguments + QStringList{"--pdf", pdf});
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QVERIFY(o.out.contains(QStringLiteral("1 página")));
    const QString text = test::pdfText(pdf);
    for (const QString& t : texts) QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    // The client without an answered row must not show up in the totals, although his row is in
    // the same lot.
    if (arguments.first() == QLatin1String("totais")) QVERIFY(!text.contains(QStringLiteral("ZECA")));
    // Arial is drawn in its metric-compatible face, embedded as the subset of the glyphs the
    // page draws (with each glyph's character): a page of a few kilobytes, not the whole fonts.
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    fonts.waitForFinished(10000);
    // pdffonts prints two heading lines before the fonts, so more than two lines means at least
    // one font, and the loop below starts at index 2.
    const QStringList list = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(list.size() > 2 && list.join(QLatin1Char('\n')).contains(QStringLiteral("+LiberationSans")),
             qPrintable(list.join(QLatin1Char('\n'))));
    // Six capitals and a plus sign before the name mark a font subset. The three yes columns say
    // that the font is embedded, is a subset and has a map back to Unicode, which is what lets its
    // text be searched and copied.
    for (const QString& font : list.mid(2))
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+.* yes yes yes "))), qPrintable(font));
    QVERIFY2(QFileInfo(pdf).size() < 60 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // waitForFinished() also returns false when the program could not be started, which is the
    // case the message names.
    QVERIFY2(check.waitForFinished(10000), "qpdf is not installed");
    // The exit code means something only after a normal exit, so the exit status is checked along
    // with it.
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             qPrintable(QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError())));
}

void TestReportBatch::longNamesPrintWhole_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("nameBoxEnd");  // points from the sheet's left edge
    // The box's left edge plus its width, in twips, at 20 to the point: (1440 + 3969) / 20 =
    // 270.45 points.
    QTest::newRow("clients list") << QStringList{"clientes"} << (1440 + 3969) / 20.0;
    // Here the page margin, the box's offset and its width add up: (720 + 283 + 2760) / 20 =
    // 188.15 points. The critique below has its name box in the same place.
    QTest::newRow("borderô") << QStringList{"bordero", "--lote", "42"} << (720 + 283 + 2760) / 20.0;
    QTest::newRow("printed critique") << QStringList{"critica", "--retorno", "7"} << (720 + 283 + 2760) / 20.0;
}

// Names of the client form's full 30 characters print whole, condensed inside their box: the
// last word ends before the box does, so the next column stays clear.
void TestReportBatch::longNamesPrintWhole() {
    QFETCH(QStringList, arguments);
    QFETCH(double, nameBoxEnd);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"));
    const QString josefina = QStringLiteral("JOSEFINA MAXIMILIANA WANDERLEY");
    // W is among the widest letters, so thirty of them need the strongest condensing. Without
    // spaces the name is also a single word, whose box spans the whole name.
    const QString ws(30, QLatin1Char('W'));
    QCOMPARE(josefina.size(), 30);
    test::addClient(db, test::validAccount(1), josefina);
    test::addClient(db, test::validAccount(2), ws);
    for (int i = 1; i <= 2; ++i)
        test::addRow(db, {42, company, test::validAccount(i), qlonglong(1000 * i), QDate(2024, 3, 10), 0});
    // With no WHERE clause both rows count as answered by return 7, so the critique prints both
    // long names.
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 7, RM_Nm_Arq_Ret = 'RET0007.Dbt'"));
    store::closeRegister(env.db());

    const QString pdf = env.path(QStringLiteral("saida.pdf"));
    const test::CommandRun o = test::runInFolder(env.folder(), QStringList{"relatorio"} + arguments + QStringList{"--pdf", pdf});
    QVERIFY2(o.code == 0, qPrintable(o.err));
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(josefina), qPrintable(text));
    QVERIFY2(text.contains(ws), qPrintable(text));
    QProcess bbox;
    // With -bbox, pdftotext writes one word element for each word, with its edges in points from
    // the page's top-left corner; the final dash sends this to standard output.
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    bbox.waitForFinished(10000);
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    // Words are listed one by one, so the first name is found by its last word, the one nearest
    // the box's end, and the second by its only word.
    for (const QString& lastWord : {QStringLiteral("WANDERLEY"), ws}) {
        // The second captured group is xMax, the word's right edge, which is the one compared with
        // the box.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>") +
                                      lastWord + QStringLiteral("</word>"));
        const QRegularExpressionMatch m = word.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(lastWord + QLatin1Char('\n') + html));
        // Half a point is allowed for rounding: in the clients list a word may end at 270.95
        // points at most.
        QVERIFY2(m.captured(2).toDouble() <= nameBoxEnd + 0.5,
                 qPrintable(QStringLiteral("%1 ends at %2 pt, its box at %3").arg(lastWord, m.captured(2)).arg(nameBoxEnd)));
    }
}

namespace {

// Company AB (4321), two clients, lot 42 of both (due 01/04/2024), one answered by return 7.
QString fillTables(test::TestEnv& env) {
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(db, QStringLiteral("AB"), QStringLiteral("4321"), QStringLiteral("EMPRESA DO TESTE"));
    test::addClient(db, test::validAccount(1), QStringLiteral("ZECA SOUZA"));
    test::addClient(db, test::validAccount(2), QStringLiteral("ANA CONCEIÇÃO"));
    test::addRow(db, {42, company, test::validAccount(1), qlonglong(123456), QDate(2024, 3, 10), 0, QStringLiteral("1"), QDate(2024, 4, 1)});
    test::addRow(db, {42, company, test::validAccount(2), qlonglong(1234), QDate(2024, 3, 10), 0, QStringLiteral("1"), QDate(2024, 4, 1)});
    // Code 01 is the one the workbook case expects to see explained as Insuficiência de fundos.
    // Only ANA CONCEIÇÃO's row is answered, so return 7 holds one row and the critique must not
    // name ZECA SOUZA.
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '01', RM_NSA_Ret = 7, RM_Nm_Arq_Ret = 'RET0007.Dbt'"
                           " WHERE RM_Cta_Corrente = '") + test::validAccount(2) + QStringLiteral("'"));
    store::closeRegister(env.db());
    return env.folder();
}

// Gives a table file's content as text. A workbook is a zip archive, so unzip -p prints its first
// sheet's XML; other files are read as UTF-8. A file that can't be read comes back empty, and the
// searches for expected texts then fail.
QString fileText(const QString& file) {
    if (file.endsWith(QLatin1String(".xlsx"))) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(20000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

// The expected texts fix the file format as well as the data: whole CSV lines with their quotes,
// separators and line ends, and cells of the sheet's XML with their tags.
void TestReportBatch::writesEachTable_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");
    const QString a1 = test::validAccount(1), a2 = test::validAccount(2);
    // ZECA is added first but listed last, so this also checks the order by name. Texts are
    // quoted, fields are parted by semicolons and lines end in CR LF.
    QTest::newRow("clientes csv") << QStringList{"clientes"} << "c.csv"
                                  << QStringList{"\"Nome\";\"Conta Corrente\"\r\n\"ANA CONCEIÇÃO\";\"" + a2 + "\"\r\n"
                                                 "\"ZECA SOUZA\";\"" + a1 + "\"\r\n"};
    QTest::newRow("totais csv") << QStringList{"totais"} << "t.csv"
                                << QStringList{"\"Nome\";\"Quantidade\";\"Total\"\r\n\"ANA CONCEIÇÃO\";1;12,34\r\n"};
    // Numbers and dates stand without quotes, and amounts have a decimal comma but no thousands
    // point: 123456 centavos give 1234,56.
    QTest::newRow("bordero csv") << QStringList{"bordero", "--lote", "42"} << "b.csv"
                                 << QStringList{"\"EMPRESA DO TESTE\";\"4321\";42;\"ANA CONCEIÇÃO\";\"" + a2 +
                                                    "\";01/04/2024;12,34\r\n\"EMPRESA DO TESTE\";\"4321\";42;\"ZECA SOUZA\";\"" +
                                                    a1 + "\";01/04/2024;1234,56\r\n"};
    // In a workbook the amount is a number cell with a decimal point, 12.34. The texts are looked
    // for in the sheet itself, so they have to be written inline and not in a shared string table.
    QTest::newRow("critica xlsx") << QStringList{"critica", "--retorno", "7"} << "r.xlsx"
                                  << QStringList{"<t>RET0007.Dbt</t>", "<t>01</t>", "Insuficiência de fundos", "<v>12.34</v>",
                                                 "<t>ANA CONCEIÇÃO</t>", "<t>" + a2 + "</t>"};
    // The frozen state belongs to the sheet's pane, which keeps the headings in view while the
    // rows scroll.
    QTest::newRow("clientes xlsx") << QStringList{"clientes"} << "c.xlsx"
                                   << QStringList{"<t>Nome</t>", "<t>Conta Corrente</t>", "<t>" + a1 + "</t>", "state=\"frozen\""};
}

void TestReportBatch::writesEachTable() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    test::TestEnv env;
    const QString folder = fillTables(env);
    const QString path = env.path(file);
    const QString option = file.endsWith(QLatin1String(".csv")) ? QStringLiteral("--csv") : QStringLiteral("--xlsx");
    const test::CommandRun o = test::runInFolder(folder, QStringList{"relatorio"} + arguments + QStringList{option, path});
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QVERIFY2(o.out.contains(QStringLiteral(" linha")), qPrintable(o.out));
    const QString text = fileText(path);
    for (const QString& t : texts) QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    // Checks only the critique: its return answered one client, so ZECA may not appear there,
    // while the other reports may well name him.
    QVERIFY(!text.contains(QStringLiteral("ZECA")) || arguments.first() != QLatin1String("critica"));
}

// The steps build on one another: the file written first is the one the second run must refuse to
// overwrite, the later checks find unchanged, and the last table replaces. Clientes has the
// heading Conta Corrente and totais has Quantidade, which tells whose table the file holds.
void TestReportBatch::tableGuards() {
    test::TestEnv env;
    const QString folder = fillTables(env);
    const QString path = env.path(QStringLiteral("c.csv"));
    QVERIFY(test::runInFolder(folder, {"relatorio", "clientes", "--csv", path}).code == 0);
    // An existing file only when asked.
    const test::CommandRun again = test::runInFolder(folder, {"relatorio", "totais", "--csv", path});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QStringLiteral("já existe")), qPrintable(again.err));
    // Nor one of the program's own.
    const test::CommandRun own = test::runInFolder(folder, {"relatorio", "clientes", "--xlsx", folder + "/ZAV.ini", "--substituir", "sim"});
    QCOMPARE(own.code, 1);
    // ZAV.ini is small, so a size of 1000 bytes or more would show that a workbook had been
    // written over it.
    QVERIFY(QFileInfo(folder + QStringLiteral("/ZAV.ini")).size() < 1000);
    // Still the clients' heading, so the refused run for totais left the older table as it was.
    QVERIFY(fileText(path).contains(QStringLiteral("Conta Corrente")));
    const test::CommandRun replaced = test::runInFolder(folder, {"relatorio", "totais", "--csv", path, "--substituir", "sim"});
    QVERIFY2(replaced.code == 0, qPrintable(replaced.err));
    QVERIFY(fileText(path).contains(QStringLiteral("Quantidade")));
    // One output at a time.
    QCOMPARE(test::runInFolder(folder, {"relatorio", "clientes", "--csv", path, "--xlsx", path + "x"}).code, 2);
    // A critique of a return with no rows is refused, as the printed one.
    const test::CommandRun none = test::runInFolder(folder, {"relatorio", "critica", "--retorno", "99", "--xlsx", env.path("n.xlsx")});
    QCOMPARE(none.code, 1);
    QVERIFY(none.err.contains(QStringLiteral("Não há registros que atendam")));
    // The refusal must not leave an empty workbook behind.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("n.xlsx"))));
}

void TestReportBatch::bareNameIsTheCallersFolder_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::newRow("pdf") << "--pdf" << "clientes.pdf";
    QTest::newRow("csv") << "--csv" << "clientes.csv";
}

// A file named without its folder goes into the folder the run was started in, not the data
// folder, and the result line names it there.
void TestReportBatch::bareNameIsTheCallersFolder() {
    QFETCH(QString, option);
    QFETCH(QString, name);
    test::TestEnv env;
    const QString folder = fillTables(env);
    QTemporaryDir caller;
    const QString before = QDir::currentPath();
    QDir::setCurrent(caller.path());
    // Built from the current folder, not from caller.path(): if the temporary folder is reached
    // through a symbolic link, the two can be spelled differently, and the output line is compared
    // letter by letter.
    const QString written = QDir::current().absoluteFilePath(name);
    const test::CommandRun o = test::runInFolder(folder, {"relatorio", "clientes", option, name});
    // The current folder belongs to the whole process. It is set back before the checks because a
    // failing one returns at once, and the following tests would then start in a deleted folder.
    QDir::setCurrent(before);
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QVERIFY(QFile::exists(written));
    QVERIFY(!QFile::exists(env.path(name)));
    QVERIFY2(o.out.startsWith(QDir::toNativeSeparators(written) + QStringLiteral(": ")), qPrintable(o.out));
}

// Each row is a command line with the code and a part of the message it must give. Rows with code
// 2 run without a prepared database; the others get an empty one, so no lot or return exists in
// it.
void TestReportBatch::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no report") << QStringList{"relatorio", "--pdf", "x.pdf"} << 2
                               << "falta o relatório (clientes, totais, bordero, critica, resumo)";
    QTest::newRow("unknown report") << QStringList{"relatorio", "lotes", "--pdf", "x.pdf"} << 2 << "desconhecido";
    QTest::newRow("no pdf") << QStringList{"relatorio", "clientes"} << 2 << "falta --pdf, --csv ou --xlsx";
    QTest::newRow("two outputs") << QStringList{"relatorio", "clientes", "--pdf", "x.pdf", "--csv", "x.csv"} << 2
                                 << "só uma saída: --pdf, --csv ou --xlsx";
    // A report's options are judged numbers first, then each month.
    QTest::newRow("a return for the borderô")
        << QStringList{"relatorio", "bordero", "--lote", "3", "--retorno", "3", "--pdf", "x.pdf"} << 2
        << "--retorno vale só para critica";
    // A month doesn't belong to the borderô either, but the missing lot is the error reported,
    // which shows the order of the checks.
    QTest::newRow("a month for the borderô, no lot")
        << QStringList{"relatorio", "bordero", "--de", "2024-01", "--pdf", "x.pdf"} << 2
        << "--lote precisa de um número de lote";
    QTest::newRow("a month for the clients") << QStringList{"relatorio", "clientes", "--ate", "2024-05", "--pdf", "x.pdf"}
                                             << 2 << "--ate vale só para resumo";
    QTest::newRow("a month that is none") << QStringList{"relatorio", "resumo", "--ate", "2024-13", "--pdf", "x.pdf"}
                                          << 2 << "--ate precisa de um mês AAAA-MM";
    QTest::newRow("months backwards")
        << QStringList{"relatorio", "resumo", "--de", "2024-05", "--ate", "2024-01", "--pdf", "x.pdf"} << 2
        << "--de vem depois de --ate";
    QTest::newRow("bordero without lot") << QStringList{"relatorio", "bordero", "--pdf", "x.pdf"} << 2 << "--lote";
    QTest::newRow("lot not a number") << QStringList{"relatorio", "bordero", "--lote", "x", "--pdf", "x.pdf"} << 2 << "--lote";
    QTest::newRow("lot for clients") << QStringList{"relatorio", "clientes", "--lote", "3", "--pdf", "x.pdf"} << 2 << "--lote";
    QTest::newRow("critique without return") << QStringList{"relatorio", "critica", "--pdf", "x.pdf"} << 2 << "--retorno";
    // The command line itself is right and the lot is looked up in the database, so this is code 1
    // and not 2.
    QTest::newRow("no such lot") << QStringList{"relatorio", "bordero", "--lote", "99", "--pdf", "x.pdf"} << 1
                                 << "o lote 99 não existe";
    QTest::newRow("return with no rows") << QStringList{"relatorio", "critica", "--retorno", "99", "--pdf", "x.pdf"} << 1
                                         << "Não há registros que atendam";
    // Nothing is wrong with these arguments: the code 4 makes the test hold the folder's lock
    // during the run.
    QTest::newRow("folder in use") << QStringList{"relatorio", "clientes", "--pdf", "x.pdf"} << 4 << "em uso";
    // Only the end of the path is compared, as the part before it is the test's temporary folder.
    QTest::newRow("a folder not there") << QStringList{"relatorio", "clientes", "--pdf", "sem/pasta/x.pdf"} << 1
                                        << "/sem/pasta > não existe.";
}

// Runs one command line that must fail, with the data folder as the current one, so that a bare
// x.pdf would land where the check for a leftover file looks.
void TestReportBatch::refusals() {
    if (qEnvironmentVariable("ZAV_TEST_ENGINE") == u"servidor" && QTest::currentDataTag() == QByteArray("folder in use"))
        QSKIP("a folder on a server takes no folder lock");
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString before = QDir::currentPath();
    test::TestEnv env;
    if (code != 2) {  // a wrong command line is refused before the database is opened
        env.withDatabase();
        store::closeRegister(env.db());
    }
    QDir::setCurrent(env.folder());
    // Another run holds the folder for the whole (shortened) wait.
    store::FolderLock other;
    // The wait is a setting shared by the process, so its value is kept here and put back after
    // the run.
    const int wait = store::folderLockWait();
    if (code == 4) {
        store::setFolderLockWait(200);
        // The lock object is declared outside this block so that it still exists while the run
        // below tries to take the folder.
        QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    }
    const test::CommandRun o = test::runInFolder(env.folder(), arguments);
    QCOMPARE(o.code, code);
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("x.pdf"))));
    store::setFolderLockWait(wait);
    QDir::setCurrent(before);
}

// Where the PDF may go: never over the program's own files, over an existing file only when
// --substituir says so, and a disk that fills up midway is a failure that leaves the older file.
void TestReportBatch::targets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<qint64>("room");  // bytes the disk takes; -1 all
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The rows using this text differ in whether --substituir is given: the answer must be the
    // same refusal either way.
    const QString own = QStringLiteral("é do próprio programa: um relatório não pode ser gravado sobre ele.");
    QTest::newRow("the database") << "ZAV.mdb" << QStringList{} << qint64(-1) << 1 << own;
    QTest::newRow("the database, replacing") << "ZAV.mdb" << QStringList{"--substituir", "sim"} << qint64(-1) << 1 << own;
    QTest::newRow("the key file") << "ZAV.ini" << QStringList{"--substituir", "sim"} << qint64(-1) << 1 << own;
    QTest::newRow("the lock file") << "ZAV.lck" << QStringList{"--substituir", "sim"} << qint64(-1) << 1 << own;
    QTest::newRow("the database's journal") << "ZAV.mdb-journal" << QStringList{} << qint64(-1) << 1 << own;
    QTest::newRow("the import database") << "Import.Mdb" << QStringList{"--substituir", "sim"} << qint64(-1) << 1 << own;
    QTest::newRow("a folder of the program") << "Remessas/x.pdf" << QStringList{} << qint64(-1) << 1
                                             << "guarda arquivos do próprio programa";
    // No answer and the answer nao both end in this refusal; only sim lets the file be replaced.
    QTest::newRow("an existing file") << "velho.pdf" << QStringList{} << qint64(-1) << 1
                                      << "já existe.\nDeseja substitui-lo?";
    QTest::newRow("an existing file, kept") << "velho.pdf" << QStringList{"--substituir", "nao"} << qint64(-1) << 1
                                            << "já existe.\nDeseja substitui-lo?";
    QTest::newRow("an existing file, replaced") << "velho.pdf" << QStringList{"--substituir", "sim"} << qint64(-1) << 0
                                                << "";
    QTest::newRow("a new file") << "novo.pdf" << QStringList{} << qint64(-1) << 0 << "";
    QTest::newRow("a wrong answer") << "velho.pdf" << QStringList{"--substituir", "talvez"} << qint64(-1) << 2
                                    << "--substituir aceita sim ou nao";
    // The first 4000 bytes are accepted and the next write fails, so the failure comes after part
    // of the report is out. The test puts the folder in place of %1 and the system's text for a
    // full disk in place of %2.
    QTest::newRow("a full disk") << "velho.pdf" << QStringList{"--substituir", "sim"} << qint64(4000) << 1
                                 << "Não foi possível gravar o arquivo < %1/velho.pdf > ( %2 ).";
    // With no room at all the first write fails, and a target that did not exist must not appear.
    QTest::newRow("a full disk, new file") << "novo.pdf" << QStringList{} << qint64(0) << 1
                                           << "Não foi possível gravar o arquivo";
    QTest::newRow("a device named") << "/dev/full" << QStringList{} << qint64(-1) << 1
                                    << "< /dev/full > é um dispositivo, não um arquivo comum: um relatório só é gravado";
    // The prefix handed: is this test's own notation: it opens the device itself and passes the
    // run the descriptor's name. The message stops before the descriptor's number, which can
    // differ between runs.
    QTest::newRow("a device handed that is full") << "handed:/dev/full" << QStringList{} << qint64(-1) << 1
                                                  << "Não foi possível gravar o arquivo < /dev/fd/";
}

// Runs the clients report against one target and compares the files before and after. A refusal or
// failed write must leave the target and the program's own files byte for byte as they were.
void TestReportBatch::targets() {
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(qint64, room);
    QFETCH(int, code);
    QFETCH(QString, message);
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    // Two hundred clients fill more than one page, which the plural páginas expected below relies
    // on.
    for (int i = 0; i < 200; ++i) test::addClient(db, test::validAccount(i), QStringLiteral("CLIENTE %1").arg(i));
    store::closeRegister(env.db());
    // Opened once as a run opens it: the database's first check (which writes its mark) is
    // behind it, so the report's run has nothing of its own to write there.
    QCOMPARE(store::Abrir_Banco(env.db()).status, store::OpenOutcome::Status::Opened);
    store::closeRegister(env.db());
    const auto bytes = [](const QString& path) { return zav::test::fileBytes(path, "<none>"); };
    {
        // This file exists in every row, so that the rows for velho.pdf find something to replace.
        // Its short content is what a failed run must leave.
        QFile old(env.path(QStringLiteral("velho.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    // A device the shell opened for the run: its descriptor's name.
    QFile handed(target.section(QLatin1Char(':'), 1));
    if (target.startsWith(QLatin1String("handed:"))) {
        QVERIFY(handed.open(QIODevice::WriteOnly));
        target = QStringLiteral("/dev/fd/%1").arg(handed.handle());
    }
    const QString path = target.startsWith(QLatin1Char('/')) ? target : env.path(target);
    // (The lock file's record is the run's own to write.)
    const QStringList kept{QStringLiteral("ZAV.mdb"), QStringLiteral("ZAV.ini"), QStringLiteral("Import.Mdb")};
    QHash<QString, QByteArray> before;
    for (const QString& name : kept) before.insert(name, bytes(env.path(name)));
    const QByteArray targetBefore = target.startsWith(QLatin1Char('/')) ? QByteArray() : bytes(path);  // /dev/full reads without end

    // The limit is set right before the run and lifted right after it, ahead of the first check,
    // so that neither the preparation nor a failing row leaves later writes under it.
    store::filetesting::failWritesAfter(room);
    const test::CommandRun o = test::runInFolder(env.folder(), QStringList{"relatorio", "clientes", "--pdf", path} + options);
    store::filetesting::failWritesAfter(-1);
    QVERIFY2(o.code == code, qPrintable(o.err));
    message.replace(QStringLiteral("%1"), env.folder());
    // The system's own text for ENOSPC is looked up, since its wording depends on the platform and
    // the locale.
    message.replace(QStringLiteral("%2"), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    for (const QString& name : kept) QVERIFY2(bytes(env.path(name)) == before.value(name), qPrintable(name));
    if (code == 0) {
        QVERIFY(o.out.contains(QStringLiteral("páginas.")));
        QVERIFY(test::pdfText(path).contains(QStringLiteral("CLIENTE 199")));
    } else {
        QVERIFY(o.out.isEmpty());  // no page count for a file not written
        // Left out are absolute targets, whose content was not read beforehand, and the lock file,
        // which the run itself writes to.
        if (!target.startsWith(QLatin1Char('/')) && target != QLatin1String("ZAV.lck"))
            QCOMPARE(bytes(path), targetBefore);
    }
    // Nothing half-written stays, and the database still opens.
    for (const QString& name : QDir(env.folder()).entryList(QDir::Hidden | QDir::Files))
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    QVERIFY(!bytes(env.path(QStringLiteral("ZAV.mdb"))).startsWith("%PDF"));
    QCOMPARE(store::Abrir_Banco(env.db()).status, store::OpenOutcome::Status::Opened);
    // Opening alone would not show lost rows, so the clients added at the start are counted again.
    QCOMPARE(store::queryValue(env.db(), QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt(), 200);
    store::closeRegister(env.db());
}

QTEST_MAIN(TestReportBatch)
#include "tst_reportbatch.moc"
