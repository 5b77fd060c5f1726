/*
 * Checks two behaviours of the dialog base class: how a window adapts when its first activation
 * adds content, and how a form handles its own keys. GrowingDialog enlarges its caption and label
 * in activate(), after which the test measures widths, centring and size limits. FormDialog writes
 * the name of every action that fires into a list, so a table of keys can be compared with what
 * happened and with where the focus went.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "widgets/ZavDialog.h"

using namespace zav::ui;

namespace {

// A window whose first activation puts in more than it was built with, as windows do when
// they set their captions and fill their grids on activation.
class GrowingDialog : public ZavDialog {
public:
    GrowingDialog(QWidget* parent, bool resizable) : ZavDialog(parent) {
        setResizable(resizable);
        auto* layout = new QHBoxLayout(this);
        m_button = new QPushButton(QStringLiteral("&Ok"), this);
        // The digit matches the number that activate() hands to setButtonCaption(); the class
        // registers the button in no other way.
        m_button->setObjectName(QStringLiteral("Bt1"));
        layout->addWidget(m_button);
        m_label = new QLabel(QStringLiteral("x"), this);
        layout->addWidget(m_label);
    }
    QPushButton* okButton() const { return m_button; }
    QLabel* label() const { return m_label; }
    int activations = 0;

protected:
    void activate() override {
        ++activations;
        setButtonCaption(1, twoLineCaption(QStringLiteral("&Confirmar a geração"),
                                           QStringLiteral("< F10 >")));
        // Thirty wide letters in place of one x: a window left at the size it was built with would
        // plainly cut them off.
        m_label->setText(QString(30, QLatin1Char('W')));
    }

private:
    QPushButton* m_button;
    QLabel* m_label;
};

// A form of two boxes and a default button, with its own F10 and Esc, as the backup and the
// parameters windows are.
class FormDialog : public ZavDialog {
public:
    explicit FormDialog(bool enterMovesOn) {
        auto* layout = new QHBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        auto* ok = new QPushButton(QStringLiteral("Ok"), this);
        // In a QDialog, Enter presses the default button. The button is here so that the tests can
        // tell that from Enter moving the focus.
        ok->setDefault(true);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { actions << QStringLiteral("default"); });
        bindFormKey(Qt::Key_F10, [this] { actions << QStringLiteral("F10"); });
        // QDialog closes on Esc by itself; a bound Esc must run this action instead and leave the
        // form open.
        bindFormKey(Qt::Key_Escape, [this] { actions << QStringLiteral("Esc"); });
        if (enterMovesOn) moveOnEnter();
    }
    QLineEdit* first;
    QLineEdit* second;
    QStringList actions;
};

}  // namespace

class TestZavDialog : public QObject {
    Q_OBJECT
private slots:
    void firstActivationKeepsTheWindowWholeAndCentred_data();
    void firstActivationKeepsTheWindowWholeAndCentred();
    void formKeysActWhenTheBoxPassesThemOn_data();
    void formKeysActWhenTheBoxPassesThemOn();
};

void TestZavDialog::firstActivationKeepsTheWindowWholeAndCentred_data() {
    QTest::addColumn<bool>("resizable");
    QTest::newRow("fixed dialog") << false;
    QTest::newRow("list window") << true;
}

void TestZavDialog::firstActivationKeepsTheWindowWholeAndCentred() {
    QFETCH(bool, resizable);
    QWidget main;
    main.setGeometry(0, 20, 780, 560);  // within the 800x600 test screen
    main.show();
    GrowingDialog dialog(&main, resizable);
    dialog.show();
    // Waits for the activation, which need not have happened by the time show() returns. Measuring
    // earlier could see the small window as built.
    QTRY_COMPARE(dialog.activations, 1);

    // sizeHint() already reflects the new caption, so the check fails if the button kept its old
    // width.
    QVERIFY2(dialog.okButton()->width() >= dialog.okButton()->sizeHint().width(),
             "the caption set on activation is cut off");
    QVERIFY2(dialog.label()->width() >= dialog.label()->sizeHint().width(),
             "the text set on activation is cut off");
    const QPoint offset = dialog.geometry().center() - main.geometry().center();
    // Halving whole pixels can put two centres slightly apart, so the x and y distances may add up
    // to 2: off by 1,1 passes, off by 2,1 does not.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off the centre by %1,%2").arg(offset.x()).arg(offset.y())));
    if (resizable) {
        QVERIFY(dialog.maximumWidth() > dialog.width());  // still resizable
    } else {
        // A fixed size means equal minimum and maximum. The window had to grow past its first
        // size, so this shows that the limits were set again around the new one.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());  // still fixed
    }
}

void TestZavDialog::formKeysActWhenTheBoxPassesThemOn_data() {
    QTest::addColumn<bool>("enterMovesOn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<bool>("focusMoved");
    QTest::newRow("F10") << true << int(Qt::Key_F10) << int(Qt::NoModifier) << "F10" << false;
    // A bound key must match with its modifiers: with Ctrl held nothing fires and the focus stays.
    QTest::newRow("Ctrl+F10 is not F10") << true << int(Qt::Key_F10) << int(Qt::ControlModifier) << ""
                                         << false;
    QTest::newRow("Esc, the window's own") << true << int(Qt::Key_Escape) << int(Qt::NoModifier)
                                           << "Esc" << false;
    QTest::newRow("Enter moves on") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << ""
                                    << true;
    QTest::newRow("keypad Enter moves on")
        << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "" << true;
    // The only row without moveOnEnter(): the same Return now presses the default button and
    // leaves the focus in place.
    QTest::newRow("Enter in a dialog") << false << int(Qt::Key_Return) << int(Qt::NoModifier)
                                       << "default" << false;
}

void TestZavDialog::formKeysActWhenTheBoxPassesThemOn() {
    QFETCH(bool, enterMovesOn);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, actions);
    QFETCH(bool, focusMoved);
    FormDialog form(enterMovesOn);
    form.show();
    // hasFocus() is true only in the active window, so the focus check below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.first->setFocus();
    // The key goes to the box, as when a user is typing there. QLineEdit does not consume F10, Esc
    // or Enter, so they can reach the form.
    QTest::keyClick(form.first, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Joining the list also catches repeats: an action that fired twice would read F10,F10 and
    // fail.
    QCOMPARE(form.actions.join(u','), actions);
    QCOMPARE(form.second->hasFocus(), focusMoved);
    QVERIFY(form.isVisible());  // Esc was the form's, not the dialog's rejection
}

QTEST_MAIN(TestZavDialog)
#include "tst_zavdialog.moc"
