/*
 * Runs the built zav program as a child process and checks what a shell user gets: output streams,
 * exit statuses, file modes and behaviour without a display. A demo installation made once in
 * initTestCase() is shared by the tests that need data, while tests of folder modes build folders
 * of their own. Most child runs go through runProgram, which returns status and both streams
 * together. The display probe is instead called in this process against sockets opened for the
 * purpose, and the shell completion is run by a real bash.
 */
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/Completion.h"
#include "app/Display.h"
#include "store/Store.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav;

// The program as a user's shell runs it: its streams, its exit status, its environment.
class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardOutput_data();
    void standardOutput();
    void targetsRefused_data();
    void targetsRefused();
    void oneNameBeforeEveryMessage_data();
    void oneNameBeforeEveryMessage();
    void newDataFolderIsOwnerOnly();
    void olderFolderMadeOwnerOnly();
    void folderWithoutInstallationKeepsItsModes();
    void withoutDisplay_data();
    void withoutDisplay();
    void displayProbe_data();
    void displayProbe();
    void completion_data();
    void completion();

private:
    // Filled once by initTestCase() and not restored between tests: targetsRefused() removes its
    // Retornos folder, so a test must not count on finding that one. The folder is deleted with
    // the test object.
    QTemporaryDir m_demo;
};

namespace {

// The path starts from the test binary and not from the working directory, which the runs below
// change; zav is expected one folder above the tests.
QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../zav"); }

// The default code of -1 is what a run that did not start or finish in time keeps. It equals none
// of the statuses the tests expect.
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
    // Removal comes before insertion, so a name given in both lists ends up set.
    for (const QString& name : unset) environment.remove(name);
    // The pair is split at the first "=" only, so a value may contain more of them: "A=b=c" sets A
    // to "b=c".
    for (const QString& pair : set) environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    run.setProcessEnvironment(environment);
    if (!folder.isEmpty()) run.setWorkingDirectory(folder);
    run.start(program(), arguments);
    // With its input closed, a program that asks a question gets end of file at once instead of
    // waiting for an answer.
    run.closeWriteChannel();
    if (!run.waitForFinished(60000)) return {};
    // A run ended by a crash is moved to 128 and above, as shells do for signals, so it cannot
    // pass for an ordinary status such as 1 or 2.
    return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 128 + run.exitCode(),
            QString::fromUtf8(run.readAllStandardOutput()), QString::fromUtf8(run.readAllStandardError())};
}

// QT_QPA_PLATFORM is removed along with the two display variables, because a platform such as
// offscreen, often set where tests run, would count as a display.
const QStringList kNoDisplay{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("QT_QPA_PLATFORM")};

// A listening Unix socket, in the file system or (abstract) in Linux's own names.
class Listener {
public:
    // The path has to fit in sun_path together with the leading zero byte of an abstract name.
    // Failure is not reported here but kept for ok(), which the test checks before relying on the
    // socket.
    Listener(const QByteArray& path, bool abstract) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, so the path is copied one place further on;
        // the zeroed structure already supplies that byte.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        // The exact length matters for abstract names, which have no terminator: the zeros left in
        // sun_path would otherwise become part of the name. For "/tmp/.X11-unix/X9372" it is the
        // offset of sun_path plus 1 plus 20.
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
        // Nobody calls accept(); the kernel completes a connection from the backlog, so a client
        // can connect as soon as the socket listens.
        m_ok = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(m_fd, 1) == 0;
    }
    // Closing frees an abstract name at once. A socket in the file system leaves its file behind,
    // which goes with the temporary folder it was made in.
    ~Listener() { ::close(m_fd); }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

}  // namespace

// Qt Test runs this before the other slots. A skip or a failure here keeps them all from running,
// so they may take the program and the demo data as present.
void TestConsole::initTestCase() {
    if (!QFileInfo(program()).isExecutable()) QSKIP("the zav program is not built next to the tests");
    const Finished made = runProgram({"--data", m_demo.path(), "--create-demo"}, {});
    QVERIFY2(made.code == 0, qPrintable(made.err));
}

