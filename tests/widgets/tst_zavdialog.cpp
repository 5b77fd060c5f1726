#include <QHBoxLayout>
#include <QLabel>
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
        m_label->setText(QString(30, QLatin1Char('W')));
    }

private:
    QPushButton* m_button;
    QLabel* m_label;
};

}  // namespace

class TestZavDialog : public QObject {
    Q_OBJECT
private slots:
    void firstActivationKeepsTheWindowWholeAndCentred_data();
    void firstActivationKeepsTheWindowWholeAndCentred();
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
    QTRY_COMPARE(dialog.activations, 1);

    QVERIFY2(dialog.okButton()->width() >= dialog.okButton()->sizeHint().width(),
             "the caption set on activation is cut off");
    QVERIFY2(dialog.label()->width() >= dialog.label()->sizeHint().width(),
             "the text set on activation is cut off");
    const QPoint offset = dialog.geometry().center() - main.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off the centre by %1,%2").arg(offset.x()).arg(offset.y())));
    if (resizable) {
        QVERIFY(dialog.maximumWidth() > dialog.width());  // still resizable
    } else {
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());  // still fixed
    }
}

QTEST_MAIN(TestZavDialog)
#include "tst_zavdialog.moc"
