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
    int width = -1;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        width = modal->width();
        shownTitle = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    if (inputBox)
        dialogs.input({text, title, QString()});
    else
        dialogs.show({text, title, Icon::Question, Buttons::YesNo, 2});
    QCOMPARE(shownTitle, title);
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
    QCOMPARE(answer, Answer::No);
    QCOMPARE(label, QStringLiteral("Primeira\nSegunda"));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