// A report to the standard output ("-", /dev/stdout) holds the file's bytes only: the line that
// tells what was written goes to the error stream, with the program's name; none of the
// toolkit's notes (no XDG_RUNTIME_DIR, as under cron or su) reaches either stream.
void TestConsole::standardOutput_data() {
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QByteArray>("starts");  // the standard output's first bytes
    QTest::addColumn<QString>("err");        // the whole error stream
    // The first three bytes are the UTF-8 byte-order mark, ahead of the quoted heading. The 36
    // lines come from the demo data, so a change to that data changes these rows too.
    QTest::newRow("CSV to -") << QStringList{"--csv", "-"} << QByteArray("\xEF\xBB\xBF\"Nome\";")
                              << "zav: /dev/stdout: 36 linhas.\n";
    QTest::newRow("CSV to /dev/stdout") << QStringList{"--csv", "/dev/stdout"} << QByteArray("\xEF\xBB\xBF\"Nome\";")
                                        << "zav: /dev/stdout: 36 linhas.\n";
    QTest::newRow("PDF to -") << QStringList{"--pdf", "-"} << QByteArray("%PDF-") << "zav: /dev/stdout: 1 página.\n";
    QTest::newRow("XLSX to -") << QStringList{"--xlsx", "-"} << QByteArray("PK") << "zav: /dev/stdout: 36 linhas.\n";
    // Here the streams change roles: the message goes to the standard output and the error stream
    // stays empty. The starts column then holds what the output must end with.
    QTest::newRow("a file named: the line is the result") << QStringList{"--csv", "clientes.csv"}
                                                          << QByteArray("clientes.csv: 36 linhas.\n") << "";
}

// Starts the process itself and not through runProgram, which decodes the output as UTF-8 and
// would alter the bytes of a PDF or XLSX.
void TestConsole::standardOutput() {
    QFETCH(QStringList, output);
    QFETCH(QByteArray, starts);
    QFETCH(QString, err);
    QTemporaryDir here;
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(here.path());
    run.start(program(), QStringList{"--data", m_demo.path(), "relatorio", "clientes"} + output);
    QVERIFY(run.waitForFinished(60000));
    const QByteArray out = run.readAllStandardOutput();
    // The error stream is compared before the status, so a failed run shows its message in the
    // test log and not just a number.
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()), err);
    QCOMPARE(run.exitCode(), 0);
    if (output.last() == QLatin1String("clientes.csv"))
        QVERIFY2(out.endsWith(starts), out.constData());
    else
        QVERIFY2(out.startsWith(starts), out.left(40).constData());
    // Hidden files are listed too, so a temporary file left in the working folder fails the row.
    // With a report to the standard output the folder has to stay empty.
    QVERIFY(QDir(here.path()).entryList(QDir::Files | QDir::Hidden) ==
            (output.last() == QLatin1String("clientes.csv") ? QStringList{"clientes.csv"} : QStringList{}));
}

// Targets a report is never written to, and a named pipe that nobody reads does not hold the run.
void TestConsole::targetsRefused_data() {
    // "DATA" in a target is replaced by the demo folder's path when the row runs; "fila" is
    // relative to the run's working folder.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("err");
    QTest::newRow("a named pipe") << "fila" << "é um FIFO, não um arquivo comum";
    QTest::newRow("the returns folder not made yet") << "DATA/Retornos" << "é o nome de uma pasta do próprio programa";
}

void TestConsole::targetsRefused() {
    QFETCH(QString, target);
    QFETCH(QString, err);
    QTemporaryDir here;
    QCOMPARE(::mkfifo(QFile::encodeName(here.filePath(QStringLiteral("fila"))).constData(), 0600), 0);
    // With the folder gone, the target can be recognised only by its name. The check at the end
    // makes sure that the refused runs did not create it either.
    QVERIFY(QDir(m_demo.filePath(QStringLiteral("Retornos"))).removeRecursively());
    target.replace(QStringLiteral("DATA"), m_demo.path());
    // All three formats must refuse the target. A run that blocked on opening the pipe would reach
    // the timeout of runProgram and come back with -1 instead of 1.
    for (const QString& option : {QStringLiteral("--csv"), QStringLiteral("--xlsx"), QStringLiteral("--pdf")}) {
        const Finished run =
            runProgram({"--data", m_demo.path(), "relatorio", "clientes", option, target}, {}, {}, here.path());
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("zav: ")) && run.err.contains(err), qPrintable(run.err));
    }
    QVERIFY(!QFileInfo::exists(m_demo.filePath(QStringLiteral("Retornos"))));
}

// Whoever writes a message (the console's dialogs, a routine's own line, the usage), it starts
// with the program's name once.
void TestConsole::oneNameBeforeEveryMessage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("a company that is not there") << QStringList{"retorno", "--convenio", "9999"}
                                                 << "zav: Empresa não cadastrada";
    QTest::newRow("a file that is not there") << QStringList{"importar", "--arquivo", "nada.cad"} << "zav: ";
    // The runs work inside the demo folder, so this relative name points at the installation's own
    // file.
    QTest::newRow("a report refused") << QStringList{"relatorio", "clientes", "--csv", "ZAV.ini"}
                                      << "zav: O arquivo < ";
    QTest::newRow("a wrong line") << QStringList{"remessa", "--convenio"} << "zav: falta o valor de --convenio N\n";
}

