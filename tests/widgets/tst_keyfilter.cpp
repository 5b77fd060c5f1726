#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "widgets/KeyFilter.h"

using namespace zav;

namespace {
// Types characters QTest's key tables do not know (accented letters).
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}
}  // namespace

class TestKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void formFilterCapitalisesAndDropsQuotes();
    void formFilterEnterMovesFocusAndSelects();
    void numberFilterKeepsDigitsAndEditingKeys();
};

namespace {
struct Form {
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QLineEdit* number = new QLineEdit(&window);
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(number);
        first->setObjectName(QStringLiteral("Tx0"));
        second->setObjectName(QStringLiteral("Tx1"));
        number->setObjectName(QStringLiteral("Tx2"));
        ui::installFormKeyFilter(&window);
        ui::installNumberFilter(number);
        window.show();
    }
};
}  // namespace

void TestKeyFilter::formFilterCapitalisesAndDropsQuotes() {
    Form form;
    QTest::keyClicks(form.first, QStringLiteral("a'b\""));
    typeText(form.first, QStringLiteral("ção"));
    QCOMPARE(form.first->text(), QStringLiteral("ABÇÃO"));
    // Editing keys still work.
    QTest::keyClick(form.first, Qt::Key_Backspace);
    QTest::keyClick(form.first, Qt::Key_Home);
    QTest::keyClick(form.first, Qt::Key_Delete);
    QCOMPARE(form.first->text(), QStringLiteral("BÇÃ"));
    // A decomposed character arriving as one key text is composed and capitalised.
    QKeyEvent decomposed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("e\u0301"));
    QCoreApplication::sendEvent(form.first, &decomposed);
    QCOMPARE(form.first->text(), QStringLiteral("ÉBÇÃ"));
}

void TestKeyFilter::formFilterEnterMovesFocusAndSelects() {
    Form form;
    form.second->setText(QStringLiteral("TEXTO"));
    form.first->setFocus();
    QTest::keyClicks(form.first, QStringLiteral("x"));
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(form.first->text(), QStringLiteral("X"));  // Enter left no trace
    QCOMPARE(form.window.focusWidget(), form.second);
    QCOMPARE(form.second->selectedText(), QStringLiteral("TEXTO"));
    // Typing replaces the selected text.
    QTest::keyClicks(form.second, QStringLiteral("n"));
    QCOMPARE(form.second->text(), QStringLiteral("N"));
    QTest::keyClick(form.second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.window.focusWidget(), form.number);
    QTest::keyClick(form.number, Qt::Key_Return);
    QCOMPARE(form.window.focusWidget(), form.first);  // round to the first box
}

void TestKeyFilter::numberFilterKeepsDigitsAndEditingKeys() {
    Form form;
    QTest::keyClicks(form.number, QStringLiteral("1a2,5'-x.9"));
    QCOMPARE(form.number->text(), QStringLiteral("12,5-.9"));
    QTest::keyClick(form.number, Qt::Key_Backspace);
    QTest::keyClick(form.number, Qt::Key_Left);
    QTest::keyClick(form.number, Qt::Key_Left);
    QTest::keyClick(form.number, Qt::Key_Delete);
    QTest::keyClick(form.number, Qt::Key_Home);
    QTest::keyClick(form.number, Qt::Key_Delete);
    QTest::keyClick(form.number, Qt::Key_End);
    QTest::keyClicks(form.number, QStringLiteral("7"));
    QCOMPARE(form.number->text(), QStringLiteral("2,5.7"));
    // Tab still leaves the box.
    form.number->setFocus();
    QTest::keyClick(form.number, Qt::Key_Tab);
    QVERIFY(form.window.focusWidget() != form.number);
}

QTEST_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
