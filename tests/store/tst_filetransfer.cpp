/*
 * Copies and moves files under simulated failures: a full disk, a move between file systems, a
 * flush that fails, a source that stops being readable. What is demanded is all or nothing: after
 * a success the target has every byte, after a failure the target is as before and no temporary
 * file is left. The failures are switched on through filetesting, whose settings last until
 * changed, so a test that uses them creates a Seams object first. Expected errors are errno
 * numbers.
 */
#include <QtTest>

#include <cerrno>

#include <unistd.h>

#include "store/FileTransfer.h"
#include "support/Files.h"

using namespace zav::store;

namespace {

// The marker tells a missing file from an empty one.
QByteArray readAll(const QString& path) { return zav::test::fileBytes(path, "<none>"); }

// The file is closed on return, so the code under test finds all bytes written.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every entry of the folder, hidden ones too: a failed copy must leave no temporary behind.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A device that yields `good` bytes and then fails, as a disk that cannot be read any more.
class FailingSource : public QIODevice {
public:
    // Opened here, so the device can be handed over as it is.
    explicit FailingSource(qint64 good) : m_good(good) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 max) override {
        // With good = 3000 and reads of 2000 at a time, the first gives 2000, the second 1000 and
        // the third fails. The -1 matters: a result of 0 would look like no more data instead of
        // an error.
        if (m_given >= m_good) {
            setErrorString(QStringLiteral("Erro de leitura do dispositivo"));
            return -1;
        }
        const qint64 n = qMin(max, m_good - m_given);
        memset(data, 'x', size_t(n));
        m_given += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_given = 0;
};

// Puts the switches back in its destructor, which also runs when a failed QCOMPARE leaves the test
// early; otherwise one row's simulated failure would spoil the next.
struct Seams {
    ~Seams() {
        filetesting::failWritesAfter(-1);
        filetesting::moveAcrossFileSystems(false);
        filetesting::failDataSyncOf(QString());
    }
};

}  // namespace

class TestFileTransfer : public QObject {
    Q_OBJECT
private slots:
    void copiesAndMoves_data();
    void copiesAndMoves();
    void readOnlyDestination();
    void failingSourceDevice();
    void largeFileAcrossFileSystems();
    void flushWhileWriting_data();
    void flushWhileWriting();
};

void TestFileTransfer::copiesAndMoves_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("across");       // the move copies and deletes
    QTest::addColumn<QString>("destination");  // "folder", "missing" folder, "file" in its place
    QTest::addColumn<bool>("older");        // a file of that name is already there
    QTest::addColumn<qint64>("writable");   // bytes the disk takes (-1: no limit)
    QTest::addColumn<int>("error");         // expected errno; 0: done

    QTest::newRow("copy") << false << false << "folder" << false << qint64(-1) << 0;
    QTest::newRow("copy over an older file") << false << false << "folder" << true << qint64(-1) << 0;
    QTest::newRow("copy, folder missing") << false << false << "missing" << false << qint64(-1)
                                          << ENOENT;
    // Expected as ENOENT like a missing folder, although POSIX systems report a path through a
    // file as ENOTDIR.
    QTest::newRow("copy, a file where the folder should be")
        << false << false << "file" << false << qint64(-1) << ENOENT;
    // The source has 3040 bytes, so the copy breaks off partway; the older file must survive that.
    QTest::newRow("copy, disk full") << false << false << "folder" << true << qint64(100) << ENOSPC;
    QTest::newRow("copy, disk full at once") << false << false << "folder" << false << qint64(0)
                                             << ENOSPC;
    QTest::newRow("move") << true << false << "folder" << false << qint64(-1) << 0;
    QTest::newRow("move over an older file") << true << false << "folder" << true << qint64(-1) << 0;
    QTest::newRow("move, folder missing") << true << false << "missing" << false << qint64(-1)
                                          << ENOENT;
    QTest::newRow("move across") << true << true << "folder" << true << qint64(-1) << 0;
    QTest::newRow("move across, disk full") << true << true << "folder" << true << qint64(100)
                                            << ENOSPC;
    QTest::newRow("move across, folder missing") << true << true << "missing" << false << qint64(-1)
                                                 << ENOENT;
}

