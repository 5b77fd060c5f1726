/*
 * Tests the record viewer from its parts up to the whole window: the split of a line into tab and
 * box texts, the RecordFile cursor, the LineTableLoad that copies lines to ZAV_Linha while
 * checking their form, and Form3 driven by buttons and keys. The constants at the top make up a
 * small consistent remittance, and many tests reorder, cut or repeat its records to get one
 * particular outcome. Window tests write the file and choose the bank before openViewer, then
 * browse through press or key clicks. The load advances apart from browsing, so its results are
 * read only once loaded() is true.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QListWidget>
#include <QtTest>

#include <memory>

#include "ReturnFixture.h"
#include "support/CommandLineRun.h"
#include "bankfiles/LineTable.h"
#include "bankfiles/RecordFile.h"
#include "bankfiles/RecordView.h"
#include "bankfiles/ui/Form3.h"
#include "store/BankChoice.h"

using namespace zav;
using namespace zav::test;

namespace {

// Hand-written records, position by position.
const QByteArray kHeader = record('A', {{2, "1"},
                                        {3, "4321"},
                                        {23, "EMPRESA TESTE"},
                                        {43, "857"},
                                        {46, "CORVELTA"},
                                        {66, "20240320"},
                                        {74, "000037"},
                                        {80, "04"},
                                        {82, "DEBITO AUTOMATICO"}});
// Positions count from 1, with the type letter at 1 and blanks wherever nothing is given. The
// amount at 53 is in centavos over 15 digits: 000000123456789 is shown as 1.234.567,89.
const QByteArray kDebit = record('E', {{2, "CLI-1"},
                                       {31, "0001234566"},
                                       {45, "20240310"},
                                       {53, "000000123456789"},
                                       {68, "03"},
                                       {70, "17"},
                                       {130, "2"},
                                       {131, "0"},
                                       {132, "12345678901234"},
                                       {150, "0"}});
const QByteArray kDebit2 = record('E', {{2, "CLI-2"}, {53, "000000000000500"}});
// Agrees with header, kDebit, kDebit2 and itself: 4 records, and 123456789 + 500 = 123457289
// centavos. Changing either debit's amount means changing this total and the expected texts that
// quote 1.234.572,89.
const QByteArray kTrailer = record('Z', {{2, "000004"}, {8, "00000000123457289"}});

// Gives the box texts by the default tabs, without a window. A negative tab index means the record
// type has no tab, and the list is then empty.
QStringList texts(const QByteArray& line) {
    const int tab = bankfiles::viewerTabFor(QString::fromLatin1(line));
    return tab < 0 ? QStringList{}
                   : bankfiles::viewerTexts(bankfiles::viewerTabs().at(tab),
                                            QString::fromLatin1(line));
}

// The viewer as the file chooser opens it: on the chosen file, in the chooser's mode.
std::unique_ptr<ui::Form3> openViewer(TestEnv& env, const QString& fileName,
                                      bankfiles::ChooserMode mode) {
    auto window = std::make_unique<ui::Form3>(bankfiles::RecordViewRequest{fileName, mode},
                                              env.windowParent());
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

// The only visible tab's caption and the texts of its boxes.
QString screen(ui::Form3& w) {
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QStringList visible;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) visible << tabs->tabText(i);
    // The tab's array name is the prefix of its boxes' object names. This uses the default tabs,
    // so it fits only windows opened without another bank's profile.
    const QString array = bankfiles::viewerTabs().at(tabs->currentIndex()).array;
    QStringList boxes;
    // Boxes are numbered from 1 without gaps; the first number with no widget ends the loop.
    // Trimming turns a blank box into an empty part, which is why some expected strings end in a
    // bar.
    for (int i = 1;; ++i) {
        auto* box = w.findChild<QLineEdit*>(array + QLatin1Char('_') + QString::number(i));
        if (!box) break;
        boxes << box->text().trimmed();
    }
    return visible.join(QLatin1Char(',')) + QLatin1Char(':') + boxes.join(QLatin1Char('|'));
}

// Commands 0 to 3 go to the first, previous, next and last record, and 4 closes the window.
void press(ui::Form3& w, int command) {
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(command)),
                      Qt::LeftButton);
}

QStringList tableLines(store::Database& db) {
    QStringList lines;
    // The rowid order gives the lines as they were inserted, which lets tests compare the table
    // with the file line by line.
    store::Statement st = db.prepare(QStringLiteral("SELECT Linha FROM ZAV_Linha ORDER BY rowid"));
    while (st.next()) lines << st.text(0);
    return lines;
}

}  // namespace

class TestRecordViewer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first and then calls its namesake once for each row.
    void fieldsOfEachRecordType_data();
    void fieldsOfEachRecordType();
    void cursorReadsLinesBothWays_data();
    void cursorReadsLinesBothWays();
    void wellFormedness_data();
    void wellFormedness();
    void browsesARemittanceToBothEnds();
    void keysBrowseAndTellThePlace_data();
    void keysBrowseAndTellThePlace();
    void anotherRecordTypeLeavesTheScreen();
    void resultCodeByTheBanksTable();
    void realBankRecordsAndFaults();
};

void TestRecordViewer::fieldsOfEachRecordType_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("expected");
    // Fields keep their full width here, blanks included. The last one covers positions 99 to 150,
    // since the 17 letters of the service name start at 82: hence 52 blanks.
    QTest::newRow("A") << kHeader << "Header"
                       << QStringList{"A", "1", QString("4321").leftJustified(20),
                                      QString("EMPRESA TESTE").leftJustified(20), "857",
                                      QString("CORVELTA").leftJustified(20), "20/03/2024", "000037",
                                      "04", "DEBITO AUTOMATICO", QString(52, ' ')};
    QTest::newRow("E") << kDebit << "Registro E"
                       << QStringList{"E", QString("CLI-1").leftJustified(25), "    ", "0001234566",
                                      "    ", "10/03/2024", "1.234.567,89", "03",
                                      QString("17").leftJustified(60), "2", "0", "12345678901234",
                                      "    ", "0"};
    // The 17-digit total starts at 8 and ends at 24, so the rest is 126 blanks up to position 150.
    QTest::newRow("Z") << kTrailer << "Trailler"
                       << QStringList{"Z", "000004", "1.234.572,89", QString(126, ' ')};
    const QByteArray f = record('F', {{31, "0012345678"}, {45, "20240315"}, {53, "000000000001234"},
                                      {68, "01"}, {70, "42"}});
    QTest::newRow("F") << f << "Registro F"
                       << QStringList{"F", QString(25, ' '), "    ", "0012345678", "    ",
                                      "15/03/2024", "12,34", "01", QString("42").leftJustified(60),
                                      " ", " ", QString(14, ' '), "    ", " "};
    const QByteArray b = record('B', {{2, "ID"}, {31, "0001234566"}, {45, "20240301"}, {150, "2"}});
    QTest::newRow("B") << b << "Registro B"
                       << QStringList{"B", QString("ID").leftJustified(25), "    ", "0001234566",
                                      "    ", "01/03/2024", QString(97, ' '), "2"};
    const QByteArray c = record('C', {{31, "0001234566"}, {45, "CONTA ENCERRADA"}, {85, "OUTRA"},
                                      {150, "1"}});
    QTest::newRow("C") << c << "Registro C"
                       << QStringList{"C", QString(25, ' '), "    ", "0001234566", "    ",
                                      QString("CONTA ENCERRADA").leftJustified(40),
                                      QString("OUTRA").leftJustified(40), QString(25, ' '), "1"};
    // A field past the end of the line is empty instead of an error, but the separators of
    // formatted fields stay: a date without digits is "//" and an amount "0,".
    QTest::newRow("short line gives short fields")
        << QByteArray("E12") << "Registro E"
        << QStringList{"E", "12", "", "", "", "//", "0,", "", "", "", "", "", "", ""};
    QTest::newRow("J: no tab") << QByteArray("J RESUMO") << "" << QStringList{};
}

void TestRecordViewer::fieldsOfEachRecordType() {
    QFETCH(QByteArray, line);
    QFETCH(QString, tab);
    QFETCH(QStringList, expected);
    const int index = bankfiles::viewerTabFor(QString::fromLatin1(line));
    // For the J row a null QString is compared with "", which Qt treats as equal.
    QCOMPARE(index < 0 ? QString() : bankfiles::viewerTabs().at(index).caption, tab);
    QCOMPARE(texts(line), expected);
}

void TestRecordViewer::cursorReadsLinesBothWays_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree\r\n") << QStringList{"one", "two", "three"};
    QTest::newRow("LF, no end on the last")
        << QByteArray("one\ntwo\nthree") << QStringList{"one", "two", "three"};
    QTest::newRow("an empty line inside") << QByteArray("one\r\n\r\nthree\r\n")
                                          << QStringList{"one", "", "three"};
    QTest::newRow("one line") << QByteArray("only\r\n") << QStringList{"only"};
    // Both lines exceed 4096 bytes, so the cursor has to join pieces, going forward as well as
    // backward.
    QTest::newRow("a line longer than a read")
        << QByteArray(9000, 'x') + "\n" + QByteArray(5000, 'y')
        << QStringList{QString(9000, 'x'), QString(5000, 'y')};
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so this row
    // tells the two decodings apart.
    QTest::newRow("windows-1252") << QByteArray("JO\xc3O\r\n\x80") << QStringList{"JOÃO", "€"};
    QTest::newRow("CR alone") << QByteArray("one\rtwo\rthree\r") << QStringList{"one", "two", "three"};
    QTest::newRow("CR alone, empty line inside")
        << QByteArray("one\r\rthree") << QStringList{"one", "", "three"};
    // The CR is byte 4096 and the LF byte 4097, so a reader taking 4096 bytes at a time sees them
    // apart. Counting them as two line ends would add an empty line before "z".
    QTest::newRow("CR LF split over a read")
        << QByteArray(4095, 'x') + "\r\nz\r\n" << QStringList{QString(4095, 'x'), "z"};
}

void TestRecordViewer::cursorReadsLinesBothWays() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    writeFile(path, bytes);
    bankfiles::RecordFile file;
    QVERIFY(file.open(path));
    QStringList forward;
    // next() returns false at the end but leaves the cursor on the last line, so atLast() still
    // holds after the loop. previous() does the same at the start, where current() must still give
    // the first line.
    for (bool ok = file.first(); ok; ok = file.next()) forward << file.current();
    QCOMPARE(forward, lines);
    QVERIFY(file.atLast());
    QStringList backward;
    for (bool ok = file.last(); ok; ok = file.previous()) backward.prepend(file.current());
    QCOMPARE(backward, lines);
    QVERIFY(file.atFirst());
    QCOMPARE(file.current(), lines.first());
}

void TestRecordViewer::wellFormedness_data() {
    QTest::addColumn<QList<QByteArray>>("lines");
    // 0 stands for a well-formed file, -1 for an empty one that has no line to name, and other
    // values are line numbers from 1. The rows write LL because Qt Test wants the exact type of
    // the column.
    QTest::addColumn<qint64>("badLine");
    QTest::addColumn<QString>("text");
    QTest::newRow("well formed") << QList<QByteArray>{kHeader, kDebit, kDebit2, kTrailer} << 0LL
                                 << "Arquivo bem formado: 4 registros de 150 caracteres, header, "
                                    "trailler e totais conferem.";
    // Cut by one character only, so the record count and the rest of the file stay as in the good
    // case.
    QTest::newRow("a short line")
        << QList<QByteArray>{kHeader, kDebit, kDebit2.left(149), kTrailer} << 3LL
        << "Arquivo mal formado: linha 3 com 149 caracteres (devem ser 150).";
    QTest::newRow("no header first") << QList<QByteArray>{kDebit, kHeader, kDebit2, kTrailer}
                                     << 1LL << "Arquivo mal formado: linha 1 não é um header (A).";
    QTest::newRow("no trailer last")
        << QList<QByteArray>{kHeader, kTrailer, kDebit, kDebit2} << 4LL
        << "Arquivo mal formado: linha 4, a última, não é um trailler (Z).";
    // Without kDebit2 the total is off too, 1.234.567,89 against 1.234.572,89. The expected text
    // shows that the count is reported before the amount.
    QTest::newRow("count")
        << QList<QByteArray>{kHeader, kDebit, kTrailer} << 3LL
        << "Arquivo mal formado: linha 3, o trailler informa 4 registros e o arquivo tem 3.";
    // Repeating kDebit keeps the count at 4, so the check gets as far as the total: 2 x
    // 1.234.567,89 = 2.469.135,78.
    QTest::newRow("amount")
        << QList<QByteArray>{kHeader, kDebit, kDebit, kTrailer} << 4LL
        << "Arquivo mal formado: linha 4, o trailler informa o valor total 1.234.572,89 e o "
           "arquivo soma 2.469.135,78.";
    // The first 7 characters are the type and the count; the 143 blanks restore the length of 150.
    // A blank total is reported as unreadable, not as zero.
    QTest::newRow("no total in the trailer")
        << QList<QByteArray>{kHeader, kDebit, kDebit2, kTrailer.left(7) + QByteArray(143, ' ')}
        << 4LL
        << "Arquivo mal formado: linha 4, o trailler informa o valor total ilegível e o arquivo "
           "soma 1.234.572,89.";
    QTest::newRow("empty") << QList<QByteArray>{} << -1LL << "Arquivo mal formado: arquivo vazio.";
}

void TestRecordViewer::wellFormedness() {
    QFETCH(QList<QByteArray>, lines);
    QFETCH(qint64, badLine);
    QFETCH(QString, text);
    TestEnv env;
    store::Database& db = env.withDatabase();
    // This row is missing from the expected lines below, so the load has to clear what an earlier
    // file left in the table.
    db.exec(QStringLiteral("INSERT INTO ZAV_Linha (Linha) VALUES ('of an earlier file')"));
    const QString path = env.path(QStringLiteral("f.txt"));
    writeFile(path, lines.isEmpty() ? QByteArray() : joinLines(lines));
    bankfiles::LineTableLoad load(db, path);
    QVERIFY(load.start());
    // Loads in portions until step() returns true; only then do failed() and check() tell the
    // outcome.
    while (!load.step(5)) {}
    // A malformed file is a finding of the check, not a failure of the load: all of its lines
    // reach the table, as the last comparison requires.
    QVERIFY(!load.failed());
    QCOMPARE(load.check().badLine(), badLine);
    QCOMPARE(load.check().wellFormed(), badLine == 0);
    QCOMPARE(load.check().text(), text);
    QStringList expected;
    for (const QByteArray& l : lines) expected << QString::fromLatin1(l);
    QCOMPARE(tableLines(db), expected);
}

void TestRecordViewer::browsesARemittanceToBothEnds() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    const QString path = env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"));
    const QByteArray bytes = joinLines({kHeader, kDebit, kDebit2, kTrailer});
    writeFile(path, bytes);
    // Only the bare name is passed. The viewer has to find the folder from the mode and the
    // context, and the label compared below shows the path it arrived at.
    auto w = openViewer(env, QStringLiteral("DAAB0037.txt"), bankfiles::ChooserMode::Remittance);
    QCOMPARE(w->windowTitle(), QStringLiteral("Consulta Arquivo"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_arquivo"))->text(),
             QStringLiteral("DAAB0037.txt - ") + path);
    const QString header = screen(*w);
    QCOMPARE(header, QStringLiteral("Header:A|1|4321|EMPRESA TESTE|857|CORVELTA|20/03/2024|000037|"
                                    "04|DEBITO AUTOMATICO|"));
    press(*w, 1);  // "<" on the first stays there
    QCOMPARE(screen(*w), header);
    press(*w, 2);
    QVERIFY(screen(*w).startsWith(QStringLiteral("Registro E:E|CLI-1|")));
    press(*w, 2);
    QVERIFY(screen(*w).startsWith(QStringLiteral("Registro E:E|CLI-2|")));
    press(*w, 2);
    const QString last = screen(*w);
    QCOMPARE(last, QStringLiteral("Trailler:Z|000004|1.234.572,89|"));
    press(*w, 2);  // ">" on the last stays there
    QCOMPARE(screen(*w), last);
    press(*w, 0);
    QCOMPARE(screen(*w), header);
    press(*w, 3);
    QCOMPARE(screen(*w), last);
    press(*w, 1);
    QVERIFY(screen(*w).startsWith(QStringLiteral("Registro E:E|CLI-2|")));

    // The presses above did not wait for the load, so browsing has to work from the file itself.
    // The verdict on the form is compared once the whole file has been read.
    QTRY_VERIFY(w->loaded());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_formato"))->text(),
             QStringLiteral("Arquivo bem formado: 4 registros de 150 caracteres, header, trailler "
                            "e totais conferem."));
    press(*w, 4);
    QVERIFY(!w->isVisible());
    // The stored lines stay in the table after the window has closed.
    QCOMPARE(tableLines(db).size(), 4);
    QCOMPARE(fileBytes(path), bytes);  // reading never changes the file
}

void TestRecordViewer::keysBrowseAndTellThePlace_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");  // the tab and the first boxes
    QTest::addColumn<QString>("place");
    const QString header = QStringLiteral("Header:A|1|4321");
    const QString trailer = QStringLiteral("Trailler:Z|000004");
    QTest::newRow("as it opens") << QList<int>{} << header << "Registro 1 de 4";
    QTest::newRow("PgDn") << QList<int>{Qt::Key_PageDown} << "Registro E:E|CLI-1" << "Registro 2 de 4";
    QTest::newRow("End") << QList<int>{Qt::Key_End} << trailer << "Registro 4 de 4";
    QTest::newRow("End, PgUp") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << "Registro E:E|CLI-2"
                               << "Registro 3 de 4";
    // Parentheses make six copies of the key; braces would make a list of two numbers. Three
    // presses reach record 4 and the other three must leave the viewer there.
    QTest::newRow("PgDn past the last") << QList<int>(6, Qt::Key_PageDown) << trailer << "Registro 4 de 4";
    QTest::newRow("PgUp on the first") << QList<int>{Qt::Key_PageUp} << header << "Registro 1 de 4";
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << header << "Registro 1 de 4";
}

// Home, PgUp, PgDn and End move as |<, <, > and >| do, with the focus in a record's box, and the
// window says which record of how many it shows.
void TestRecordViewer::keysBrowseAndTellThePlace() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, shown);
    QFETCH(QString, place);
    TestEnv env;
    returnFixture(env);
    writeFile(env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt")), joinLines({kHeader, kDebit, kDebit2, kTrailer}));
    auto w = openViewer(env, QStringLiteral("DAAB0037.txt"), bankfiles::ChooserMode::Remittance);
    // The place text includes the total number of records, so the load is allowed to finish before
    // anything is compared.
    QTRY_VERIFY(w->loaded());
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("A_3"));
    box->setFocus();
    // The focus is looked up again for each key, because moving to another record type hides the
    // tab that holds A_3. With no focus widget the key goes to the window.
    for (int key : keys) QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key(key));
    QVERIFY2(screen(*w).startsWith(shown), qPrintable(screen(*w)));
    auto* label = w->findChild<QLabel*>(QStringLiteral("lbl_registro"));
    QVERIFY(label);
    QCOMPARE(label->text(), place);
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Command1_3"))->text(), QStringLiteral(">|\r\n< End >"));
}

// An F's return code is told by the folder's bank's table: Caixa's 05 is its insufficient funds,
// and a code outside its table says so.
void TestRecordViewer::resultCodeByTheBanksTable() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    // The bank code must be stored before useFolderProfile takes up the folder's bank, and both
    // must come before the window is opened.
    QVERIFY(store::storeBankCode(db, QStringLiteral("104")));
    bankfiles::useFolderProfile(env.context());
    // kHeader names bank 857 while the folder belongs to 104, so the expected descriptions can
    // come only from the folder's bank.
    const QByteArray lines = joinLines({kHeader, record('F', {{68, "05"}}), record('F', {{68, "98"}}), kTrailer});
    writeFile(env.path(QStringLiteral("Ret_Proc/R.ret")), lines);
    auto w = openViewer(env, QStringLiteral("R.ret"), bankfiles::ChooserMode::Return);
    const QList<bankfiles::ViewerTab>& tabs = bankfiles::viewerTabs(*bankfiles::findProfile(QStringLiteral("104")));
    // A blank F record is enough to find the tab, as only its type letter is filled in.
    const bankfiles::ViewerTab& f = tabs.at(bankfiles::viewerTabFor(tabs, QString::fromLatin1(record('F', {}))));
    // The box is looked up by its position in the record, 68, so the test does not depend on its
    // number. Numbers start at 1; 0 means that no box was found.
    int index = 0;
    for (const bankfiles::ViewerBox& box : f.boxes)
        if (box.position == 68) index = box.index;
    auto* code = w->findChild<QLineEdit*>(f.array + QLatin1Char('_') + QString::number(index));
    QVERIFY(code);
    press(*w, 2);
    QCOMPARE(code->toolTip(), QStringLiteral("05 - Insuficiência de fundos"));
    // Both F records are shown in the same box, so the pointer stays good and the tooltip has to
    // be renewed with every record.
    press(*w, 2);
    QCOMPARE(code->toolTip(), QStringLiteral("98 - código fora da tabela do banco"));
}

void TestRecordViewer::anotherRecordTypeLeavesTheScreen() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    // The J line has 20 characters and no tab of its own. It still counts as a record, which makes
    // the trailer's 4 correct.
    const QByteArray lines = joinLines({kHeader, kDebit, "J SUMARIO DO RETORNO", kTrailer});
    writeFile(env.path(QStringLiteral("Ret_Proc/R.Rap")), lines);
    auto w = openViewer(env, QStringLiteral("R.Rap"), bankfiles::ChooserMode::Return);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_arquivo"))->text(),
             QStringLiteral("R.Rap - ") + env.path(QStringLiteral("Ret_Proc/R.Rap")));
    press(*w, 2);
    const QString debit = screen(*w);
    press(*w, 2);  // the J line
    // The cursor has moved on to the J line although the screen keeps the debit; the next press
    // therefore shows the trailer and not the J line again.
    QCOMPARE(screen(*w), debit);
    press(*w, 2);
    QVERIFY(screen(*w).startsWith(QStringLiteral("Trailler:")));
    // Closing at once stores every line still to go.
    w->reject();
    // No events are processed after reject(), so the remaining lines must have been stored inside
    // that call.
    QVERIFY(w->loaded());
    QCOMPARE(tableLines(db).size(), 4);
    QCOMPARE(tableLines(db).at(2), QStringLiteral("J SUMARIO DO RETORNO"));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lbl_formato"))
                ->text()
                .startsWith(QStringLiteral("Arquivo mal formado: linha 3 com 20 caracteres")));
}

// A folder of a real bank: its records in tabs of their own (the agency and the whole account
// field in E, a D record Corvelta's viewer had no tab for), and the remittance's faults against
// the bank's rules listed under the well-formedness line, every one.
void TestRecordViewer::realBankRecordsAndFaults() {
    TestEnv env;
    store::Database& db = returnFixture(env);
    QVERIFY(store::storeBankCode(db, QStringLiteral("001")));
    bankfiles::useFolderProfile(env.context());
    const bankfiles::BankProfile& bb = *bankfiles::findProfile(QStringLiteral("001"));
    bankfiles::HeaderValues h;
    h.agreementCode = QStringLiteral("4321");
    h.companyName = QStringLiteral("EMPRESA TESTE");
    h.generationDate = QDate(2024, 3, 20);
    h.nsa = 37;
    // writeDebit fills a raw buffer in place, so the array must already have the full 150
    // characters of a record.
    QByteArray debit(150, ' ');
    bankfiles::DebitValues v;
    v.idEmp = u"CLI-1";
    v.agency = u"1487";
    v.account = u"10532-7";
    v.dueDate = QDate(2024, 3, 30);
    v.amountCentavos = 1000;
    v.rmId = 17;
    bb.writeDebit(debit.data(), v, 1);
    QByteArray bad = debit;
    // QByteArray counts from 0, so 26 and 44 are columns 27 and 45. The first replacement blanks
    // the agency, the second puts in 31 February, a date that does not exist.
    bad.replace(26, 4, "    ");
    bad.replace(44, 8, "20240231");
    const QByteArray change = record('D', {{2, "CLI-1"}, {27, "1487"}, {31, "105327"}, {45, "CLI-9"},
                                           {70, "ALTERACAO DE CADASTRO"}, {150, "0"}});
    const QString path = env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt"));
    // The trailer is right on purpose: 5 records and 2 x 1000 centavos, the faulty debit included.
    // The faults found are then only those of the bank's rules.
    writeFile(path, joinLines({bb.header(h), debit, change, bad, bb.trailer(5, 2000)}));
    auto w = openViewer(env, QStringLiteral("DAAB0037.txt"), bankfiles::ChooserMode::Remittance);
    const QList<bankfiles::ViewerTab>& tabs = bankfiles::viewerTabs(bb);
    auto* tabWidget = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    // Does the work of screen() with the bank's own tabs, whose boxes differ from the default
    // ones; the number of boxes comes from the tab's description.
    const auto shown = [&]() {
        const bankfiles::ViewerTab& tab = tabs.at(tabWidget->currentIndex());
        QStringList boxes;
        for (int i = 1; i <= tab.boxes.size(); ++i)
            boxes << w->findChild<QLineEdit*>(tab.array + QLatin1Char('_') + QString::number(i))->text().trimmed();
        return tabWidget->tabText(tabWidget->currentIndex()) + QLatin1Char(':') + boxes.join(QLatin1Char('|'));
    };
    QVERIFY(shown().startsWith(QStringLiteral("Header:A|1|4321|EMPRESA TESTE|001|BANCO DO BRASIL|20/03/2024|000037|05|")));
    press(*w, 2);
    QVERIFY2(shown().startsWith(QStringLiteral("Registro E:E|CLI-1|1487|105327|30/03/2024|10,00|03|17")), qPrintable(shown()));
    press(*w, 2);
    QCOMPARE(shown(), QStringLiteral("Registro D:D|CLI-1|1487|105327|CLI-9|ALTERACAO DE CADASTRO||0"));

    QTRY_VERIFY(w->loaded());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_banco"))->text(),
             QStringLiteral("Regras do banco 001 BANCO DO BRASIL 05: 2 erro(s), 2 aviso(s)."));
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lst_erros"));
    QVERIFY(list->isVisible());
    // validar's list: the errors and, in file order, the warnings (BB's check digit only warns).
    QStringList listed;
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    QCOMPARE(listed, (QStringList{
        QStringLiteral("Linha 2, colunas 031 a 044, registro E: aviso: conta inválida (dígito verificador)"),
        QStringLiteral("Linha 4, colunas 027 a 030, registro E: agência inválida"),
        QStringLiteral("Linha 4, colunas 031 a 044, registro E: aviso: conta inválida (dígito verificador)"),
        QStringLiteral("Linha 4, colunas 045 a 052, registro E: data de vencimento inválida")}));
    // The same file goes through the validar command, which must agree with the window; with
    // errors present it ends with code 1.
    const test::CommandRun validated = test::runInFolder(env.folder(), {QStringLiteral("validar"), QStringLiteral("--arquivo"), path});
    QCOMPARE(validated.code, 1);
    // Only the first four output lines are the faults, so whatever the command prints after them
    // is left out of the comparison.
    QCOMPARE(validated.out.split(QLatin1Char('\n')).mid(0, 4), listed);
}

QTEST_MAIN(TestRecordViewer)
#include "tst_recordviewer.moc"
