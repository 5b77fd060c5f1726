/*
 * Checks the two halves of writing a report: refuseOutputTarget, which judges a path and returns
 * the reason for refusing it or an empty text, and OutputFile, which writes the bytes. The first
 * half tries the program's files and folders under many names, including links, hard links,
 * descriptors and names not made yet. The second half checks that a regular file appears whole at
 * commit or not at all, and that devices and open descriptors are written in place. OutputFile is
 * used here without asking refuseOutputTarget first, so the two are tested apart.
 */
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/FileTransfer.h"
#include "store/OutputFile.h"
#include "support/Files.h"
#include "support/TestEnv.h"

using namespace zav::store;

namespace {

QByteArray readAll(const QString& path) { return zav::test::fileBytes(path, "<none>"); }

// The folder must exist already. As in any helper, a failed QVERIFY ends only this function and
// not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every entry of the folder, hidden ones too: a failed write must leave no temporary behind.
QStringList entries(const QString& folder) {
    // Subfolders are not listed. Sorting by name gives a fixed order, so the result can be
    // compared with a literal list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Lifts the write limit when the test ends, also when a failing check returns early. Without it,
// the limit would carry over into later tests.
struct Seams {
    ~Seams() { filetesting::failWritesAfter(-1); }
};

// Writes `bytes` through an OutputFile in pieces, as a PDF writer does, and commits.
bool writeThrough(OutputFile& out, const QByteArray& bytes, QString* error) {
    if (!out.open(error)) return false;
    // The result of each write is ignored on purpose: a failure in any piece must be remembered
    // and come out of commit(). 50000 bytes go out as 50 pieces, and mid() cuts a last piece short
    // where fewer than 1000 bytes are left.
    for (qsizetype at = 0; at < bytes.size(); at += 1000) out.device()->write(bytes.mid(at, 1000));
    return out.commit(error);
}

// Pieces of two different refusals: the first for a path that is itself one of the program's
// files, the second for a path inside one of its folders. Telling them apart shows which rule
// caught the target.
const QString kOwn = QStringLiteral("é do próprio programa");
const QString kProgramFolder = QStringLiteral("guarda arquivos do próprio programa");

}  // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void refusesTargets_data();
    void refusesTargets();
    void refusesOtherNamesOfTheProgramsFiles();
    void refusesFolderNamesNotMadeYet_data();
    void refusesFolderNamesNotMadeYet();
    void refusesTheTransferProgramsFolders();
    void writesWholeFileOrNothing();
    void failedWritesKeepTheOlderFile_data();
    void failedWritesKeepTheOlderFile();
    void fileSizeLimitOfTheSystem();
    void writesToADeviceInPlace();
    void writesToAnOpenDescriptor();
    void replacedFileKeepsItsPermissions();
    void followsALinkToItsFile();
};

