/*
 * Drives two key filters through real line edits: one is installed on a whole window, the other on
 * a single box of it. Each test builds a fresh Form, sends it synthetic keys, pastes or drops, and
 * then compares the text, focus or selection left behind. Input runs through the same event
 * handlers as a user's typing, while setText() puts in starting text that the filters must leave
 * alone. The paste and drop test takes its cases from a table and runs once for each row.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "widgets/KeyFilter.h"

using namespace zav;

namespace {
// Types characters QTest's key tables do not know (accented letters).
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // Key code 0 names no key, so the character travels only in the event's text, from which
        // QLineEdit inserts it. One press and release go out per UTF-16 unit, which suits ç or ã
        // but would split a character that needs two units.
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
    void arrivingTextIsFiltered_data();
    void arrivingTextIsFiltered();
};

namespace {
struct Form {
    // Must stay the first member: members are built in order of declaration, and the boxes below
    // take its address as their parent. It also owns them, so the plain pointers need no delete.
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
        // Both filters go in once the boxes exist and have their names. The number box is covered
        // twice, by its own filter and by the window's, so Enter must still move on from it.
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
    // Both kinds of quote vanish from a'b" and leave AB; ç, ã and o follow as capitals.
    QCOMPARE(form.first->text(), QStringLiteral("ABÇÃO"));
    // Editing keys still work.
    QTest::keyClick(form.first, Qt::Key_Backspace);
    QTest::keyClick(form.first, Qt::Key_Home);
    QTest::keyClick(form.first, Qt::Key_Delete);
    // Backspace takes the O from the end, then Home and Delete take the A from the front. The
    // cursor stays at position 0, which is why the next character lands before the B.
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
    // focusWidget() of the window gives the child focused last even when the window is not active,
    // so the check does not depend on the desktop granting activation.
    QCOMPARE(form.window.focusWidget(), form.second);
    QCOMPARE(form.second->selectedText(), QStringLiteral("TEXTO"));
    // Typing replaces the selected text.
    QTest::keyClicks(form.second, QStringLiteral("n"));
    QCOMPARE(form.second->text(), QStringLiteral("N"));
    // The keypad's Enter is a key code of its own with a modifier set, so it needs a check apart
    // from Key_Return.
    QTest::keyClick(form.second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.window.focusWidget(), form.number);
    QTest::keyClick(form.number, Qt::Key_Return);
    QCOMPARE(form.window.focusWidget(), form.first);  // round to the first box
}

void TestKeyFilter::numberFilterKeepsDigitsAndEditingKeys() {
    Form form;
    QTest::keyClicks(form.number, QStringLiteral("1a2,5'-x.9"));
    // Comma, minus and point pass along with the digits, wherever they stand; a, x and the quote
    // are dropped. The filter does not check that the result is a valid number.
    QCOMPARE(form.number->text(), QStringLiteral("12,5-.9"));
    QTest::keyClick(form.number, Qt::Key_Backspace);
    QTest::keyClick(form.number, Qt::Key_Left);
    QTest::keyClick(form.number, Qt::Key_Left);
    QTest::keyClick(form.number, Qt::Key_Delete);
    QTest::keyClick(form.number, Qt::Key_Home);
    QTest::keyClick(form.number, Qt::Key_Delete);
    QTest::keyClick(form.number, Qt::Key_End);
    QTest::keyClicks(form.number, QStringLiteral("7"));
    // From 12,5-.9 Backspace takes the 9, two steps left and Delete take the minus, Home and
    // Delete take the 1, and the 7 goes on the end: 2,5.7.
    QCOMPARE(form.number->text(), QStringLiteral("2,5.7"));
    // Tab still leaves the box.
    form.number->setFocus();
    QTest::keyClick(form.number, Qt::Key_Tab);
    QVERIFY(form.window.focusWidget() != form.number);
}

void TestKeyFilter::arrivingTextIsFiltered_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<QString>("after");
    for (const char* way : {"ctrl+v", "menu", "drop"}) {
        QTest::newRow(qPrintable(QStringLiteral("digits, %1").arg(way)))
            << "number" << way << "" << "12ab'x" << "12";
        QTest::newRow(qPrintable(QStringLiteral("form, %1").arg(way)))
            << "first" << way << "" << "joão d'arc \"x\"" << "JOÃO DARC X";
    }
    // Only what arrives is filtered: text the box held stays as it was.
    QTest::newRow("into held text") << "first" << "menu" << "abc" << "d'e" << "abcDE";
    // The tab is dropped without leaving a blank, so 2 and 3 close up behind the held 9.
    QTest::newRow("digits with a tab and separators") << "number" << "ctrl+v" << "9" << "1.2\t3,4" << "91.23,4";
}

void TestKeyFilter::arrivingTextIsFiltered() {
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(QString, arriving);
    QFETCH(QString, after);
    Form form;
    QLineEdit* target = box == "number" ? form.number : form.first;
    target->setText(before);  // put there by the program: no filter
    target->setFocus();
    // Puts the cursor at the end with nothing selected, so arriving text is added to the held text
    // and does not replace it.
    target->end(false);
    QGuiApplication::clipboard()->setText(arriving);
    if (way == "ctrl+v") {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "menu") {
        target->paste();  // what the context menu's "Paste" does
    } else {
        // The drag events only borrow this object: it has to outlive both of them and is deleted
        // here afterwards.
        auto* mime = new QMimeData;
        mime->setText(arriving);
        const QPointF at(target->width() - 2, target->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        delete mime;
    }
    QCOMPARE(target->text(), after);
}

QTEST_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
