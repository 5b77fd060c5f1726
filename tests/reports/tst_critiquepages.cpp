/*
 * Writes small return files into the program folder of a TestEnv, draws them on a RecordingSurface
 * and compares the recorded texts, rules and pictures with exact positions in twips.
 * Imprimir_Retorno_rap picks out the J lines and draws them as jLineText() formats them, while
 * Imprimir_Retorno_rel draws the lines of its file as they stand and breaks them over pages. The
 * file has to be on disk before the drawing call, which reads it by name. The tests that draw
 * build their own TestEnv and surface, so they share no files or dialogs with one another.
 */
#include <QImage>
#include <QtTest>

#include "CritiqueFixture.h"
#include "reports/CritiquePage.h"
#include "reports/FileCritique.h"

using namespace zav;
using namespace zav::test;
using reports::RecordingSurface;

namespace {

using Drawn = RecordingSurface::Drawn;

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
// The number is filled with zeros to four places, so page 1 ends in 0001 and page 12 in 0012.
QString pageLabel(int page) {
    return QStringLiteral("Página :       ") + QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'));
}

// The texts of a page drawn at x, top to bottom.
QStringList column(const RecordingSurface& s, int page, int x) {
    // Compares x exactly, so a text moved by one twip drops out of the list and the caller's count
    // fails.
    QStringList out;
    for (const Drawn& d : s.texts(page))
        if (d.x == x) out << d.text;
    return out;
}

// QVERIFY and QCOMPARE return only from the function they stand in. A null d therefore ends this
// helper before it is dereferenced, and the calling test is marked as failed but goes on to its
// next line.
void verifyAt(const Drawn* d, int x, int y, double size, bool bold) {
    QVERIFY(d);
    QCOMPARE(d->x, x);
    QCOMPARE(d->y, y);
    QCOMPARE(d->fontName, QStringLiteral("Courier New"));
    QCOMPARE(d->fontSize, size);
    QCOMPARE(d->bold, bold);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared here, and calls a slot with the
// suffix _data first to get the rows for the slot of the same name. A slot left out of this list
// is not run.
class TestCritiquePages : public QObject {
    Q_OBJECT
private slots:
    void jLineText_data();
    void jLineText();
    void rapHeaderAndBody();
    void relLinesAsTheyAre();
    void relPageBreaks_data();
    void relPageBreaks();
    void printingEndsTheDocument();
    void logoWhenPresent();
    void readsTheReprintFolder();
    void unreadableFile();
};

// The expected texts fix the width of the columns: the total ends 23 characters after the
// processing date, so 12.345,67 has 14 blanks before it and 0,00 has 19. A missing record count
// still takes its 14 + 6 blanks, but a missing date takes no room at all, which moves what follows
// to the left.
void TestCritiquePages::jLineText_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // Sequence 000123, generated 20140315, 000045 records, 12.345,67, processed 20140317.
    QTest::newRow("worked example")
        << QStringLiteral("J000123201403150000450000000000123456720140317") + blanks(104)
        << QStringLiteral("       123       15/03/2014              000045             17/03/2014"
                          "              12.345,67");
    // The 17 nines fill the total field and leave one blank of its 23 characters. The value is
    // beyond 2^53, so going through a double would round it up and lose the nines.
    QTest::newRow("large total")
        << QStringLiteral("J" "999999" "20141231" "099999" "99999999999999999" "20150101")
        << blanks(7) + QStringLiteral("999999") + blanks(7) + QStringLiteral("31/12/2014") + blanks(14) +
               QStringLiteral("099999") + blanks(13) + QStringLiteral("01/01/2015") +
               QStringLiteral(" 999.999.999.999.999,99");
    // A field that is not all digits counts up to its first other character.
    QTest::newRow("sequence with a letter")
        << QStringLiteral("J00012A20140315")
        << blanks(7) + QStringLiteral("12") + blanks(7) + QStringLiteral("15/03/2014") + blanks(20) +
               blanks(13) + blanks(19) + QStringLiteral("0,00");
    // A short line gives short fields, still drawn.
    QTest::newRow("sequence only")
        << QStringLiteral("J0042")
        << blanks(9) + QStringLiteral("42") + blanks(7) + blanks(20) + blanks(13) + blanks(19) +
               QStringLiteral("0,00");
}

// Works on the text alone and needs neither a folder nor a database, so a failure here points at
// the formatting and not at the reading of the file.
void TestCritiquePages::jLineText() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(reports::jLineText(line), expected);
}