void TestConsole::oneNameBeforeEveryMessage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const Finished run = runProgram(QStringList{"--data", m_demo.path()} + arguments, {}, {}, m_demo.path());
    // A run that timed out also has a code other than 0, but its empty error text then fails the
    // next check.
    QVERIFY(run.code != 0);
    QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("zav: zav: ")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

namespace {

// The entries under `folder` (itself included) that others than the owner may use.
QStringList openToOthers(const QString& folder) {
    QStringList open;
    // System entries are included so that sockets, pipes and the like are examined as well as
    // plain files.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The folder itself is looked at first, then whatever the iterator finds; the empty string
    // marks the end.
    for (QString path = folder; !path.isEmpty(); path = it.hasNext() ? it.next() : QString()) {
        struct stat st {};
        // lstat looks at a link and not at its target, and links are passed over because their own
        // mode bits are wide open on Linux. The mask 077 keeps the bits of group and others: 0644
        // leaves 044 and is listed, 0600 leaves 0.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077))
            open << QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path);
    }
    return open;
}

// Keeps only the permission bits. A path that cannot be examined gives 0, which matches none of
// the modes expected below.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace

// A user whose files are readable by all (umask 022) still gets a data folder only they read:
// the folder, its bank-file folders, the database, the key, the logs, a file the import moved in
// and a report written there; a report written elsewhere gets the user's usual mode.
void TestConsole::newDataFolderIsOwnerOnly() {
    QTemporaryDir here;
    const QString data = here.filePath(QStringLiteral("dados"));
    // The umask belongs to the process and is inherited by its children, so setting it here is how
    // the program comes to run with it.
    const mode_t before = ::umask(022);
    const auto run = [&](const QStringList& arguments) {
        return runProgram(QStringList{"--data", data} + arguments, {}, {}, here.path());
    };
    // This copy lies outside the data folder and is created with mode 0644. The import moves it
    // in, so it shows whether a file that arrives with open permissions is tightened.
    QFile list(here.filePath(QStringLiteral("lista.Cad")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(test::fileBytes(m_demo.filePath(QStringLiteral("CLIENTES.Cad"))));
    list.close();
    // The order matters: the demo must exist before anything can be imported or reported. Relative
    // names are resolved in the folder that holds "dados", so only the last report lands outside
    // it.
    const QList<QStringList> steps{{"--create-demo"},
                                   {"importar", "--arquivo", "dados/CLIENTES.Cad"},
                                   {"importar", "--arquivo", "lista.Cad"},
                                   {"relatorio", "clientes", "--pdf", "dados/clientes.pdf"},
                                   {"relatorio", "clientes", "--csv", "clientes.csv"}};
    for (const QStringList& step : steps) {
        const Finished done = run(step);
        QVERIFY2(done.code == 0, qPrintable(step.join(' ') + ": " + done.err));
    }
    ::umask(before);
    // These files are checked for first, since an import that moved nothing or a log never written
    // would let the mode check pass without testing them.
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/Ret_Proc/lista.Cad")));
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/Cliente.log")));
    QCOMPARE(openToOthers(data), QStringList());
    // The report outside gets 0666 less the umask 022, which is 0644.
    QCOMPARE(modeOf(here.filePath(QStringLiteral("clientes.csv"))), mode_t(0644));
}

// An older data folder others can read is made owner-only by the next run, which says so once;
// a file of the user's own there is left as it was.
void TestConsole::olderFolderMadeOwnerOnly() {
    test::TestEnv env;
    env.withDatabase();
    // The test's own register is closed before the command runs work on the same folder.
    store::closeRegister(env.db());
    const QString returned = env.path(QStringLiteral("Retornos/RET0001.Dbt"));
    QFile file(returned);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString notes = env.path(QStringLiteral("notas.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    // Modes are set explicitly, so the starting state does not depend on the umask of whoever runs
    // the tests.
    for (const QString& path : {env.folder(), env.path(QStringLiteral("Retornos"))}) QVERIFY(::chmod(QFile::encodeName(path), 0755) == 0);
    for (const QString& path : {returned, notes, env.path(QStringLiteral("ZAV.mdb"))}) QVERIFY(::chmod(QFile::encodeName(path), 0644) == 0);
    const test::CommandRun first = test::runInFolder(env.folder(), {"verificar"});
    QVERIFY2(first.err.count(QStringLiteral("podia ser lida por outros usuários")) == 1, qPrintable(first.err));
    QCOMPARE(modeOf(env.folder()), mode_t(0700));
    QCOMPARE(modeOf(env.path(QStringLiteral("Retornos"))), mode_t(0700));
    // The return file lies in a folder of the program and is tightened, although the test made it;
    // notas.txt beside the database is not.
    QCOMPARE(modeOf(returned), mode_t(0600));
    QCOMPARE(modeOf(env.path(QStringLiteral("ZAV.mdb"))), mode_t(0600));
    QCOMPARE(modeOf(notes), mode_t(0644));
    // The first run has already closed the folder to others, so a second one finds nothing to
    // change and has nothing to say.
    const test::CommandRun second = test::runInFolder(env.folder(), {"verificar"});
    QVERIFY2(!second.err.contains(QStringLiteral("outros usuários")), qPrintable(second.err));
}

// A folder that holds no installation is the user's (a mistyped --data): it is left as it was.
// One an installation was just made in is made owner-only by that run.
void TestConsole::folderWithoutInstallationKeepsItsModes() {
    QTemporaryDir dir;
    // The name begins like the program's own files, so a match on "ZAV" alone would wrongly take
    // this file for part of an installation.
    const QString notes = dir.filePath(QStringLiteral("ZAV-notas.txt"));
    QVERIFY(QFile(notes).open(QIODevice::WriteOnly));
    QVERIFY(::chmod(QFile::encodeName(dir.path()), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(notes), 0644) == 0);
    const test::CommandRun typo = test::runInFolder(dir.path(), {"verificar"});
    QCOMPARE(typo.code, 1);
    QVERIFY2(!typo.err.contains(QStringLiteral("outros usuários")), qPrintable(typo.err));
    QCOMPARE(modeOf(dir.path()), mode_t(0755));
    QCOMPARE(modeOf(notes), mode_t(0644));
    // The same folder, still 0755 after the failed run, now receives an installation; this is why
    // the notice appears here and not before.
    const test::CommandRun made = test::runInFolder(dir.path(), {"--create-database"});
    QCOMPARE(made.code, 0);
    QCOMPARE(made.err.count(QStringLiteral("podia ser lida por outros usuários")), 1);
    QCOMPARE(modeOf(dir.path()), mode_t(0700));
}

// With no display the windows say so and which runs need none, exit 1, never the toolkit's abort;
// a single-dash word that is not the toolkit's is a wrong line even then.
void TestConsole::withoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("the windows") << QStringList{"--data", "."} << 1 << "zav: as janelas do programa precisam de uma tela";
    QTest::newRow("-V") << QStringList{"-V"} << 2 << "zav: opção desconhecida: -V\n";
    // The wrong word is reported with status 2 even though the line would otherwise open the
    // windows, which without a display end with 1.
    QTest::newRow("-x with a folder") << QStringList{"--data", ".", "-x"} << 2 << "zav: opção desconhecida: -x\n";
    // The expected text contains a line break, so rewrapping this message means changing the row
    // as well.
    QTest::newRow("a toolkit option still needs a display")
        << QStringList{"-style", "fusion"} << 1 << "Sem tela, funcionam\nas execuções em lote";
}

void TestConsole::withoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    if (!QFileInfo(program()).isExecutable()) QSKIP("the zav program is not built next to the tests");
    QTemporaryDir folder;
    // Each run gets an empty working folder, so "--data ." does not touch real data.
    const Finished run = runProgram(arguments, kNoDisplay, {}, folder.path());
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // Both words come from the toolkit's own complaint when no platform plugin can start; seeing
    // either means that Qt was started before the display was checked.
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
    QTest::newRow("X chosen, none there") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << "" << false;
    // The option on the line wins over the variable: offscreen alone would count as available, but
    // xcb is asked for and has no server.
    QTest::newRow("X chosen on the line, none there")
        << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << "" << false;
    // The list is tried in turn. WAYLAND_DISPLAY is not set, so Wayland drops out, and the X
    // server listening on 9373 makes the answer true.
    QTest::newRow("Wayland, then X: X served")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:9373"} << "x:9373" << true;
    QTest::newRow("a local X display nobody serves") << QStringList{} << QStringList{"DISPLAY=:9371"} << "" << false;
    // The ".0" is the screen number and not part of the socket's name, which ends in X9372. The X
    // rows use different display numbers so that one cannot answer for another.
    QTest::newRow("a local X display served") << QStringList{} << QStringList{"DISPLAY=:9372.0"} << "x:9372" << true;
    // A display with a host name counts as available although nothing listens for this row; only
    // local ones are expected to be probed.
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
    // Starts empty and not from the system's environment, so the display of the machine running
    // the tests cannot influence a row.
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    // Declared after the runtime folder and so destroyed before it, which closes the socket before
    // its folder is removed.
    std::unique_ptr<Listener> listener;
    // The prefix is cut off to get the name: "x:9372" leaves 9372, "wayland:wl-zav" leaves wl-zav.
    // The X socket is abstract, so nothing is created in the real /tmp/.X11-unix; the Wayland one
    // is a file in the runtime folder.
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
    // The empty last word stands for a cursor after a space with nothing typed yet.
    QTest::newRow("the commands and the program's options")
        << QStringList{""} << QStringList{"remessa", "relatorio", "copia-seguranca", "--data", "--create-demo"}
        << QStringList{"--lote"};
    QTest::newRow("a command begun after the folder")
        << QStringList{"--data", "/tmp", "re"} << QStringList{"remessa", "retorno", "relatorio", "restaurar"}
        << QStringList{"importar", "--data"};
    // bash splits "--data=/tmp" at "=" into three words.
    QTest::newRow("a folder written after =") << QStringList{"--data", "=", "/tm"} << QStringList{"/tmp"}
                                              << QStringList{"remessa"};
    QTest::newRow("a command after --data=")
        << QStringList{"--data", "=", "/tmp", "remessa", "--"} << QStringList{"--convenio", "--lote"}
        << QStringList{"--data"};
    QTest::newRow("a command's own options")
        << QStringList{"remessa", "--"} << QStringList{"--convenio", "--lote", "--substituir", "--criar-pastas"}
        << QStringList{"--arquivo", "--pdf"};
    QTest::newRow("the reports") << QStringList{"relatorio", ""}
                                 << QStringList{"clientes", "totais", "bordero", "critica", "resumo"}
                                 << QStringList{"--pdf"};
    QTest::newRow("a report's outputs") << QStringList{"relatorio", "bordero", "--lote", "3", "--"}
                                        << QStringList{"--pdf", "--csv", "--xlsx", "--substituir"}
                                        << QStringList{"clientes", "--convenio"};
    QTest::newRow("a report without parameters")
        << QStringList{"relatorio", "clientes", "--"} << QStringList{"--pdf", "--csv", "--xlsx", "--substituir"}
        << QStringList{"--lote", "--retorno", "--de", "--ate"};
    // Only what is sure to be offered or withheld is listed; whether --de is offered a second time
    // is left open.
    QTest::newRow("a report's own parameters")
        << QStringList{"relatorio", "resumo", "--de", "2027-01", "--"} << QStringList{"--ate", "--pdf"}
        << QStringList{"--lote", "--retorno"};
    QTest::newRow("the critique's return") << QStringList{"relatorio", "critica", "--"}
                                           << QStringList{"--retorno", "--xlsx"} << QStringList{"--lote", "--de"};
    QTest::newRow("an answer's choices") << QStringList{"retorno", "--criar-pastas", ""} << QStringList{"sim", "nao"}
                                         << QStringList{"--convenio"};
    // An empty offered list is stricter than the others: completion() then requires that the reply
    // holds nothing at all.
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
    // Closing writes the script out in full before bash reads it.
    script.close();
    QStringList quoted{QStringLiteral("zav")};
    // The quotes make bash take words such as "=" and the empty one literally; a word in a row
    // must therefore not contain a single quote itself.
    for (const QString& word : line) quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    // Sets by hand what bash would set while completing a line, calls the function and prints its
    // replies one to a line. Index 0 is "zav", so the last word's index equals the number of words
    // in the row: for remessa and "--" it is 2.
    const QString command = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _zav; printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(script.fileName(), quoted.join(QLatin1Char(' ')))
                                .arg(line.size());
    QProcess run;
    run.start(bash, {QStringLiteral("-c"), command});
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()), QString());
    // With no replies printf still prints one empty line, so empty parts are dropped to leave an
    // empty list.
    const QStringList reply = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& word : offered) QVERIFY2(reply.contains(word), qPrintable(word + ": " + reply.join(' ')));
    for (const QString& word : notOffered) QVERIFY2(!reply.contains(word), qPrintable(word + ": " + reply.join(' ')));
    if (offered.isEmpty()) QVERIFY2(reply.isEmpty(), qPrintable(reply.join(' ')));
}

// The application object made here is also what program() needs to find the folder of the test
// binary.
QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