// A target is relative to the program's folder unless it starts with a slash. "%1" in a refusal
// stands for that folder, whose path is known only once the test has made its environment.
void TestOutputFile::refusesTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("refusal");  // a piece of the text; empty: accepted
    QTest::newRow("the database") << "ZAV.mdb" << true << kOwn;
    QTest::newRow("the key file") << "ZAV.ini" << true << kOwn;
    QTest::newRow("the lock file") << "ZAV.lck" << true << kOwn;
    QTest::newRow("the import database") << "Import.Mdb" << true << kOwn;
    // The journal and log names are refused although no such file exists, since SQLite may create
    // them at any time and would meet the report there.
    QTest::newRow("a journal not there") << "ZAV.mdb-journal" << true << kOwn;
    QTest::newRow("a write-ahead log not there") << "Import.Mdb-wal" << true << kOwn;
    QTest::newRow("the database in other letters") << "zav.MDB" << true << kOwn;
    QTest::newRow("the database through ..") << "Remessas/../ZAV.mdb" << true << kOwn;
    QTest::newRow("the first-run marker") << "Init.log" << true << kOwn;
    // Another folder altogether: the file's name alone is enough for a refusal.
    QTest::newRow("a backup's database") << "/copia/ZAV.mdb" << true << kOwn;
    QTest::newRow("a backup's key file") << "/copia/zav.ini" << true << kOwn;
    QTest::newRow("files a restore kept aside") << "Anterior-2026-12-31-101500/lista.pdf" << true << kProgramFolder;
    QTest::newRow("a company folder") << "Remessas/CV004321/lote.pdf" << true << kProgramFolder;
    QTest::newRow("the returns folder") << "Retornos/critica.pdf" << false << kProgramFolder;
    QTest::newRow("the processed returns") << "Ret_Proc/RET0001.Dbt" << true << kProgramFolder;
    QTest::newRow("a folder") << "Remessas" << true << "é uma pasta";
    QTest::newRow("the program's folder itself") << "." << true << "é uma pasta";
    QTest::newRow("a folder not there") << "nao/existe.pdf" << true << "A pasta < %1/nao > não existe";
    // The link itself exists, but the refusal names the folder it points into, so the path is
    // judged after following the link.
    QTest::newRow("a link into a folder not there") << "elo.pdf" << true << "A pasta < %1/nao > não existe";
    QTest::newRow("an existing file") << "velho.pdf" << false << "< " + QStringLiteral("%1/velho.pdf") + " > já existe";
    QTest::newRow("an existing file, replacing") << "velho.pdf" << true << "";
    QTest::newRow("a new file") << "relatorio.pdf" << false << "";
    // Only the whole name counts: sharing "ZAV" with the database does not reserve it.
    QTest::newRow("a new file beside the database") << "ZAV.pdf" << false << "";
    // Named outright, a device is refused here, though OutputFile itself can write to one, as
    // writesToADeviceInPlace shows.
    QTest::newRow("a device named") << "/dev/null" << false << "< /dev/null > é um dispositivo";
    QTest::newRow("a named pipe") << "fila" << false << "é um FIFO, não um arquivo comum: um relatório só é gravado";
}

// The program's folders and the folder parameters' are refused by name before they are made: the
// program would find the report where it makes the folder.
void TestOutputFile::refusesFolderNamesNotMadeYet_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    const QString folderName = QStringLiteral("é o nome de uma pasta do próprio programa");
    QTest::newRow("the returns folder") << "Retornos" << folderName;
    QTest::newRow("a program folder in other letters") << "RET_PROC" << folderName;
    // Here the missing parent folder is the reason given, not a reserved name.
    QTest::newRow("a file within it") << "Retornos/x.pdf" << "não existe";
    // The returns parameter is set to "EDI/Novo/Recepcao", so "EDI/Novo" must become a folder too.
    // A report of that name would block the making of it.
    QTest::newRow("a folder above it") << "EDI/Novo" << folderName;
    // "EDI/Novo.pdf" begins with the same letters as the reserved path but is another name, so the
    // comparison must go by whole path parts.
    QTest::newRow("a name beside it") << "EDI/Novo.pdf" << "";
    QTest::newRow("a folder parameter elsewhere") << "/outra/Reimpressao" << folderName;
}

void TestOutputFile::refusesFolderNamesNotMadeYet() {
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    zav::test::TestEnv env;
    env.withDatabase();
    // The folders are removed because an existing one would be refused as a folder, and the rule
    // about names would go untested.
    QVERIFY(QDir(env.path(QStringLiteral("Retornos"))).removeRecursively());
    QVERIFY(QDir(env.path(QStringLiteral("Ret_Proc"))).removeRecursively());
    // The parent of "EDI/Novo" must exist, or the target would be refused for its missing folder
    // instead.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("EDI"))));
    QTemporaryDir elsewhere;
    zav::Parameters params = env.defaultParameters();
    params.retorno = QStringLiteral("EDI/Novo/Recepcao");
    params.reimpressao = elsewhere.filePath(QStringLiteral("outra/Reimpressao"));
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("outra"))));
    env.setParameters(params);
    // "/outra/Reimpressao" is put under the temporary folder, matching the parameter set above;
    // other targets go under the program's folder.
    const QString path = target.startsWith(QLatin1Char('/')) ? elsewhere.path() + target : env.path(target);
    const QString why = refuseOutputTarget(path, false, env.db());
    if (refusal.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.contains(refusal), qPrintable(why));
}

