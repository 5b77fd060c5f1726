/*
 * Checks by comparing pixels that the underline of a shortcut letter sits close under the first
 * line of a two-line button. label() draws the caption twice, with and without the shortcut mark;
 * differingRows() then finds the underline and inkRows() the lines of text. The distances between
 * them decide the test.
 */
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

#include "widgets/ZavDialog.h"

using namespace zav::ui;

namespace {

// Rows of the button's inner area that hold dark (text) pixels.
QList<int> inkRows(const QImage& image) {
    QList<int> rows;
    // The outer four pixels on each side are left out. Leaving the inner loop at the first dark
    // pixel lists a row once, and the rows come out in ascending order, which the test relies on.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                rows << y;
                break;
            }
    return rows;
}

// Rows where the two pictures differ.
QList<int> differingRows(const QImage& a, const QImage& b) {
    QList<int> rows;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows << y;
                break;
            }
    return rows;
}

// The button's caption as its style draws it, on white, without the button's face.
QImage label(const QPushButton* button, const QString& text) {
    QImage image(button->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionButton option;
    option.initFrom(button);
    // Focus and hover depend on the moment the test runs; without them the two pictures can differ
    // only through their text.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.text = text;
    option.rect = button->rect();
    QPainter painter(&image);
    painter.setFont(button->font());
    button->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, button);
    return image;
}

}  // namespace

class TestCaptionStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shortcutUnderlineStaysWithFirstLine_data();
    void shortcutUnderlineStaysWithFirstLine();
};

// Qt Test calls this once before the other slots, so the font is replaced before a button is made.
void TestCaptionStyle::initTestCase() {
    // As the program does.
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
}

void TestCaptionStyle::shortcutUnderlineStaysWithFirstLine_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::newRow("Sair") << "Sai&r" << "< Esc >";
    QTest::newRow("Salvar") << "&Salvar" << "< F10 >";
    QTest::newRow("Excluir") << "&Excluir" << "< Del >";
}

// The same two-line button drawn with and without its shortcut letter: the only difference is
// the underline, which must lie between the lines and nearer the first one than the second.
void TestCaptionStyle::shortcutUnderlineStaysWithFirstLine() {
    QFETCH(QString, caption);
    QFETCH(QString, key);
    ZavDialog window;
    const ButtonBar bar = newButtonBar(&window, {twoLineCaption(caption, key)});
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar.widget);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPushButton* button = bar.buttons[0];
    QCOMPARE(button->text(), caption + QStringLiteral("\r\n") + key);
    // With a style that draws no underlines both pictures would be alike and there would be
    // nothing to measure.
    if (!button->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, button))
        QSKIP("the style hides shortcut underlines");

    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    const QImage unmarked = label(button, twoLineCaption(plain, key));
    const QImage marked = label(button, button->text());
    const QList<int> underline = differingRows(marked, unmarked);
    QVERIFY(!underline.isEmpty());
    // Text rows are taken from the picture without the mark, so the underline itself does not
    // count as text.
    const QList<int> text = inkRows(unmarked);
    // -1 means not found. As the rows ascend, the last one above the underline is the bottom of
    // the first line, and the first one below it is the top of the second.
    int firstBottom = -1, secondTop = -1;
    for (int y : text) {
        if (y < underline.first()) firstBottom = y;
        if (y > underline.last() && secondTop < 0) secondTop = y;
    }
    QVERIFY2(firstBottom >= 0 && secondTop >= 0, "the underline is not between the two lines");
    const int toFirst = underline.first() - firstBottom;
    const int toSecond = secondTop - underline.last();
    // With text ending at row 16, an underline at 18 and the second line from 23, the distances
    // are 2 and 5 and the test passes. Equal distances fail.
    QVERIFY2(toSecond > toFirst, qPrintable(QStringLiteral("underline %1 px below the first line, "
                                                           "%2 px above the second")
                                                .arg(toFirst)
                                                .arg(toSecond)));
}

// Widgets are shown and drawn here, so a full QApplication is needed.
QTEST_MAIN(TestCaptionStyle)
#include "tst_captionstyle.moc"
