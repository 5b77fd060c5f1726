/*
 * Writes reports to PDF files and screen images and checks them with outside tools: pdftotext,
 * pdffonts, pdfimages and pdfinfo must be installed. Two ways to a PDF are covered, one from a
 * page painter and a page count, the other straight from a ReportDocument, and the first serves as
 * the measure for the second. The failure tests put an older file in place, make the export stop
 * or fail, and then require that file unchanged with nothing left beside it. Positions are in
 * twips, 1440 to the inch, so an inch is 72 points in a PDF.
 */
#include <QPainter>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

#include "reports/Logo.h"
#include "reports/PageOutput.h"
#include "reports/ReportDocument.h"
#include "reports/RowSource.h"
#include "reports/Twips.h"
#include "support/PdfText.h"

using namespace zav::reports;

namespace {

// Stops the loop after `pages` pages.
class StopAfter : public PageProgress {
public:
    explicit StopAfter(int pages) : m_pages(pages) {}
    // The page is noted before the answer is given, so the page that stops the run is in the list
    // too: with a limit of 2, page 1 returns true, page 2 returns false, and calls holds 1 and 2.
    bool pageDone(int done, int) override {
        calls.append(done);
        return done < m_pages;
    }
    // The page numbers reported so far, in the order they came.
    QList<int> calls;

private:
    int m_pages;
};

// No register open: the program's own files are refused, and no folder parameters beside them.
zav::store::Database& noRegister() {
    // One database object, never opened here, serves all the tests for the whole run.
    static zav::store::Database none;
    return none;
}

// The text's baseline starts one inch from the left and one inch from the top, which the tests
// look for at 72 points in the PDF and at 192 pixels in the image.
const PagePainter kNumbered = [](QPainter& painter, int page) {
    painter.setFont(reportFont(QStringLiteral("Arial"), 12));
    painter.drawText(QPointF(1440, 1440), QStringLiteral("PAGINA %1").arg(page));
};

// A layout with every kind of item the report layouts draw: the picture, a centred title, "N de
// M" right-aligned, bold heads, fields with accents and wide characters, one too wide for its
// box, rules.
std::unique_ptr<ReportDocument> sampleDocument(int rows) {
    ReportLayout r;
    r.title = QStringLiteral("Relatório de Teste");
    r.margins = QMargins(1440, 770, 1440, 770);
    // With the two side margins this makes 8970 + 2880 = 11850 twips, or 592.5 points, just inside
    // the 595-point sheet.
    r.width = 8970;
    // Each band is filled before the next one is added, so no reference from add() is used after a
    // later add() could have moved the bands.
    Band& header = r.add(BandKind::ReportHeader, 1170);
    header.items.push_back(Item::image(bankLogo(), 184, 113, 2551, 907));
    header.items.push_back(Item::label(QStringLiteral("TÍTULO CENTRADO"), 2835, 794, 5100,
                                       TextStyle{QStringLiteral("Arial"), 12, false}, Align::Center));
    header.items.push_back(Item::label(QStringLiteral("Página:"), 7157, 396, 705));
    header.items.push_back(Item::pageNumber(7866, 396, 345));
    header.items.push_back(Item::label(QStringLiteral("de"), 8220, 396, 285));
    header.items.push_back(Item::pageCount(8575, 396, 285));
    Band& page = r.add(BandKind::PageHeader, 384);
    page.items.push_back(Item::label(QStringLiteral("Nome"), 0, 0, 680, TextStyle{QStringLiteral("Arial"), 9.75, true}));
    page.items.push_back(Item::hline(0, 340, 8957));
    Band& detail = r.add(BandKind::Detail, 315);
    // The field names are the column names handed to the row source below and must stay the same
    // as those.
    detail.items.push_back(Item::field(QStringLiteral("Nome"), 0, 0, 3969));
    detail.items.push_back(Item::field(QStringLiteral("Conta"), 4535, 0, 1440, TextStyle{}, Align::Right));
    detail.items.push_back(Item::hline(6236, 227, 2721));
    r.add(BandKind::PageFooter, 6);
    std::vector<QVariantList> data;
    const QStringList names{QStringLiteral("JOSÉ DA CONCEIÇÃO"), QStringLiteral("ÂNGELA ÜBER"), QStringLiteral("maria joão"),
                            QStringLiteral("ZOË & CO (LTDA)"), QStringLiteral("ÑANDÚ 1/2 [X]"),
                            QString(40, QLatin1Char('W'))};  // condensed to its box
    // The six names come round again and the row number keeps the rows apart: row 7 is "ÂNGELA
    // ÜBER 7" with the account 1.234.007.
    for (int i = 0; i < rows; ++i)
        data.push_back({names.at(i % names.size()) + QStringLiteral(" %1").arg(i), QStringLiteral("1.234.%1").arg(i, 3, 10, QLatin1Char('0'))});
    auto doc = std::make_unique<ReportDocument>(
        std::move(r), std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("Nome"), QStringLiteral("Conta")}, std::move(data)));
    // A layout that cannot be paginated gives null, so the tests check the pointer before they use
    // it.
    return doc->paginate() ? std::move(doc) : nullptr;
}

