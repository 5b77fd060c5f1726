#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>

#include "services/CrashImage.h"
#include "store/FolderLock.h"
#include "support/TestEnv.h"

using namespace zav;

class TestCrashImage : public QObject {
    Q_OBJECT
private slots:
    // (In this order: the limit this test process sets is inherited by the programs it starts.)
    void everyRun_data();
    void everyRun();
    void thisProcess();
};

void TestCrashImage::thisProcess() {
    QVERIFY(forbidCrashImages());
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    QCOMPARE(core.rlim_max, rlim_t(0));
    QVERIFY(crashImagesForbidden());
}

void TestCrashImage::everyRun_data() {
    QTest::addColumn<QStringList>("words");
    // Runs that wait long enough to be looked at: for the folder another run holds, or at the
    // windowed program's first question.
    QTest::newRow("a batch run") << QStringList{"retorno", "--convenio", "4321"};
    QTest::newRow("a report") << QStringList{"relatorio", "clientes", "--pdf", "x.pdf"};
    QTest::newRow("a tool") << QStringList{"trocar-senha"};
    QTest::newRow("the windows") << QStringList{};
}

void TestCrashImage::everyRun() {
    QFETCH(QStringList, words);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable()) QSKIP("the zav program is not built next to the tests");
    // The program starts with a core limit it must lower itself.
    rlimit inherited{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &inherited), 0);
    if (inherited.rlim_max == 0) QSKIP("core files are already off for this session");
    inherited.rlim_cur = inherited.rlim_max;
    QCOMPARE(::setrlimit(RLIMIT_CORE, &inherited), 0);
    test::TestEnv env;
    QFile(env.path(QStringLiteral("ZAV.mdb"))).open(QIODevice::WriteOnly);
    store::FolderLock other;
    QCOMPARE(other.acquire(env.folder(), 0), store::FolderLock::Status::Held);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(env.folder());
    run.start(program, QStringList{QStringLiteral("--data"), env.folder()} + words);
    QVERIFY(run.waitForStarted());
    // The limit as the kernel holds it for the running program, once main() has begun.
    const QString limits = QStringLiteral("/proc/%1/limits").arg(run.processId());
    const QRegularExpression core(QStringLiteral("Max core file size\\s+(\\S+)\\s+(\\S+)"));
    QString values;
    for (int i = 0; i < 100 && run.state() == QProcess::Running; ++i) {
        QFile file(limits);
        if (file.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch m = core.match(QString::fromLatin1(file.readAll()));
            values = m.captured(1) + QLatin1Char(' ') + m.captured(2);
            if (values == QLatin1String("0 0")) break;
        }
        QThread::msleep(50);
    }
    run.kill();
    run.waitForFinished(5000);
    QCOMPARE(values, QStringLiteral("0 0"));
}

QTEST_GUILESS_MAIN(TestCrashImage)
#include "tst_crashimage.moc"
