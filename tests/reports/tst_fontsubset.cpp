/*
 * Cuts fonts down to the glyphs a text draws and checks that nothing visible changes. One test
 * feeds a string's glyph indexes to FontSubset, loads the bytes it returns as a second QRawFont
 * and compares the two fonts glyph by glyph; the other checks the tag. The font's indexes and the
 * subset's numbers are separate numberings, so the two lists are matched by position.
 */
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>
#include <QtTest>

#include "reports/FontSubset.h"
#include "reports/Twips.h"

using namespace zav::reports;

namespace {

// The glyph count a TrueType file declares (its maxp table).
int glyphCount(const QByteArray& file) {
    // The table count is at byte 4 and the 16-byte table records start at byte 12, so record 2
    // starts at byte 44. A record holds its table's offset at +8, and maxp holds the glyph count
    // at +4.
    const quint16 tables = qFromBigEndian<quint16>(file.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        const char* record = file.constData() + 12 + 16 * i;
        if (QByteArray(record, 4) == "maxp")
            return qFromBigEndian<quint16>(file.constData() + qFromBigEndian<quint32>(record + 8) + 4);
    }
    // Without a maxp table the -1 falls below the lower bound the test sets, so the test fails.
    return -1;
}

}  // namespace

class TestFontSubset : public QObject {
    Q_OBJECT
private slots:
    void keepsTheGlyphsDrawn_data();
    void keepsTheGlyphsDrawn();
    void tagNamesTheGlyphs();
};

void TestFontSubset::keepsTheGlyphsDrawn_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // Accented capitals are composite glyphs in these fonts (a letter and its accent): their
    // parts must come along, under the subset's numbers.
    QTest::newRow("reports' face") << "Arial" << false << QStringLiteral("CLIENTES CADASTRADOS 1.234,56");
    QTest::newRow("accents") << "Arial" << false << QStringLiteral("CONCEIÇÃO ÂNGELA ÜBER Ñ é ã õ ç");
    QTest::newRow("bold accents") << "Arial" << true << QStringLiteral("BORDERÔ CRÍTICA DÉBITO Título(s)");
    QTest::newRow("critiques' face") << "Courier New" << false << QStringLiteral("RET0007.Dbt Emissão: R$ 12,34");
    QTest::newRow("windows' face") << "DejaVu Sans" << false << QStringLiteral("Relatório ÀÉÎÕÜ ±½");
}

// Each glyph of the subset draws the outline and advance of the font's glyph it stands for, and
// the file holds those glyphs only.
void TestFontSubset::keepsTheGlyphsDrawn() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    const QRawFont font = QRawFont::fromFont(reportFont(family, 12, bold));
    QVERIFY(font.isValid());
    const QList<quint32> drawn = font.glyphIndexesForString(text);
    FontSubset subset(font);
    QList<quint32> numbers;
    // A repeated letter asks for the same glyph again, and the number it gets must still lead back
    // to that glyph in glyphs().
    for (const quint32 glyph : drawn) numbers << subset.glyphFor(glyph);
    for (qsizetype i = 0; i < drawn.size(); ++i) QCOMPARE(subset.glyphs().at(numbers.at(i)), drawn.at(i));

    const QByteArray file = subset.file();
    QVERIFY(!file.isEmpty());
    const int count = glyphCount(file);
    // The room above the glyphs asked for is for the parts of composites: 20 glyphs allow a count
    // from 20 to 44.
    QVERIFY2(count >= int(subset.glyphs().size()) && count <= 2 * int(subset.glyphs().size()) + 4,
             qPrintable(QString::number(count)));
    QVERIFY(file.size() < font.fontTable("glyf").size());
    const QRawFont cut(file, 100);
    QVERIFY(cut.isValid());
    QRawFont whole = font;
    // Both fonts must have the same pixel size, or their outlines and advances could not be
    // compared directly.
    whole.setPixelSize(100);
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const QPainterPath expected = whole.pathForGlyph(drawn.at(i));
        const QPainterPath got = cut.pathForGlyph(numbers.at(i));
        QVERIFY2(got.elementCount() == expected.elementCount() && got.boundingRect() == expected.boundingRect(),
                 qPrintable(QStringLiteral("%1 (glyph %2)").arg(text.at(i)).arg(drawn.at(i))));
        quint32 a = drawn.at(i), b = numbers.at(i);
        QPointF expectedAdvance, gotAdvance;
        whole.advancesForGlyphIndexes(&a, &expectedAdvance, 1);
        cut.advancesForGlyphIndexes(&b, &gotAdvance, 1);
        QCOMPARE(gotAdvance, expectedAdvance);
    }
}

void TestFontSubset::tagNamesTheGlyphs() {
    const QRawFont font = QRawFont::fromFont(reportFont(QStringLiteral("Arial"), 12));
    FontSubset one(font), same(font), other(font);
    for (const quint32 g : font.glyphIndexesForString(QStringLiteral("ABC"))) {
        one.glyphFor(g);
        same.glyphFor(g);
    }
    // One letter differs from the other two subsets, which is enough to require another tag.
    for (const quint32 g : font.glyphIndexesForString(QStringLiteral("ABD"))) other.glyphFor(g);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{6}$")).match(QString::fromLatin1(one.tag())).hasMatch());
    QCOMPARE(one.tag(), same.tag());
    QVERIFY(one.tag() != other.tag());
    QCOMPARE(one.file(), same.file());
}

QTEST_MAIN(TestFontSubset)
#include "tst_fontsubset.moc"