void TestCritiquePages::rapHeaderAndBody() {
    TestEnv env;
    env.withDatabase();
    // The header record, two blank lines, a J line, a line of another kind.
    QByteArray header(150, ' ');
    // Each replacement is as long as the stretch it replaces, which keeps the record at 150
    // characters and the later fields at their offsets. The name is filled up to 20 with two
    // blanks, and the page is expected to show it with them.
    header.replace(0, 2, "A2").replace(2, 4, "4321").replace(22, 20, "EMPRESA TESTE LTDA  ");
    header.replace(42, 11, "857CORVELTA");
    const QByteArray j = "J000123201403150000450000000000123456720140317";
    writeText(env.path(QStringLiteral("Ret_Proc/RET0077.Rap")),
              header + "\r\n\r\n\r\n" + j + "\r\nX whatever\r\n");

    RecordingSurface s;
    // The last two arguments choose the folder: with 0 the file comes from Ret_Proc and the empty
    // folder is not used.
    QVERIFY(reports::Imprimir_Retorno_rap(s, QStringLiteral("RET0077.Rap"), reports::Preview, 0,
                                          QString()));
    QCOMPARE(s.pageCount(), 1);

    verifyAt(s.findText(1, QStringLiteral("Emissão: ") + reports::shortDate(QDate::currentDate())), 9000,
             100, 9, false);
    verifyAt(s.findText(1, pageLabel(1)), 9000, 300, 9, false);
    verifyAt(s.findText(1, blanks(21) + QStringLiteral("CRÍTICA DE RETORNO")), 800, 1000, 14, true);
    verifyAt(s.findText(1, QStringLiteral("Serviço.:")), 780, 1500, 10, true);
    verifyAt(s.findText(1, QStringLiteral("DÉBITO AUTOMÁTICO")), 2000, 1500, 9, false);
    verifyAt(s.findText(1, QStringLiteral("Retorno.:")), 780, 1800, 10, true);
    verifyAt(s.findText(1, QStringLiteral("RET0077.Rap")), 2000, 1800, 9, false);
    verifyAt(s.findText(1, QStringLiteral("SEQUENCIAL   DATA GERAÇÃO   TOTAL REGISTROS   DATA "
                                          "PROCESSAMENTO          VALOR TOTAL")),
             780, 2200, 10, true);
    // The company name of the A line beside the file name.
    verifyAt(s.findText(1, QStringLiteral("EMPRESA TESTE LTDA  ")), 8900, 1800, 9, false);
    // The J line is the fourth line read: three lines of 200 twips above it.
    verifyAt(s.findText(1, reports::jLineText(QString::fromLatin1(j))), 780, 2400 + 4 * 200, 9, false);
    // Nothing else of the body is drawn.
    QCOMPARE(column(s, 1, 780).size(), 4);  // 2 captions, the column line and the J line

    // The .Rap page has two rules, at 2100 above the column line and at 2500 below it. The body
    // follows from 2600 on, 200 twips for each line read, drawn or not.
    QList<int> rules;
    for (const Drawn& line : s.lines(1)) {
        QCOMPARE(line.x, 780);
        QCOMPARE(line.x2, 11000);
        QCOMPARE(line.y2, line.y);
        rules << line.y;
    }
    QCOMPARE(rules, (QList<int>{2100, 2500}));
}

