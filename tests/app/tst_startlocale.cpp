#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>

#include "app/Startup.h"
#include "app/ui/Menu.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "support/TestEnv.h"

using namespace zav;

// The windows start under a system locale whose short date is not the program's (this program
// runs under en_US, set before the application reads it): every date the program reads or shows
// is its own dd/mm/yyyy, so the start's date check passes.
class TestStartLocale : public QObject {
    Q_OBJECT
private slots:
    void startsUnderAnotherLocale() {
        QVERIFY(QLocale::system().toString(QDate(2027, 1, 4), QLocale::ShortFormat).size() < 10);
        test::TestEnv env;
        store::DbError error;
        QVERIFY(store::createDeliveredDatabase(env.path(QStringLiteral("ZAV.mdb")),
                                               store::databasePassword(), &error));
        QFile(env.path(QStringLiteral("Init.log"))).open(QIODevice::WriteOnly);
        ui::Menu menu(ui::Menu::Options{{}, env.path(QStringLiteral("lock"))});
        QVERIFY(menu.load());
        QVERIFY(!env.dialogs().texts().contains(Startup::dateFormatMessage()));
    }
};

int main(int argc, char* argv[]) {
    qputenv("LC_ALL", "en_US.UTF-8");
    QApplication app(argc, argv);
    TestStartLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startlocale.moc"