void TestOutputFile::refusesTargets() {
    QFETCH(QString, target);
    QFETCH(bool, replace);
    QFETCH(QString, refusal);
    zav::test::TestEnv env;
    env.withDatabase();
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Remessas/CV004321"))));
    write(env.path(QStringLiteral("velho.pdf")), "older");
    write(env.path(QStringLiteral("ZAV.ini")), "[Banco]\n");
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Anterior-2026-12-31-101500"))));
    // Nothing reads from this FIFO, so a blocking open for writing would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(env.path(QStringLiteral("fila"))).constData(), 0600), 0);
    // The link dangles: neither the folder "nao" nor the file in it is ever made.
    QVERIFY(QFile::link(env.path(QStringLiteral("nao/existe.pdf")), env.path(QStringLiteral("elo.pdf"))));
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("copia"))));
    // Only "/copia/" targets move to the temporary folder. Other absolute ones, such as /dev/null,
    // are used as they stand, and the rest belong to the program's folder.
    const QString path = target.startsWith(QLatin1String("/copia/")) ? elsewhere.path() + target
                         : target.startsWith(QLatin1Char('/'))     ? target
                                                                   : env.path(target);
    const QString why = refuseOutputTarget(path, replace, env.db());
    if (refusal.isEmpty()) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
    } else {
        // replace() fills in the program's folder within the fetched copy, so "< %1/nao >" becomes
        // the full path that the message shows.
        QVERIFY2(why.contains(refusal.replace(QStringLiteral("%1"), env.folder())), qPrintable(why));
    }
}

// All targets here are tried with replace set, so no refusal can come merely from the file being
// there already.
void TestOutputFile::refusesOtherNamesOfTheProgramsFiles() {
    zav::test::TestEnv env;
    env.withDatabase();
    const QString database = env.path(QStringLiteral("ZAV.mdb"));
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(QFile::link(database, link));
    QVERIFY(refuseOutputTarget(link, true, env.db()).contains(kOwn));
    // A hard link is the same file under another name.
    const QString hard = elsewhere.filePath(QStringLiteral("copia.pdf"));
    // A hard link can be made only within one file system, so the temporary folder and the
    // program's folder must share one for this step to pass.
    QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(hard).constData()), 0);
    // There is no link to follow here and the name looks harmless; only the identity of the file
    // itself can tell that it is the database.
    QVERIFY(refuseOutputTarget(hard, true, env.db()).contains(kOwn));
    // The open database through the process's own descriptor table.
    QFile open(database);
    QVERIFY(open.open(QIODevice::ReadOnly));
    // This path works only while `open` holds its descriptor, so the file must stay open until the
    // check is done.
    const QString descriptor = QStringLiteral("/proc/self/fd/%1").arg(open.handle());
    QVERIFY(refuseOutputTarget(descriptor, true, env.db()).contains(kOwn));
    // A link to a file of the program not there yet names that file.
    const QString journal = elsewhere.filePath(QStringLiteral("diario.pdf"));
    QVERIFY(QFile::link(env.path(QStringLiteral("ZAV.mdb-journal")), journal));
    QVERIFY(refuseOutputTarget(journal, true, env.db()).contains(kOwn));
    // The folders of the program under another name.
    const QString folderLink = elsewhere.filePath(QStringLiteral("pasta"));
    QVERIFY(QFile::link(env.path(QStringLiteral("Retornos")), folderLink));
    // The file is new and only its folder is reached through a link, so the folder part must be
    // resolved even where the last name does not exist.
    const QString linked = folderLink + QStringLiteral("/novo.pdf");
    QVERIFY(refuseOutputTarget(linked, true, env.db()).contains(kProgramFolder));
}

