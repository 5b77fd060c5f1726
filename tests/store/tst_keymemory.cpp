#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// The address sanitizer reserves terabytes of writable shadow memory: a scan of every writable
// mapping would never end there. The plain build's run of this test is the one that counts.
#if defined(__SANITIZE_ADDRESS__)
#define ZAV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_ADDRESS_SANITIZER 1
#endif
#endif

#include "store/Database.h"
#include "store/Store.h"
#include "support/TestEnv.h"

using namespace zav;

namespace {

// A buffer outside the heap, left out of the search: the test's own copies of the key live here.
class Outside {
public:
    explicit Outside(size_t size) : m_size(size) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~Outside() {
        if (m_data) ::munmap(m_data, m_size);
    }
    char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool overlaps(quintptr from, quintptr to) const {
        return from < quintptr(m_data) + m_size && quintptr(m_data) < to;
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

// How many times the bytes lie in the process's writable memory (the two buffers left out).
int occurrences(const char* needle, size_t length, const Outside& mine, const Outside& scan) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    const int mem = ::open("/proc/self/mem", O_RDONLY);
    if (!maps || mem < 0) return -1;
    int found = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3) continue;
        if (perms[0] != 'r' || perms[1] != 'w' || std::strstr(line, "[vvar]") || mine.overlaps(from, to) ||
            scan.overlaps(from, to))
            continue;
        // Chunks overlap by the needle's length less one, so nothing is missed at their seams.
        for (unsigned long at = from; at < to;) {
            const size_t want = std::min<size_t>(scan.size(), to - at);
            const ssize_t got = ::pread(mem, scan.data(), want, off_t(at));
            if (got <= 0) break;
            for (const char* p = scan.data(); (p = static_cast<const char*>(
                                                     ::memmem(p, size_t(scan.data() + got - p), needle, length)));
                 ++p)
                ++found;
            if (size_t(got) < want || at + size_t(got) >= to) break;
            at += size_t(got) - (length - 1);
        }
    }
    std::fclose(maps);
    ::close(mem);
    return found;
}

}  // namespace

class TestKeyMemory : public QObject {
    Q_OBJECT
private slots:
    void keyGoneOnceOpen();
};

void TestKeyMemory::keyGoneOnceOpen() {
#ifdef ZAV_ADDRESS_SANITIZER
    QSKIP("the sanitizer's shadow memory cannot be scanned; the plain build runs this test");
#endif
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../zav");
    if (!QFileInfo(program).isExecutable()) QSKIP("the zav program is not built next to the tests");
    test::TestEnv env;
    // The installation and its key are made by another process: this one never saw the key.
    QProcess create;
    create.start(program, {QStringLiteral("--data"), env.folder(), QStringLiteral("--create-database")});
    QVERIFY(create.waitForFinished(20000));
    QCOMPARE(create.exitCode(), 0);

    Outside mine(4096);
    Outside scan(1 << 20);
    QVERIFY(mine.data() && scan.data());
    // The key as ZAV.ini holds it, read with no buffer of the library's.
    char* const ini = mine.data();
    const int fd = ::open(QFile::encodeName(env.path(QStringLiteral("ZAV.ini"))).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    const ssize_t size = ::read(fd, ini, 1024);
    ::close(fd);
    QVERIFY(size > 0);
    const char* value = static_cast<const char*>(::memmem(ini, size_t(size), "Chave=", 6));
    QVERIFY(value);
    value += 6;
    char* const lower = mine.data() + 1024;
    char* const upper = lower + 64;
    char* const wide = upper + 64;  // UTF-16, as text is held
    char* const raw = wide + 128;
    // The engine's own record of the key it reads and writes with: x'<key><the file's salt>'.
    char* const engine = raw + 32;
    for (int i = 0; i < 64; ++i) {
        lower[i] = char(std::tolower(value[i]));
        upper[i] = char(std::toupper(value[i]));
        wide[2 * i] = lower[i];
        wide[2 * i + 1] = 0;
    }
    for (int i = 0; i < 32; ++i) {
        const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        raw[i] = char(digit(lower[2 * i]) * 16 + digit(lower[2 * i + 1]));
    }
    std::memset(ini, 0, 1024);
    {
        const int db = ::open(QFile::encodeName(env.path(QStringLiteral("ZAV.mdb"))).constData(), O_RDONLY);
        QVERIFY(db >= 0);
        unsigned char salt[16];
        QCOMPARE(::read(db, salt, 16), ssize_t(16));
        ::close(db);
        std::memcpy(engine, "x'", 2);
        std::memcpy(engine + 2, lower, 64);
        for (int i = 0; i < 16; ++i) std::snprintf(engine + 66 + 2 * i, 3, "%02x", salt[i]);
        engine[98] = '\'';
    }

    const store::OpenOutcome opened = store::Abrir_Banco(env.db());
    QCOMPARE(opened.status, store::OpenOutcome::Status::Opened);
    QVERIFY(store::queryValue(env.db(), QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).isValid());

    // The engine keeps the key it reads and writes the file with (for reading and for writing),
    // in its own memory, until the connection closes; the program keeps no copy of its own: not
    // the text of ZAV.ini, not the text given to the engine, not the bytes.
    const int engineCopies = occurrences(engine, 99, mine, scan);
    QCOMPARE(occurrences(lower, 64, mine, scan), engineCopies);
    QCOMPARE(occurrences(upper, 64, mine, scan), 0);
    QCOMPARE(occurrences(wide, 128, mine, scan), 0);
    const int rawCopies = occurrences(raw, 32, mine, scan);
    QVERIFY2(engineCopies <= 2 && rawCopies <= 2, qPrintable(QStringLiteral("%1 %2").arg(engineCopies).arg(rawCopies)));
    store::closeRegister(env.db());
    QCOMPARE(occurrences(lower, 64, mine, scan), 0);
    QCOMPARE(occurrences(raw, 32, mine, scan), 0);
}

QTEST_GUILESS_MAIN(TestKeyMemory)
#include "tst_keymemory.moc"
