#include <QPainter>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

#include "reports/PageOutput.h"
#include "reports/Twips.h"
#include "support/PdfText.h"

using namespace zav::reports;

namespace {

// Stops the loop after `pages` pages.
class StopAfter : public PageProgress {
public:
    explicit StopAfter(int pages) : m_pages(pages) {}
    bool pageDone(int done, int) override {
        calls.append(done);
        return done < m_pages;
    }
    QList<int> calls;

private:
    int m_pages;
};

const PagePainter kNumbered = [](QPainter& painter, int page) {
    painter.setFont(reportFont(QStringLiteral("Arial"), 12));
    painter.drawText(QPointF(1440, 1440), QStringLiteral("PAGINA %1").arg(page));
};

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
};

void TestPageOutput::writesEveryPageOnTheWholeSheet() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    StopAfter never(100);
    QCOMPARE(writePdf(file, 3, kNumbered, QStringLiteral("Teste"), &never), OutputResult::Done);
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
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">PAGINA"));
    const auto m = word.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html));
    QVERIFY(qAbs(m.captured(1).toDouble() - 72.0) < 1.0);
    QVERIFY(m.captured(3).toDouble() > 70.0 && m.captured(3).toDouble() < 76.0);  // the baseline at 72 pt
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
    QCOMPARE(writePdf(file, 50, kNumbered, QStringLiteral("Teste"), &two), OutputResult::Cancelled);
    QCOMPARE(two.calls, (QList<int>{1, 2}));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.pdf")});
}

void TestPageOutput::unwritableFileFails() {
    QTemporaryDir dir;
    QCOMPARE(writePdf(dir.filePath(QStringLiteral("nada/p.pdf")), 1, kNumbered, QString()), OutputResult::Failed);
}

// A disk that fills up midway (the system's limit on a file's size stops the writes short, as a
// full disk does): a failure, and the older file stays whole under its name.
void TestPageOutput::fullDiskFailsAndKeepsTheOldFile_data() {
    QTest::addColumn<qint64>("shortBy");  // how many bytes of the whole file do not fit
    QTest::newRow("the last byte") << qint64(1);
    QTest::newRow("the last hundred bytes") << qint64(100);
    QTest::newRow("the last 8 KB") << qint64(8192);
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
    QCOMPARE(writePdf(whole, 40, kNumbered, QStringLiteral("Teste")), OutputResult::Done);
    const qint64 size = QFileInfo(whole).size();
    QVERIFY(QFile::remove(whole));
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(shortBy < 0 ? 2048 : size - shortBy);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const OutputResult result = writePdf(file, 40, kNumbered, QStringLiteral("Teste"), nullptr, &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(result, OutputResult::Failed);
    QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo < ") + file + " >"), qPrintable(error));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.pdf")});
}

// A device that takes no byte is written in place, and fails.
void TestPageOutput::deviceThatIsFullFails() {
    QString error;
    QCOMPARE(writePdf(QStringLiteral("/dev/full"), 3, kNumbered, QStringLiteral("Teste"), nullptr, &error),
             OutputResult::Failed);
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists() && !QFileInfo(QStringLiteral("/dev/full")).isFile());
}

void TestPageOutput::screenImageHonoursTheRatio() {
    const QSize a4(kA4Width, kA4Height);
    QCOMPARE(renderedSize(a4, 1.0), QSize(794, 1123));
    const QImage image = renderPage(a4, kNumbered, 1, 1.0, 2.0);
    QCOMPARE(image.size(), QSize(1588, 2246));
    QCOMPARE(image.devicePixelRatio(), 2.0);
    // The text starts one inch in: 96 logical pixels, 192 device pixels.
    int firstDark = -1;
    for (int x = 0; x < image.width() && firstDark < 0; ++x)
        for (int y = 150; y < 200; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                firstDark = x;
                break;
            }
    QVERIFY2(firstDark >= 190 && firstDark <= 200, qPrintable(QString::number(firstDark)));
}

QTEST_MAIN(TestPageOutput)
#include "tst_pageoutput.moc"