void TestFileTransfer::copiesAndMoves() {
    QFETCH(bool, move);
    QFETCH(bool, across);
    QFETCH(QString, destination);
    QFETCH(bool, older);
    QFETCH(qint64, writable);
    QFETCH(int, error);
    Seams seams;
    QTemporaryDir dir;
    const QString sourceFolder = dir.filePath(QStringLiteral("from"));
    const QString folder = dir.filePath(QStringLiteral("to"));
    QDir().mkpath(sourceFolder);
    if (destination == QLatin1String("folder"))
        QDir().mkpath(folder);
    else if (destination == QLatin1String("file"))
        write(folder, "not a folder");
    const QString source = sourceFolder + QStringLiteral("/RET.Dbt");
    const QString target = folder + QStringLiteral("/RET.Dbt");
    // Lines of 150 characters and CR LF, 152 bytes, 20 times: 3040 bytes, well over the 100 that
    // the disk-full rows let through.
    const QByteArray bytes = QByteArray(150, 'F').append("\r\n").repeated(20);
    write(source, bytes);
    if (older)
        write(target, "older");
    // Taken after the older file is in place. For a missing folder, or a file in its place, the
    // list is empty.
    const QStringList before = entries(folder);

    filetesting::moveAcrossFileSystems(across);
    filetesting::failWritesAfter(writable);
    FileError failure;
    const bool done = move ? moveFile(source, target, &failure) : copyFile(source, target, &failure);
    QCOMPARE(done, error == 0);
    // Success must leave the number 0, so one comparison serves both outcomes.
    QCOMPARE(failure.number, error);
    if (done) {
        QVERIFY(failure.description.isEmpty());
        QCOMPARE(readAll(target), bytes);
        QCOMPARE(QFile::exists(source), !move);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("RET.Dbt")});
    } else {
        // The message names the path, and nothing changed on either side.
        QVERIFY(failure.description.contains(QDir::toNativeSeparators(folder)));
        QVERIFY(failure.text().startsWith(QString::number(error) + QStringLiteral(" => ")));
        QCOMPARE(readAll(source), bytes);
        QCOMPARE(readAll(target), older ? QByteArray("older") : QByteArray("<none>"));
        QCOMPARE(entries(folder), before);
    }
    // The source goes only when a move has succeeded; a failed move must not lose it.
    QCOMPARE(entries(sourceFolder), move && done ? QStringList() : QStringList{"RET.Dbt"});
}

void TestFileTransfer::readOnlyDestination() {
    if (::geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(folder);
    const QString source = dir.filePath(QStringLiteral("R.Dbt"));
    write(source, "bytes");
    // The owner can list and enter the folder but create nothing in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FileError failure;
    QVERIFY(!copyFile(source, folder + QStringLiteral("/R.Dbt"), &failure));
    QCOMPARE(failure.number, EACCES);
    // Also refused, because a move creates a name in the target folder.
    QVERIFY(!moveFile(source, folder + QStringLiteral("/R.Dbt"), &failure));
    QVERIFY(QFile::exists(source));
    QVERIFY(entries(folder).isEmpty());
    // Made writable again before QTemporaryDir clears the folder away.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
}

void TestFileTransfer::failingSourceDevice() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("R.Dbt"));
    write(target, "older");
    // The failure comes after data has been delivered, so a copy written straight over the target
    // would already have spoiled it.
    FailingSource source(3000);
    FileError failure;
    QVERIFY(!copyDevice(source, target, &failure));
    QVERIFY(failure.isError());
    QVERIFY(failure.description.contains(QStringLiteral("Erro de leitura do dispositivo")));
    QCOMPARE(readAll(target), QByteArray("older"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("R.Dbt")});
}

void TestFileTransfer::largeFileAcrossFileSystems() {
    // More than one chunk of copying: the copy is whole, byte for byte.
    Seams seams;
    QTemporaryDir dir;
    QByteArray bytes;
    // 20000 lines of 152 bytes, about 3 MB. Each carries its own number, so a chunk lost, doubled
    // or out of place would show in the comparison.
    for (int i = 0; i < 20000; ++i) bytes += QByteArray::number(i).rightJustified(150, '0') + "\r\n";
    const QString source = dir.filePath(QStringLiteral("big.Dbt"));
    write(source, bytes);
    QDir().mkpath(dir.filePath(QStringLiteral("to")));
    filetesting::moveAcrossFileSystems(true);
    QVERIFY(moveFile(source, dir.filePath(QStringLiteral("to/big.Dbt"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("to/big.Dbt"))), bytes);
    QVERIFY(!QFile::exists(source));
}

void TestFileTransfer::flushWhileWriting_data() {
    QTest::addColumn<bool>("flushFails");
    QTest::newRow("flushed as it goes") << false;
    // The system reports a failed write to the disk to the flush that meets it only: the final
    // sync must still refuse the file.
    QTest::newRow("a flush meets a failed write") << true;
}

void TestFileTransfer::flushWhileWriting() {
    QFETCH(bool, flushFails);
    Seams seams;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("DA0001.txt"));
    write(target, "older");
    if (flushFails) filetesting::failDataSyncOf(target);
    const QByteArray part(100000, 'x');
    FileError failure;
    {
        // The inner block ends the PendingFile before the folder is listed, so whatever it failed
        // to clear away would show.
        PendingFile file(target);
        QVERIFY(file.open(&failure));
        QVERIFY(file.write(part, &failure));
        file.syncWrittenData();
        QVERIFY(file.write(part, &failure));
        QCOMPARE(file.commit(&failure), !flushFails);
    }
    if (flushFails) {
        QCOMPARE(failure.number, EIO);
        QVERIFY(failure.description.endsWith(QDir::toNativeSeparators(target)));
        QCOMPARE(readAll(target), QByteArray("older"));
    } else {
        // The parts written before and after the flush are both there, 200000 bytes.
        QCOMPARE(readAll(target), part + part);
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("DA0001.txt")});
}

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
