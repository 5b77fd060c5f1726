#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "store/Installation.h"

using namespace zav::store;

// Where the program keeps its data when no --data is given: beside a program the user built or
// unpacked, in the user's data folder for an installed one.
class TestProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void defaultFolder_data();
    void defaultFolder();
};

void TestProgramFolder::defaultFolder_data() {
    QTest::addColumn<QString>("executable");  // "temp", "temp-database", "readonly" or a path
    QTest::addColumn<QString>("xdg");         // XDG_DATA_HOME: "temp", empty or relative
    QTest::addColumn<QString>("expected");    // "executable", "xdg" or "home"
    QTest::newRow("a folder of the user's") << "temp" << "temp" << "executable";
    QTest::newRow("installed, XDG_DATA_HOME set") << "/usr/bin" << "temp" << "xdg";
    QTest::newRow("installed, no XDG_DATA_HOME") << "/usr/bin" << "" << "home";
    QTest::newRow("installed, relative XDG_DATA_HOME") << "/usr/bin" << "dados" << "home";
    QTest::newRow("a folder the user cannot write") << "readonly" << "temp" << "xdg";
    QTest::newRow("a folder that holds a database") << "temp-database" << "temp" << "executable";
}

void TestProgramFolder::defaultFolder() {
    QFETCH(QString, executable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    QTemporaryDir exe;
    QTemporaryDir data;
    QString folder = executable;
    if (executable.startsWith(QLatin1String("temp"))) folder = exe.path();
    if (executable == QLatin1String("temp-database")) {
        QFile db(exe.path() + QStringLiteral("/ZAV.mdb"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        QVERIFY(QFile::setPermissions(exe.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    if (executable == QLatin1String("readonly")) {
        if (::geteuid() == 0) QSKIP("every folder is writable for root");
        folder = exe.path();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (xdg == QLatin1String("temp"))
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    else
        qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
    const QString got = defaultProgramFolder(folder);
    qputenv("XDG_DATA_HOME", saved);
    QFile::setPermissions(exe.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (expected == QLatin1String("executable")) QCOMPARE(got, folder);
    if (expected == QLatin1String("xdg")) QCOMPARE(got, data.path() + QStringLiteral("/zav"));
    if (expected == QLatin1String("home")) QCOMPARE(got, QDir::homePath() + QStringLiteral("/.local/share/zav"));
    QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("/zav")));  // nothing made here
}

QTEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