// Each word of a PDF with its left edge and its bottom, in reading order (pdftotext -bbox).
struct PlacedWord {
    QString text;
    // In points, measured from the page's top left corner, so bottom grows down the page.
    double left, bottom;
};
QList<PlacedWord> wordsWithPlaces(const QString& file) {
    QProcess bbox;
    // The last "-" sends the output to standard output, so no second file appears in the test's
    // folder.
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    bbox.waitForFinished(60000);
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PlacedWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 5 is the word, group 1 its left edge and group 4 its lower edge; the top and right
        // edges are matched but not used.
        out.append({m.captured(5), m.captured(1).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

}  // namespace

class TestPageOutput : public QObject {
    Q_OBJECT
private slots:
    void writesEveryPageOnTheWholeSheet();
    void cancelledExportLeavesTheOldFile();
    void unwritableFileFails();
    void fullDiskFailsAndKeepsTheOldFile_data();
    void fullDiskFailsAndKeepsTheOldFile();
    void deviceThatIsFullFails();
    void screenImageHonoursTheRatio();
    void layoutsWriteWhatThePainterWrites();
    void layoutExportCancelledOrFailed();
};

// A layout's PDF is written straight from its drawing: the same pages, the same words at the
// same places as the general painter gives them, the fonts embedded, the picture there.
void TestPageOutput::layoutsWriteWhatThePainterWrites() {
    QTemporaryDir dir;
    const auto doc = sampleDocument(120);
    QVERIFY(doc);
    // The rows alone are 120 * 315 = 37800 twips high, more than two sheets of about 16840, so
    // there must be a third page.
    QVERIFY(doc->pageCount() >= 3);
    const QString straight = dir.filePath(QStringLiteral("direto.pdf"));
    const QString painted = dir.filePath(QStringLiteral("pintado.pdf"));
    QCOMPARE(writePdf(*doc, straight, noRegister()), OutputResult::Done);
    // The same document goes through the general painter, with its page count and title passed by
    // hand, to give the words and places to compare with.
    QCOMPARE(writePdf(painted, doc->pageCount(), pagesOf(*doc), doc->layout().title, noRegister()),
             OutputResult::Done);
    // The rows are let go only after both exports have drawn from them; the page count is still
    // read further down.
    doc->releaseRows();
    const QList<PlacedWord> words = wordsWithPlaces(straight);
    const QList<PlacedWord> expected = wordsWithPlaces(painted);
    // The counts must agree first, since the loop uses one index for both lists.
    QCOMPARE(words.size(), expected.size());
    bool accented = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Within a fifth of a point: the two writers round their numbers differently.
        QCOMPARE(words.at(i).text, expected.at(i).text);
        QVERIFY2(qAbs(words.at(i).left - expected.at(i).left) < 0.2 && qAbs(words.at(i).bottom - expected.at(i).bottom) < 0.2,
                 qPrintable(words.at(i).text));
        accented = accented || words.at(i).text == QStringLiteral("CONCEIÇÃO");
    }
    // Also catches a pdftotext that gave nothing: two empty lists would agree with each other, but
    // no accented word would have been seen.
    QVERIFY(accented);
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    QCOMPARE(zav::test::pdfText(straight).count(QLatin1Char('\f')), doc->pageCount());

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {straight});
    QVERIFY(fonts.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);  // two heads, regular and bold
    for (const QString& line : lines.mid(2))  // embedded, subset, with the glyphs' characters
        QVERIFY2(line.contains(QStringLiteral(" yes yes yes ")), qPrintable(line));
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), straight});
    QVERIFY(images.waitForFinished(10000));
    const QString list = QString::fromUtf8(images.readAllStandardOutput());
    // The listing's columns are page, number, type, width and height: the picture is image 0 on
    // page 1, 420 by 164 pixels.
    QVERIFY2(list.contains(QStringLiteral("   1     0 image     420   164")), qPrintable(list));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {straight});
    QVERIFY(info.waitForFinished(10000));
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(about.contains(QStringLiteral("Relatório de Teste")) && about.contains(QStringLiteral("595 x 842")),
             qPrintable(about));
}