void TestOutputFile::refusesTheTransferProgramsFolders() {
    zav::test::TestEnv env;
    env.withDatabase();
    QTemporaryDir edi;
    zav::Parameters params = env.defaultParameters();
    // Both folders lie outside the program's folder, so they can be protected only through the
    // stored parameters.
    params.remessa = edi.filePath(QStringLiteral("Envio"));
    params.retorno = edi.filePath(QStringLiteral("Recepcao"));
    QVERIFY(QDir().mkpath(params.remessa) && QDir().mkpath(params.retorno));
    env.setParameters(params);
    const QString bordero = params.remessa + QStringLiteral("/borderô.pdf");
    QVERIFY(refuseOutputTarget(bordero, true, env.db()).contains(kProgramFolder));
    QVERIFY(refuseOutputTarget(params.retorno + QStringLiteral("/x.pdf"), true, env.db()).contains(kProgramFolder));
    // The file the transfer program runs from.
    QVERIFY(refuseOutputTarget(params.arquivo, true, env.db()).contains(kOwn));
    // Beside them, outside their folders, a report may go.
    QCOMPARE(refuseOutputTarget(edi.filePath(QStringLiteral("relatorio.pdf")), true, env.db()), QString());
    // A relative parameter names a folder of the program's folder, wherever the run started.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Troca"))));
    // The same parameters are stored again with one field changed, so the earlier two folders stay
    // protected as well.
    params.reimpressao = QStringLiteral("Troca");
    env.setParameters(params);
    const QString reprint = env.path(QStringLiteral("Troca/x.pdf"));
    QVERIFY(refuseOutputTarget(reprint, true, env.db()).contains(kProgramFolder));
    // The folders are the register's: with none open they are folders like any other.
    env.db().close();
    QCOMPARE(refuseOutputTarget(bordero, true, env.db()), QString());
}

void TestOutputFile::writesWholeFileOrNothing() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.pdf"));
    write(target, "older");
    const QByteArray bytes(50000, 'p');
    {
        // The first object is dropped without commit() and the second goes through to the end,
        // both over the same older file.
        OutputFile out(target);
        QString error;
        QVERIFY(out.open(&error));
        out.device()->write(bytes);
        // Not there under its name before commit().
        QCOMPARE(readAll(target), QByteArray("older"));
        // The temporary must lie in the target's own folder: a rename can put it in place in one
        // step only within one file system.
        QVERIFY(QFileInfo(out.temporaryPath()).absolutePath() == dir.path());
        // Destroyed without commit(): nothing of it stays.
    }
    QCOMPARE(readAll(target), QByteArray("older"));
    // Comparing the whole listing, not just the target, is what would show a temporary left
    // behind.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("r.pdf")});
    OutputFile out(target);
    QString error;
    QVERIFY2(writeThrough(out, bytes, &error), qPrintable(error));
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("r.pdf")});
}

// `room` is the number of bytes accepted before writes fail. Against 50000 bytes in pieces of
// 1000, 0 fails at the first piece, 4096 inside the fifth, 10240 inside the eleventh, and 49999
// one byte before the end.
void TestOutputFile::failedWritesKeepTheOlderFile_data() {
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("older");
    QTest::newRow("full at once, older file") << qint64(0) << true;
    QTest::newRow("full after 4 KB, older file") << qint64(4096) << true;
    QTest::newRow("full after 49999 bytes, older file") << qint64(49999) << true;
    QTest::newRow("full after 10 KB, no older file") << qint64(10240) << false;
}

void TestOutputFile::failedWritesKeepTheOlderFile() {
    QFETCH(qint64, room);
    QFETCH(bool, older);
    // Declared before the OutputFile and so destroyed after it: the limit is still in force while
    // the failed file cleans up.
    Seams seams;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.pdf"));
    if (older) write(target, "older");
    filetesting::failWritesAfter(room);
    OutputFile out(target);
    QString error;
    QVERIFY(!writeThrough(out, QByteArray(50000, 'p'), &error));
    // The message must name the file that was asked for, not the temporary one that the bytes went
    // to.
    QVERIFY2(error.contains(QStringLiteral("Não foi possível gravar o arquivo < ") + target + " >"), qPrintable(error));
    // The system's own text for a full disk must come through, so the first cause may not be lost
    // between the failing write and commit().
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    QCOMPARE(readAll(target), older ? QByteArray("older") : QByteArray("<none>"));
    QCOMPARE(entries(dir.path()), older ? QStringList{QStringLiteral("r.pdf")} : QStringList{});
}

// The system's own limit on a file's size makes a write stop short, as a full disk does.
void TestOutputFile::fileSizeLimitOfTheSystem() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.pdf"));
    write(target, "older");
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail with
    // EFBIG, which is the error looked for below.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again without special rights.
    limited.rlim_cur = 20000;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    OutputFile out(target);
    QString error;
    // The result is kept and not checked yet, because a failing check would return with the limit
    // still on and hinder every later file, the test's log included. The limit is lifted first and
    // the signal restored after it, so no write can meet the limit with the deadly default back in
    // place.
    const bool written = writeThrough(out, QByteArray(100000, 'p'), &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!written);
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
    QCOMPARE(readAll(target), QByteArray("older"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("r.pdf")});
}

