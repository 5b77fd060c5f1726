/*
 * Checks PainterSurface by drawing onto an A4 preview image and looking for dark pixels, and by
 * writing a PDF and searching its bytes. Positions go in as twips and are read back as pixels, so
 * an expected pixel is the drawn coordinate divided by 15. The drawing is finished before the
 * result is read, either by the surface leaving its block or by endDocument().
 */
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "reports/PainterSurface.h"

using namespace zav::reports;

namespace {

// The rows (pixels, top to bottom) holding ink within the columns [left, right).
QList<int> inkRows(const QImage& image, int left = 0, int right = -1) {
    if (right < 0) right = image.width();
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                // One dark pixel is enough: the break keeps a row from being listed twice, so the
                // list's size is the number of inked rows.
                rows << y;
                break;
            }
    return rows;
}

QImage page() { return previewImage(QSize(kA4Width, kA4Height)); }  // 96 dpi: 15 twips a pixel

}  // namespace

class TestPainterSurface : public QObject {
    Q_OBJECT
private slots:
    void textHangsBelowItsPosition_data();
    void textHangsBelowItsPosition();
    void linesAndPictures();
    void previewShowsOnePage();
    void printerPages();
};

void TestPainterSurface::textHangsBelowItsPosition_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("9") << 9.0 << false;
    QTest::newRow("14 bold") << 14.0 << true;
}

void TestPainterSurface::textHangsBelowItsPosition() {
    QFETCH(double, points);
    QFETCH(bool, bold);
    QImage image = page();
    {
        PainterSurface s(image);
        s.setFontSize(points);
        s.setBold(bold);
        s.setPosition(1500, 3000);
        s.printText(QStringLiteral("HÉ"));
    }
    // The position is the text's top-left corner: the capitals' ink starts below y (200 px) and
    // within the font's height, never above it as a baseline at y would put it.
    const QList<int> rows = inkRows(image);
    QVERIFY(!rows.isEmpty());
    QVERIFY2(rows.first() >= 3000 / 15, qPrintable(QString::number(rows.first())));
    // A point is 20 twips: at 9 points the limit is (3000 + 180) / 15 + 1 = 213, so the last inked
    // row may be 212.
    QVERIFY(rows.last() < (3000 + points * 20) / 15 + 1);
}

void TestPainterSurface::linesAndPictures() {
    QImage image = page();
    QImage logo(30, 10, QImage::Format_RGB32);
    logo.fill(Qt::black);
    {
        PainterSurface s(image);
        s.drawLine(780, 2100, 11000, 2100);
        s.paintPicture(logo, 780, 150);
    }
    // The rule: a thin line at y 140 px, from x 52 to 733.
    const QList<int> rule = inkRows(image, 100, 700);
    QCOMPARE(rule.size(), 1);
    QVERIFY(qAbs(rule.first() - 140) <= 1);
    const int y = rule.first();
    QVERIFY(qGray(image.pixel(54, y)) < 128 && qGray(image.pixel(731, y)) < 128);
    QVERIFY(qGray(image.pixel(45, y)) > 128 && qGray(image.pixel(740, y)) > 128);
    // The picture at its natural size: 30 x 10 pixels from 52,10.
    QVERIFY(qGray(image.pixel(53, 11)) < 128 && qGray(image.pixel(81, 19)) < 128);
    // Just outside the picture: it ends before column 52 + 30 = 82 and before row 10 + 10 = 20.
    QVERIFY(qGray(image.pixel(84, 15)) > 128 && qGray(image.pixel(60, 21)) > 128);
}

void TestPainterSurface::previewShowsOnePage() {
    // The same three pages are drawn twice and only the chosen one may leave ink. Page 1 writes at
    // 1500 / 15 = row 100 and page 2 at 9000 / 15 = row 600, hence the hundreds 1 and 6 below; the
    // last newPage() opens a blank third page that still counts.
    for (int shown : {1, 2}) {
        QImage image = page();
        PainterSurface s(image, shown);
        s.setPosition(780, 1500);  // page 1 writes near the top
        s.printText(QStringLiteral("PAGINA UM"));
        s.newPage();
        s.setPosition(780, 9000);  // page 2 lower down
        s.printText(QStringLiteral("PAGINA DOIS"));
        s.newPage();
        s.endDocument();
        QCOMPARE(s.pageCount(), 3);
        const QList<int> rows = inkRows(image);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first() / 100, shown == 1 ? 1 : 6);
        QCOMPARE(rows.last() / 100, shown == 1 ? 1 : 6);
    }
    // clear() whitens the picture area.
    QImage image = page();
    PainterSurface s(image);
    s.setPosition(780, 1500);
    s.printText(QStringLiteral("APAGADO"));
    s.clear();
    s.endDocument();
    QVERIFY(inkRows(image).isEmpty());
}

void TestPainterSurface::printerPages() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.pdf"));
    {
        // The writer is declared before the surface and so outlives it; the block ends both before
        // the file is read.
        QPdfWriter pdf(file);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        PainterSurface s(pdf);
        QVERIFY(s.isActive());
        for (int p = 1; p <= 3; ++p) {
            if (p > 1) s.newPage();
            s.setPosition(780, 2300);
            s.printText(QStringLiteral("LINHA %1").arg(p));
        }
        s.endDocument();
        QVERIFY(!s.isActive());
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString pdfText = QString::fromLatin1(f.readAll());
    // The lookahead leaves out the page tree's own /Type /Pages entry, which would make the count
    // too high.
    QCOMPARE(pdfText.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 3);
    QVERIFY(pdfText.contains(QLatin1String("LiberationMono")));
}

QTEST_MAIN(TestPainterSurface)
#include "tst_paintersurface.moc"