void TestCritiquePages::relLinesAsTheyAre() {
    TestEnv env;
    env.withDatabase();
    // The byte DA is Ú in Windows-1252 and would not be valid UTF-8 before an L. The escape ends
    // at the L because that is not a hexadecimal digit; a letter from A to F there would be taken
    // into it.
    writeText(env.path(QStringLiteral("Ret_Proc/R.Rel")),
              "   RELATORIO DE OCORRENCIAS\r\n\r\n  conta   1.234.566  ok \r\n\xDALTIMA\r\n");  // Windows-1252
    RecordingSurface s;
    QVERIFY(reports::Imprimir_Retorno_rel(s, QStringLiteral("R.Rel"), reports::Preview, 0, QString()));
    // The limit of 2100 leaves out the captions of the header block, which stand at the same x.
    // The empty second line must appear as an empty text at 2500, and the line end after the last
    // line must not add a fifth entry.
    QList<QPair<int, QString>> body;
    for (const Drawn& d : s.texts(1))
        if (d.x == 780 && d.y > 2100) body.append({d.y, d.text});
    const QList<QPair<int, QString>> expected = {{2300, QStringLiteral("   RELATORIO DE OCORRENCIAS")},
                                                 {2500, QString()},
                                                 {2700, QStringLiteral("  conta   1.234.566  ok ")},
                                                 {2900, QStringLiteral("ÚLTIMA")}};
    QCOMPARE(body, expected);
    QVERIFY(!s.findText(1, QStringLiteral("SEQUENCIAL   DATA GERAÇÃO   TOTAL REGISTROS   DATA "
                                          "PROCESSAMENTO          VALOR TOTAL")));
    // Only the rule under the header block is left, since a .Rel page has no column line to close
    // with a second one.
    QCOMPARE(s.lines(1).size(), 1);
}

// The last line of a full page is at 2300 + 64 * 200 = 15100. The rows test both sides of that
// limit, and 200 lines give three full pages and 3 * 65 = 195, so 5 on the fourth.
void TestCritiquePages::relPageBreaks_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("perPage");
    // Lines at y 2300, 2500, ... 15100: 65 a page.
    QTest::newRow("one line") << 1 << QList<int>{1};
    QTest::newRow("a full page") << 65 << QList<int>{65};
    QTest::newRow("one line over") << 66 << QList<int>{65, 1};
    QTest::newRow("200 lines") << 200 << QList<int>{65, 65, 65, 5};
}

void TestCritiquePages::relPageBreaks() {
    QFETCH(int, lines);
    QFETCH(QList<int>, perPage);
    TestEnv env;
    env.withDatabase();
    writeNumberedLines(env, QStringLiteral("LONG.Rel"), lines);
    RecordingSurface s;
    QVERIFY(reports::Imprimir_Retorno_rel(s, QStringLiteral("LONG.Rel"), reports::Printer, 0, QString()));
    QCOMPARE(s.pageCount(), perPage.size());
    // Runs on from page to page and is not set back, so a line lost or drawn twice at a page break
    // shows up as a wrong number on the next page.
    int number = 0;
    for (int page = 1; page <= perPage.size(); ++page) {
        // Every page carries the header block with its own number and the title.
        verifyAt(s.findText(page, pageLabel(page)), 9000, 300, 9, false);
        QVERIFY(s.findText(page, QStringLiteral("Emissão: ") + reports::shortDate(QDate::currentDate())));
        verifyAt(s.findText(page, QStringLiteral("LONG.Rel")), 2000, 1800, 9, false);
        // Its lines start at the same y as on page 1, 200 twips apart, in file order.
        QList<int> ys;
        QStringList texts;
        for (const Drawn& d : s.texts(page)) {
            if (!d.text.startsWith(QLatin1String("LINHA"))) continue;
            ys << d.y;
            texts << d.text;
        }
        // Checked before the loop below, which compares only the lines it found and would pass on
        // a page that has none.
        QCOMPARE(texts.size(), perPage.at(page - 1));
        for (int i = 0; i < ys.size(); ++i) {
            QCOMPARE(ys.at(i), 2300 + 200 * i);
            QCOMPARE(texts.at(i), QStringLiteral("LINHA %1").arg(++number, 3, 10, QLatin1Char('0')));
        }
    }
}