void TestPageOutput::layoutExportCancelledOrFailed() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    const auto doc = sampleDocument(200);
    QVERIFY(doc);
    // The 200 rows make more than two pages, so the stop comes while there are still pages to
    // write.
    StopAfter two(2);
    QCOMPARE(writePdf(*doc, file, noRegister(), &two), OutputResult::Cancelled);
    QCOMPARE(two.calls, (QList<int>{1, 2}));
    QString error;
    // A device is written only as a descriptor the run was handed (a device named is refused).
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    // The path names the descriptor that is already open, so the QFile has to stay open until the
    // export has returned.
    const QString handed = QStringLiteral("/dev/fd/%1").arg(full.handle());
    QCOMPARE(writePdf(*doc, handed, noRegister(), nullptr, &error), OutputResult::Failed);
    QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo < %1 >").arg(handed)), qPrintable(error));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    // Hidden files are listed as well, so a temporary file left under a dotted name would be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.pdf")});
}

void TestPageOutput::writesEveryPageOnTheWholeSheet() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    // The limit lies far above the three pages, so the progress object only records them.
    StopAfter never(100);
    QCOMPARE(writePdf(file, 3, kNumbered, QStringLiteral("Teste"), noRegister(), &never), OutputResult::Done);
    QCOMPARE(never.calls, (QList<int>{1, 2, 3}));
    const QString text = zav::test::pdfText(file);
    QCOMPARE(text.count(QLatin1Char('\f')), 3);  // no blank page between or after
    for (int p = 1; p <= 3; ++p) QVERIFY(text.contains(QStringLiteral("PAGINA %1").arg(p)));
    // One inch from the sheet's corner: the device adds no margin of its own.
    QProcess bbox;
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("1"), file, QStringLiteral("-")});
    bbox.waitForFinished(10000);
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    // The right edge is matched without being captured, which makes group 3 the lower edge and
    // group 1 the left one.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">PAGINA"));
    const auto m = word.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html));
    // 1440 twips are 72 points; the point of tolerance leaves room for the space before the letter
    // P.
    QVERIFY(qAbs(m.captured(1).toDouble() - 72.0) < 1.0);
    // The word's box reaches a little below its baseline, so the range goes further above 72 than
    // below it.
    QVERIFY(m.captured(3).toDouble() > 70.0 && m.captured(3).toDouble() < 76.0);  // the baseline at 72 pt
    // Only the whole points are compared, as the sheet's exact size has decimals.
    QVERIFY(html.contains(QStringLiteral("width=\"595.")) && html.contains(QStringLiteral("height=\"842.")));
}

void TestPageOutput::cancelledExportLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    StopAfter two(2);
    // Page 2 of 50 ends the run, so the pages after it must not be asked for.
    QCOMPARE(writePdf(file, 50, kNumbered, QStringLiteral("Teste"), noRegister(), &two), OutputResult::Cancelled);
    QCOMPARE(two.calls, (QList<int>{1, 2}));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.pdf")});
}

void TestPageOutput::unwritableFileFails() {
    QTemporaryDir dir;
    // The new folder has no "nada" in it, so the file cannot be created there, and the export must
    // report that instead of making the folder.
    QCOMPARE(writePdf(dir.filePath(QStringLiteral("nada/p.pdf")), 1, kNumbered, QString(), noRegister()),
             OutputResult::Failed);
}