void TestOutputFile::writesToADeviceInPlace() {
    {
        // On Linux /dev/full answers each write with ENOSPC, so a device's failure must be
        // reported just like a regular file's.
        OutputFile out(QStringLiteral("/dev/full"));
        QString error;
        QVERIFY(!writeThrough(out, QByteArray(5000, 'p'), &error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    }
    OutputFile out(QStringLiteral("/dev/null"));
    QString error;
    QVERIFY2(writeThrough(out, QByteArray(5000, 'p'), &error), qPrintable(error));
    QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists());
}

// /dev/stdout and its kin name what the caller opened: a shell's redirection to a file, a pipe.
void TestOutputFile::writesToAnOpenDescriptor() {
    QTemporaryDir dir;
    // Never opened: these targets must be judged without a register to read folder parameters
    // from.
    Database noRegister;
    const QString redirected = dir.filePath(QStringLiteral("saida.pdf"));
    QFile shell(redirected);
    QVERIFY(shell.open(QIODevice::WriteOnly));  // as "> saida.pdf" leaves it: there, and empty
    // The name leads to the file through the open descriptor, so `shell` must stay open as long as
    // the name is used.
    const QString name = QStringLiteral("/proc/self/fd/%1").arg(shell.handle());
    // The file exists and replace is false, yet the target is accepted, unlike "velho.pdf" in
    // refusesTargets: the caller has already opened this one for writing.
    QCOMPARE(refuseOutputTarget(name, false, noRegister), QString());
    {
        OutputFile out(name);
        QString error;
        QVERIFY2(writeThrough(out, "whole", &error), qPrintable(error));
    }
    QCOMPARE(readAll(redirected), QByteArray("whole"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("saida.pdf")});

    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const QString pipe = QStringLiteral("/dev/fd/%1").arg(ends[1]);
    QCOMPARE(refuseOutputTarget(pipe, false, noRegister), QString());
    {
        OutputFile out(pipe);
        QString error;
        // Nobody reads until the writing is over, so the bytes must fit into the pipe's buffer.
        // 3000 do; a much larger amount would block here for good.
        QVERIFY2(writeThrough(out, QByteArray(3000, 'p'), &error), qPrintable(error));
    }
    ::close(ends[1]);
    // With room for 4000 bytes, anything written beyond the expected 3000 would show up in the
    // comparison.
    QByteArray read(4000, Qt::Uninitialized);
    qint64 got = 0;
    // A pipe may hand over its bytes in parts, so reading goes on until it returns 0. That end
    // comes only because the writing end has been closed; otherwise the last read would wait
    // forever.
    for (qint64 n; (n = ::read(ends[0], read.data() + got, size_t(read.size() - got))) > 0;) got += n;
    ::close(ends[0]);
    QCOMPARE(read.left(got), QByteArray(3000, 'p'));
}

void TestOutputFile::replacedFileKeepsItsPermissions() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.pdf"));
    write(target, "older");
    // Qt reports the current user's rights along with the owner's, so both pairs are needed for
    // the comparison at the end to match.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser;
    QVERIFY(QFile::setPermissions(target, ownerOnly));
    OutputFile out(target);
    QString error;
    QVERIFY(writeThrough(out, "new", &error));
    QCOMPARE(readAll(target), QByteArray("new"));
    // The new bytes replace the old file, but a report its owner had closed to others must not
    // become readable through the replacement.
    QCOMPARE(QFile::permissions(target), ownerOnly);
}

void TestOutputFile::followsALinkToItsFile() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("arquivo"))));
    const QString real = dir.filePath(QStringLiteral("arquivo/r.pdf"));
    const QString link = dir.filePath(QStringLiteral("r.pdf"));
    write(real, "older");
    QVERIFY(QFile::link(real, link));
    OutputFile out(link);
    QString error;
    QVERIFY(writeThrough(out, "new", &error));
    // Putting the new file over the link's own name would turn the link into a regular file and
    // leave the real one with "older". Both checks together rule that out.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