void TestCritiquePages::printingEndsTheDocument() {
    TestEnv env;
    env.withDatabase();
    writeNumberedLines(env, QStringLiteral("A.Rel"), 3);
    writeText(env.path(QStringLiteral("Ret_Proc/A.Rap")), "J000001\r\n");

    // A preview leaves the document open and shows no message, whereas printing ends it once and
    // then tells the user.
    RecordingSurface preview;
    QVERIFY(
        reports::Imprimir_Retorno_rel(preview, QStringLiteral("A.Rel"), reports::Preview, 0, QString()));
    QCOMPARE(preview.endings(), 0);
    QVERIFY(env.dialogs().shown().isEmpty());

    for (bool rap : {false, true}) {
        // Forgets the message of the round before, so that the list compared below holds just the
        // one from this print.
        env.dialogs().clear();
        RecordingSurface printer;
        QVERIFY(rap ? reports::Imprimir_Retorno_rap(printer, QStringLiteral("A.Rap"), reports::Printer, 0,
                                                    QString())
                    : reports::Imprimir_Retorno_rel(printer, QStringLiteral("A.Rel"), reports::Printer, 0,
                                                    QString()));
        QCOMPARE(printer.endings(), 1);
        QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Fim da Impressão...")});
        const Message& m = env.dialogs().shown().first().message;
        QCOMPARE(m.title, QStringLiteral("Mensagem"));
        QCOMPARE(m.icon, Icon::Information);
    }
}

void TestCritiquePages::logoWhenPresent() {
    TestEnv env;
    env.withDatabase();
    // 70 lines make two pages, 65 and 5, which is needed to see that the picture is repeated on
    // the second page.
    writeNumberedLines(env, QStringLiteral("B.Rel"), 70);
    {
        // Without the logo: the pages are drawn, with no picture.
        RecordingSurface s;
        QVERIFY(reports::Imprimir_Retorno_rel(s, QStringLiteral("B.Rel"), reports::Printer, 0, QString()));
        QCOMPARE(s.pageCount(), 2);
        QVERIFY(s.pictures(1).isEmpty() && s.pictures(2).isEmpty());
        QVERIFY(s.findText(2, QStringLiteral("LINHA 070")));
    }
    // The picture file is recognised by its content, whatever its name says.
    QImage logo(40, 12, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // The format is given as PNG because save() would otherwise choose it from the .gif ending.
    // The same env is then drawn again, so the logo is the only thing that differs from the first
    // drawing.
    QVERIFY(logo.save(env.path(QStringLiteral("Logocor.gif")), "PNG"));
    RecordingSurface s;
    QVERIFY(reports::Imprimir_Retorno_rel(s, QStringLiteral("B.Rel"), reports::Printer, 0, QString()));
    for (int page : {1, 2}) {
        const QList<Drawn> pictures = s.pictures(page);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first().x, 780);
        QCOMPARE(pictures.first().y, 100);
        QCOMPARE(pictures.first().pictureSize, QSize(40, 12));
    }
}

void TestCritiquePages::readsTheReprintFolder() {
    TestEnv env;
    env.withDatabase();
    writeText(env.path(QStringLiteral("Ret_Proc/C.Rel")), "PROCESSADO\r\n");
    // Both folders get a file of the same name with different text, so the text on the page tells
    // which one was read.
    const QString reprint = env.context().params.reimpressao;
    writeText(reprint + QStringLiteral("/C.Rel"), "REIMPRESSAO\r\n");
    // The reprint folder is passed both times, which shows that sta makes the choice and not
    // whether a folder is given.
    for (int sta : {0, 1}) {
        RecordingSurface s;
        QVERIFY(
        reports::Imprimir_Retorno_rel(s, QStringLiteral("C.Rel"), reports::Preview, sta, reprint));
        QVERIFY(s.findText(1, sta ? QStringLiteral("REIMPRESSAO") : QStringLiteral("PROCESSADO")));
    }
}

void TestCritiquePages::unreadableFile() {
    TestEnv env;
    env.withDatabase();
    RecordingSurface s;
    // Uses Printer on purpose: a failed read must neither end a document nor show the closing
    // message. The one dialog allowed is the error, which names the file.
    QVERIFY(
        !reports::Imprimir_Retorno_rap(s, QStringLiteral("NONE.Rap"), reports::Printer, 0, QString()));
    QVERIFY(s.drawn().isEmpty());
    QCOMPARE(s.endings(), 0);
    QCOMPARE(env.dialogs().shown().size(), 1);
    QVERIFY(env.dialogs().lastText().contains(QLatin1String("NONE.Rap")));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without it the program does not link.
QTEST_MAIN(TestCritiquePages)
#include "tst_critiquepages.moc"