// A disk that fills up midway (the system's limit on a file's size stops the writes short, as a
// full disk does): a failure, and the older file stays whole under its name.
void TestPageOutput::fullDiskFailsAndKeepsTheOldFile_data() {
    QTest::addColumn<qint64>("shortBy");  // how many bytes of the whole file do not fit
    QTest::newRow("the last byte") << qint64(1);
    QTest::newRow("the last hundred bytes") << qint64(100);
    QTest::newRow("the last 8 KB") << qint64(8192);
    // The -1 is a mark, not a number of bytes: the test then sets the limit to 2048 whatever the
    // file's size.
    QTest::newRow("all but 2 KB") << qint64(-1);
}

void TestPageOutput::fullDiskFailsAndKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    QFETCH(qint64, shortBy);
    // The size the whole file has.
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    // A first full export gives the size to count back from. It must use the same pages and title
    // as the one under test, or a limit one byte short would no longer cut off the last byte.
    QCOMPARE(writePdf(whole, 40, kNumbered, QStringLiteral("Teste"), noRegister()), OutputResult::Done);
    const qint64 size = QFileInfo(whole).size();
    // Removed so that the listing at the end can expect p.pdf alone.
    QVERIFY(QFile::remove(whole));
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the size limit. Ignored, the
    // write fails with an error the exporter can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered, so the process may raise it again afterwards. A file of
    // 30000 bytes that is to be 100 short gets a limit of 29900.
    limited.rlim_cur = rlim_t(shortBy < 0 ? 2048 : size - shortBy);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const OutputResult result =
        writePdf(file, 40, kNumbered, QStringLiteral("Teste"), noRegister(), nullptr, &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and signal are put back before the result is checked, because a failed check leaves
    // the function at once and the later tests would run under the limit.
    std::signal(SIGXFSZ, previous);
    QCOMPARE(result, OutputResult::Failed);
    // The message names the file asked for, not a temporary one the export may have been writing
    // to.
    QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo < ") + file + " >"), qPrintable(error));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.pdf")});
}

// A device that takes no byte, handed to the run as a descriptor, is written in place, and fails.
void TestPageOutput::deviceThatIsFullFails() {
    QString error;
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    QCOMPARE(writePdf(QStringLiteral("/dev/fd/%1").arg(full.handle()), 3, kNumbered, QStringLiteral("Teste"),
                      noRegister(), nullptr, &error),
             OutputResult::Failed);
    // The system's own words for a full disk must be in the message, so the reason of the failed
    // write has to reach the caller.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    // The device must still be a device: an export that put a finished file in its place would
    // leave a regular file there.
    QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists() && !QFileInfo(QStringLiteral("/dev/full")).isFile());
}

void TestPageOutput::screenImageHonoursTheRatio() {
    const QSize a4(kA4Width, kA4Height);
    // At 96 pixels to the inch an A4 sheet of 210 by 297 mm is 793.7 by 1122.5 pixels, rounded to
    // 794 by 1123.
    QCOMPARE(renderedSize(a4, 1.0), QSize(794, 1123));
    const QImage image = renderPage(a4, kNumbered, 1, 1.0, 2.0);
    // The ratio of 2 doubles the pixels in both directions: 2 * 794 = 1588 and 2 * 1123 = 2246.
    QCOMPARE(image.size(), QSize(1588, 2246));
    QCOMPARE(image.devicePixelRatio(), 2.0);
    // The text starts one inch in: 96 logical pixels, 192 device pixels.
    int firstDark = -1;
    // Columns are searched from the left, in rows 150 to 199 around the baseline at 192. The first
    // dark pixel ends both loops, the inner one by the break and the outer one by its condition.
    for (int x = 0; x < image.width() && firstDark < 0; ++x)
        for (int y = 150; y < 200; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                firstDark = x;
                break;
            }
    // The range starts just under 192 for smoothed edges and ends at 200 for the space before the
    // P. If no dark pixel was found, the -1 fails here.
    QVERIFY2(firstDark >= 190 && firstDark <= 200, qPrintable(QString::number(firstDark)));
}

QTEST_MAIN(TestPageOutput)
#include "tst_pageoutput.moc"
