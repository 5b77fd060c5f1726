#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/Completion.h"
#include "app/Display.h"

using namespace zav;

// The program as a user's shell runs it: its streams, its exit status, its environment.
class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void withoutDisplay_data();
    void withoutDisplay();
    void displayProbe_data();
    void displayProbe();
    void completion_data();
    void completion();
};

namespace {

QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../zav"); }

struct Finished {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built program with the environment less `unset` and plus `set`.
Finished runProgram(const QStringList& arguments, const QStringList& unset, const QStringList& set = {},
                    const QString& folder = QString()) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unset) environment.remove(name);
    for (const QString& pair : set) environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    run.setProcessEnvironment(environment);
    if (!folder.isEmpty()) run.setWorkingDirectory(folder);
    run.start(program(), arguments);
    run.closeWriteChannel();
    if (!run.waitForFinished(60000)) return {};
    return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 128 + run.exitCode(),
            QString::fromUtf8(run.readAllStandardOutput()), QString::fromUtf8(run.readAllStandardError())};
}

const QStringList kNoDisplay{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("QT_QPA_PLATFORM")};

// A listening Unix socket, in the file system or (abstract) in Linux's own names.
class Listener {
public:
    Listener(const QByteArray& path, bool abstract) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
        m_ok = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(m_fd, 1) == 0;
    }
    ~Listener() { ::close(m_fd); }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

}  // namespace

// With no display the windows say so and which runs need none, exit 1, never the toolkit's abort;
// a single-dash word that is not the toolkit's is a wrong line even then.
void TestConsole::withoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("the windows") << QStringList{"--data", "."} << 1 << "zav: as janelas do programa precisam de uma tela";
    QTest::newRow("-V") << QStringList{"-V"} << 2 << "zav: opção desconhecida: -V\n";
    QTest::newRow("-x with a folder") << QStringList{"--data", ".", "-x"} << 2 << "zav: opção desconhecida: -x\n";
    QTest::newRow("a toolkit option still needs a display")
        << QStringList{"-style", "fusion"} << 1 << "Sem tela, funcionam\nas execuções em lote";
}

void TestConsole::withoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    if (!QFileInfo(program()).isExecutable()) QSKIP("the zav program is not built next to the tests");
    QTemporaryDir folder;
    const Finished run = runProgram(arguments, kNoDisplay, {}, folder.path());
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("Reinstalling")) && !run.err.contains(QStringLiteral("qt.qpa")),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void TestConsole::displayProbe_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("listening");  // a socket made for the row: "x:N" (abstract) or "wayland:NAME"
    QTest::addColumn<bool>("available");
    QTest::newRow("nothing set") << QStringList{} << QStringList{} << "" << false;
    QTest::newRow("a platform chosen") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << "" << true;
    QTest::newRow("-platform on the line") << QStringList{"-platform", "offscreen"} << QStringList{} << "" << true;
    QTest::newRow("a local X display nobody serves") << QStringList{} << QStringList{"DISPLAY=:9371"} << "" << false;
    QTest::newRow("a local X display served") << QStringList{} << QStringList{"DISPLAY=:9372.0"} << "x:9372" << true;
    QTest::newRow("a remote X display") << QStringList{} << QStringList{"DISPLAY=localhost:10.0"} << "" << true;
    QTest::newRow("a DISPLAY that is no display") << QStringList{} << QStringList{"DISPLAY=tela"} << "" << false;
    QTest::newRow("Wayland served") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wl-zav"} << "wayland:wl-zav"
                                    << true;
    QTest::newRow("Wayland gone") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wl-zav"} << "" << false;
}

void TestConsole::displayProbe() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, listening);
    QFETCH(bool, available);
    QTemporaryDir runtime;
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    std::unique_ptr<Listener> listener;
    if (listening.startsWith(QLatin1String("x:")))
        listener = std::make_unique<Listener>("/tmp/.X11-unix/X" + listening.mid(2).toLatin1(), true);
    else if (listening.startsWith(QLatin1String("wayland:")))
        listener = std::make_unique<Listener>(QFile::encodeName(runtime.filePath(listening.mid(8))), false);
    if (listener) QVERIFY(listener->ok());
    QCOMPARE(displayAvailable(QStringList{"zav"} + arguments, env), available);
}

// The completion made from the command table, run by bash as it completes a line.
void TestConsole::completion_data() {
    QTest::addColumn<QStringList>("line");  // the words after "zav", the last one being completed
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("notOffered");
    QTest::newRow("the commands and the program's options")
        << QStringList{""} << QStringList{"remessa", "relatorio", "copia-seguranca", "--data", "--create-demo"}
        << QStringList{"--lote"};
    QTest::newRow("a command begun after the folder")
        << QStringList{"--data", "/tmp", "re"} << QStringList{"remessa", "retorno", "relatorio", "restaurar"}
        << QStringList{"importar", "--data"};
    QTest::newRow("a command's own options")
        << QStringList{"remessa", "--"} << QStringList{"--convenio", "--lote", "--substituir", "--criar-pastas"}
        << QStringList{"--arquivo", "--pdf"};
    QTest::newRow("the reports") << QStringList{"relatorio", ""}
                                 << QStringList{"clientes", "totais", "bordero", "critica", "resumo"}
                                 << QStringList{"--pdf"};
    QTest::newRow("a report's outputs") << QStringList{"relatorio", "bordero", "--lote", "3", "--"}
                                        << QStringList{"--pdf", "--csv", "--xlsx", "--substituir"}
                                        << QStringList{"clientes", "--convenio"};
    QTest::newRow("an answer's choices") << QStringList{"retorno", "--criar-pastas", ""} << QStringList{"sim", "nao"}
                                         << QStringList{"--convenio"};
    QTest::newRow("a number is not completed") << QStringList{"remessa", "--lote", ""} << QStringList{}
                                               << QStringList{"--convenio", "remessa"};
    QTest::newRow("an installation switch's option")
        << QStringList{"--create-demo", "--"} << QStringList{"--banco"} << QStringList{"--convenio"};
}

void TestConsole::completion() {
    QFETCH(QStringList, line);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, notOffered);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty()) QSKIP("bash is not installed");
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("zav")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(cli::bashCompletion().toUtf8());
    script.close();
    QStringList quoted{QStringLiteral("zav")};
    for (const QString& word : line) quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    const QString command = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _zav; printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(script.fileName(), quoted.join(QLatin1Char(' ')))
                                .arg(line.size());
    QProcess run;
    run.start(bash, {QStringLiteral("-c"), command});
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()), QString());
    const QStringList reply = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& word : offered) QVERIFY2(reply.contains(word), qPrintable(word + ": " + reply.join(' ')));
    for (const QString& word : notOffered) QVERIFY2(!reply.contains(word), qPrintable(word + ": " + reply.join(' ')));
    if (offered.isEmpty()) QVERIFY2(reply.isEmpty(), qPrintable(reply.join(' ')));
}

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
