#include <QFile>
#include <QSettings>

#include <sys/stat.h>
#include <QtTest>

#include "app/Tools.h"
#include "store/FolderLock.h"
#include "store/Database.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "support/CommandLineRun.h"
#include "support/TestEnv.h"

using namespace zav;

namespace {

void setKey(const test::TestEnv& env, const QString& value) {
    QSettings settings(env.path(QStringLiteral("ZAV.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Banco/Chave"), value);
}

// Overwrites bytes of the file's first page after its salt.
void damageFirstPage(const QString& file) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(200);
    f.write(QByteArray(64, '\x5a'));
}

const QString kWrongKey = QStringLiteral("não abre este Banco de Dados");
const QString kDamaged = QStringLiteral("Subtitua o Banco de Dados atual,\npor sua cópia de segurança...");
const QString kBusy = QStringLiteral("está ocupado por outro programa");

}  // namespace

class TestRunMessages : public QObject {
    Q_OBJECT
private slots:
    void openingRefusals_data();
    void openingRefusals();
    void keyFileMadeOwnerOnly_data();
    void keyFileMadeOwnerOnly();
};

void TestRunMessages::openingRefusals_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");     // on stderr
    QTest::addColumn<QString>("notShown");  // never on stderr

    const QStringList runs[] = {{"retorno", "--convenio", "4321"},
                                {"remessa", "--convenio", "4321", "--lote", "1"},
                                {"importar", "--arquivo", "CLIENTES.Cad"},
                                {"relatorio", "clientes", "--pdf", "x.pdf"},
                                {"trocar-senha"}};
    for (const QStringList& words : runs) {
        const QByteArray name = words.first().toLatin1();
        // Another program inside a write transaction on the file (a reserved lock).
        QTest::newRow(name + ", file being written") << "reserved" << words << 4 << kBusy << "no such column";
        QTest::newRow(name + ", another key") << "other key" << words << 1 << kWrongKey << "Subtitua";
        QTest::newRow(name + ", empty key") << "empty key" << words << 1 << kWrongKey << "Subtitua";
        QTest::newRow(name + ", garbage key") << "garbage key" << words << 1 << kWrongKey << "Subtitua";
        QTest::newRow(name + ", damaged") << "damaged" << words << 1 << (words.first() == "trocar-senha" ? "26 - " : kDamaged)
                                          << kWrongKey;
    }
    // The client import's own file held the same way.
    QTest::newRow("importar, Import.Mdb being written")
        << "reserved Import.Mdb" << runs[2] << 4 << kBusy << "database is locked";
    QTest::newRow("verificar, another key") << "other key" << QStringList{"verificar"} << 1 << kWrongKey << "Subtitua";
    QTest::newRow("verificar, damaged") << "damaged" << QStringList{"verificar"} << 1 << kDamaged << kWrongKey;
    // A file still under the older built-in key: its damage is damage too.
    QTest::newRow("verificar, older key, damaged")
        << "damaged, older key" << QStringList{"verificar"} << 1 << kDamaged << kWrongKey;
}

void TestRunMessages::openingRefusals() {
    QFETCH(QString, setup);
    QFETCH(QStringList, words);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    test::TestEnv env;
    const QString file = env.path(QStringLiteral("ZAV.mdb"));
    if (setup == QLatin1String("damaged, older key")) {
        env.withDeliveredDatabase();
    } else {
        QString text;
        QTextStream out(&text);
        QCOMPARE(createInstallation(false, out, out), 0);
    }
    store::releaseProgramFolder();
    QFile clients(env.path(QStringLiteral("CLIENTES.Cad")));
    QVERIFY(clients.open(QIODevice::WriteOnly));
    clients.close();
    // Paths on the line are the caller's: the run starts in the program's folder.
    struct Back {
        QString folder = QDir::currentPath();
        ~Back() { QDir::setCurrent(folder); }
    } back;
    QDir::setCurrent(env.folder());

    store::Database holder;
    const int savedTimeout = store::Database::busyTimeout();
    store::Database::setBusyTimeout(200);
    const bool reserved = setup.startsWith(QLatin1String("reserved"));
    const bool importHeld = setup == QLatin1String("reserved Import.Mdb");
    const QString heldFile = importHeld ? env.path(QStringLiteral("Import.Mdb")) : file;
    if (reserved) {
        store::DbError error;
        holder = store::openInstallationDatabase(heldFile, &error);
        QVERIFY(holder.isOpen());
        QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(holder.exec(importHeld ? QStringLiteral("DELETE FROM ZAV_Clientes")
                                       : QStringLiteral("UPDATE ZAV_Empresa SET EM_Codigo = EM_Codigo")));
    } else if (setup == QLatin1String("other key")) {
        setKey(env, store::DatabaseKey::random().hex());
    } else if (setup == QLatin1String("empty key")) {
        setKey(env, QString());
    } else if (setup == QLatin1String("garbage key")) {
        setKey(env, QStringLiteral("não é uma chave"));
    } else {
        damageFirstPage(file);
    }
    const test::CommandRun run = test::runInFolder(env.folder(), words);
    store::Database::setBusyTimeout(savedTimeout);
    QVERIFY2(run.err.contains(shown), qPrintable(run.err));
    QVERIFY2(!run.err.contains(notShown), qPrintable(run.err));
    QCOMPARE(run.code, code);
    if (reserved) {
        // The writer's work was not disturbed, and the file still opens with its key.
        QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
        holder.close();
        store::DbError error;
        QVERIFY(store::openInstallationDatabase(heldFile, &error).isOpen());
    }
}

void TestRunMessages::keyFileMadeOwnerOnly_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("told");
    QTest::newRow("readable by all") << 0644 << true;
    QTest::newRow("readable by the group") << 0640 << true;
    QTest::newRow("writable by others") << 0602 << true;
    QTest::newRow("owner-only") << 0600 << false;
}

void TestRunMessages::keyFileMadeOwnerOnly() {
    QFETCH(int, mode);
    QFETCH(bool, told);
    test::TestEnv env;
    QString text;
    QTextStream out(&text);
    QCOMPARE(createInstallation(false, out, out), 0);
    store::releaseProgramFolder();
    const QString ini = env.path(QStringLiteral("ZAV.ini"));
    QCOMPARE(::chmod(QFile::encodeName(ini).constData(), mode_t(mode)), 0);
    const QString notice = QStringLiteral("podia ser lido\npor outros usuários desta máquina: agora só o dono o lê.");
    // Said once, on the error stream; the run goes on.
    test::CommandRun run = test::runInFolder(env.folder(), {QStringLiteral("verificar")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err.contains(notice), told);
    QVERIFY(!run.out.contains(notice));
    QCOMPARE(QFileInfo(ini).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFileDevice::Permissions());
    run = test::runInFolder(env.folder(), {QStringLiteral("verificar")});
    QVERIFY(!run.err.contains(notice));
}

QTEST_MAIN(TestRunMessages)
#include "tst_runmessages.moc"
