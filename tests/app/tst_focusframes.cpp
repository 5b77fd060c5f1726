#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "bankfiles/WindowModes.h"
#include "app/WindowHost.h"
#include "bankfiles/ReturnFixture.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;

// Every window shows where the focus is from the moment it opens, before any Tab: the control
// that has the focus is drawn otherwise than when it has not.
class TestFocusFrames : public QObject {
    Q_OBJECT
private slots:
    void focusIsDrawnOnOpening_data() {
        QTest::addColumn<int>("window");       // in windows()
        QTest::addColumn<QString>("focused");  // the class of the control that opens with it
        QTest::newRow("Parâmetros") << 0 << "QPushButton";
        QTest::newRow("Processar Retorno") << 1 << "QListWidget";
        QTest::newRow("Consultar Retorno") << 2 << "QListWidget";
    }

    void focusIsDrawnOnOpening() {
        QFETCH(int, window);
        const Opening windows[] = {ui::WindowId::Parametros, bankfiles::IncomingFile::Return,
                                   bankfiles::ChooserMode::Return};
        QFETCH(QString, focused);
        test::TestEnv env;
        test::returnFixture(env);
        touch(env.path(QStringLiteral("Ret_Proc/R.Dbt")));
        touch(env.context().params.retorno + QStringLiteral("/RET1.Dbt"));
        std::unique_ptr<ui::ZavDialog> shown(
            std::visit([&](auto what) { return ui::WindowCatalog::create(what, env.windowParent()); }, windows[window]));
        QVERIFY(shown);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        QCoreApplication::processEvents();
        QWidget* control = QApplication::focusWidget();
        QVERIFY(control);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), focused);
        const QImage withFocus = control->grab().toImage();
        // The same control once the focus is elsewhere in the window.
        QWidget* other = shown->button(0) == control ? shown->button(1) : shown->button(0);
        other->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(!control->hasFocus());
        QVERIFY(control->grab().toImage() != withFocus);
    }

private:
    static void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
};

QTEST_MAIN(TestFocusFrames)
#include "tst_focusframes.moc"
