/*
 * Checks modal message and input boxes by answering them from inside their own event loop. The
 * calls that open a box block until it closes, so each test first queues a zero timer, whose
 * lambda finds the active modal widget, notes what it shows and closes or answers it. The notes
 * are kept in locals captured by reference and are compared after the blocking call has returned.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "widgets/QtDialogs.h"

using namespace zav;

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void windowsAreWideEnoughForTheirTitle_data();
    void windowsAreWideEnoughForTheirTitle();
    void answersKeepTheirMeaning();
    void buttonsAnswerToTheirKeys_data();
    void buttonsAnswerToTheirKeys();
};

void TestQtDialogs::windowsAreWideEnoughForTheirTitle_data() {
    QTest::addColumn<bool>("inputBox");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("question with a long title")
        << false << QStringLiteral("Compactação do Banco de Dados")
        << QStringLiteral("Aplicativo ZAV\r\nVocê quer compactar o banco de dados?");
    QTest::newRow("short message") << false << QStringLiteral("Mensagem") << QStringLiteral("OK?");
    QTest::newRow("input box") << true << QStringLiteral("ATUALIZAR TODOS OS REGISTROS DO LOTE")
                               << QStringLiteral("Informe a data no formato (dd/mm/aaaa)");
}

void TestQtDialogs::windowsAreWideEnoughForTheirTitle() {
    QFETCH(bool, inputBox);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ui::QtDialogs dialogs;
    // Stays -1, with the title empty, if the timer finds no modal window. A QVERIFY inside the
    // lambda leaves only the lambda, so the comparisons after the call still run.
    int width = -1;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        width = modal->width();
        shownTitle = modal->windowTitle();
        // Message box and input box are both QDialogs, so one reject() closes either. The answer
        // does not matter here.
        qobject_cast<QDialog*>(modal)->reject();
    });
    if (inputBox)
        dialogs.input({text, title, QString()});
    else
        dialogs.show({text, title, Icon::Question, Buttons::YesNo, 2});
    QCOMPARE(shownTitle, title);
    // Qt sizes a dialog by its contents and not by its title, so a long title over a short text is
    // the case that could be cut off.
    QVERIFY2(width >= ui::QtDialogs::titleWidth(title),
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(ui::QtDialogs::titleWidth(title))));
}

// The widened box still answers as before: Enter takes the default, the line breaks stay.
void TestQtDialogs::answersKeepTheirMeaning() {
    ui::QtDialogs dialogs;
    QString label;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        label = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Answer answer = dialogs.show({QStringLiteral("Primeira\rSegunda"),
                                        QStringLiteral("Compactação do Banco de Dados"),
                                        Icon::Question, Buttons::YesNo, 2});
    // The 2 in the request makes the second button the default, so Return gives No and not Yes.
    QCOMPARE(answer, Answer::No);
    // A lone carriage return has to reach the box as a line feed.
    QCOMPARE(label, QStringLiteral("Primeira\nSegunda"));
}

void TestQtDialogs::buttonsAnswerToTheirKeys_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    // The enums travel through the table as plain ints, which QtTest can store without registering
    // a type, and are cast back when used.
    const int yesNo = int(Buttons::YesNo);
    const int yesNoCancel = int(Buttons::YesNoCancel);
    const QStringList sn{"&Sim", "&Não"};
    // The test opens each box with its second button as default. Here that is Não, so getting Yes
    // shows that the letter decided; only in the Alt+N row are the default and the expected answer
    // the same.
    QTest::newRow("Alt+S: Sim") << yesNo << sn << int(Qt::Key_S) << int(Answer::Yes);
    QTest::newRow("Alt+N: Não") << yesNo << sn << int(Qt::Key_N) << int(Answer::No);
    QTest::newRow("Alt+C: Cancelar")
        << yesNoCancel << QStringList{"&Sim", "&Não", "&Cancelar"} << int(Qt::Key_C)
        << int(Answer::Cancel);
    QTest::newRow("Alt+R: Repetir") << int(Buttons::RetryCancel)
                                    << QStringList{"&Repetir", "&Cancelar"} << int(Qt::Key_R)
                                    << int(Answer::Retry);
    QTest::newRow("Alt+O: OK") << int(Buttons::OkCancel) << QStringList{"&OK", "&Cancelar"}
                               << int(Qt::Key_O) << int(Answer::Ok);
}

// Each button's caption carries its key, and Alt with that letter answers, whatever the default.
void TestQtDialogs::buttonsAnswerToTheirKeys() {
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    QFETCH(int, key);
    QFETCH(int, answer);
    ui::QtDialogs dialogs;
    QStringList shown;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons()) shown << b->text();
        box->activateWindow();
        // Alt with a letter works as a shortcut, and Qt matches shortcuts only in the active
        // window, so the key must wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, Qt::Key(key), Qt::AltModifier);
        // A key that answered nothing: note it and leave the box, after the pressed button's
        // animated click (100 ms) has had its time.
        QTimer::singleShot(1000, box, [box, &stillOpen] {
            stillOpen = box->isVisible();
            // Without this click an unanswered box would keep show() blocked and the test would
            // hang.
            if (stillOpen) box->buttons().last()->click();
        });
    });
    const Answer got = dialogs.show({QStringLiteral("Confirma?"), QStringLiteral("Mensagem"),
                                     Icon::Question, Buttons(buttons), 2});
    // The order of buttons() need not be that of the table, so both lists are sorted and only the
    // captions count.
    shown.sort();
    captions.sort();
    QCOMPARE(shown, captions);
    // Comes before the answer is compared, because after the fallback click the answer says
    // nothing about the key.
    QVERIFY(!stillOpen);
    QCOMPARE(int(got), answer);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
