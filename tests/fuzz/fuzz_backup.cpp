// The restore of a backup folder whose key file and database are anything: the input is the
// backup's ZAV.ini, a zero byte, then changes to a good backup's ZAV.mdb (five bytes each: the
// offset, then the byte it is XORed with). A backup is either refused and the data folder is
// exactly as it was, or restored and the data folder opens with its own ZAV.ini and holds the
// backup's clients; either way every key it may need is in ZAV.ini.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "FuzzSupport.h"
#include "store/Backup.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"

using namespace zav;

namespace {

// The installation's key in the seeds: the key file of a seed input opens the seed backup.
const char* kSeedKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const QStringList kFiles{QStringLiteral("ZAV.mdb"), QStringLiteral("Import.Mdb"), QStringLiteral("ZAV.ini")};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("cannot write", path);
}

int clientsInstalled() {
    store::DbError error;
    store::Database db = store::openInstallationDatabase(store::programPath(QStringLiteral("ZAV.mdb")), &error);
    if (!db.isOpen()) return -1;
    store::Database import = store::openInstallationDatabase(store::programPath(QStringLiteral("Import.Mdb")), &error);
    if (!import.isOpen()) return -2;
    return store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toInt();
}

// A memory file system where there is one: a restore flushes every file it writes to the disk.
QString scratchFolder() {
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/zav-fuzz-backup-XXXXXX")
                                                             : QDir::tempPath() + QStringLiteral("/zav-fuzz-backup-XXXXXX");
}

struct Fixture {
    QTemporaryDir dir{scratchFolder()};
    QString data, backup;
    QHash<QString, QByteArray> installed;  // the data folder's three files, as each try starts
    QByteArray backupMain, backupImport;

    Fixture() {
        data = dir.path() + QStringLiteral("/dados");
        backup = dir.path() + QStringLiteral("/copia");
        QDir().mkpath(data);
        store::setProgramFolder(data);
        store::DbError error;
        const store::DatabaseKey key = store::DatabaseKey::fromHex(QByteArrayView(kSeedKey));
        if (!store::writeInstallationKeys(key, {}, &error)) fuzz::fail("key", error.text());
        if (!store::createDeliveredDatabase(store::programPath(kFiles[0]), key, &error) ||
            !store::createImportDatabase(store::programPath(kFiles[1]), key, &error))
            fuzz::fail("installation", error.text());
        {
            store::Database db = store::Database::open(store::programPath(kFiles[0]), key, &error);
            if (!db.isOpen() || !store::upgradeDatabase(db)) fuzz::fail("upgrade");
            for (int i = 0; i < 40; ++i)
                db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, 'CLIENTE')"))
                    .bindAll(QString::number(3000000 + i))
                    .exec();
        }
        if (store::makeBackup(backup, false, nullptr).status != store::BackupOutcome::Status::Done) fuzz::fail("backup");
        backupMain = readAll(backup + QStringLiteral("/ZAV.mdb"));
        backupImport = readAll(backup + QStringLiteral("/Import.Mdb"));
        // The data folder after the backup: other clients under another key.
        store::Database db = store::openInstallationDatabase(store::programPath(kFiles[0]), &error);
        db.exec(QStringLiteral("DELETE FROM ZAV_Clientes WHERE rowid % 2 = 0"));
        db.close();
        if (store::changeInstallationKey().status != store::KeyChangeOutcome::Status::Changed) fuzz::fail("key change");
        for (const QString& name : kFiles) installed.insert(name, readAll(store::programPath(name)));
    }

    // The data folder as it was, with nothing else in it.
    void resetDataFolder() {
        for (const QFileInfo& entry : QDir(data).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else if (!kFiles.contains(entry.fileName()) && entry.fileName() != QLatin1String("ZAV.lck"))
                QFile::remove(entry.filePath());
        }
        for (const QString& name : kFiles) writeAll(store::programPath(name), installed.value(name));
    }

    bool dataFolderAsItWas() {
        for (const QString& name : kFiles)
            if (readAll(store::programPath(name)) != installed.value(name)) return false;
        return QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
    }
};

Fixture* fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = *fixture;
    f.resetDataFolder();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\0');
    const QByteArray ini = end < 0 ? input : input.first(end);
    QByteArray main = f.backupMain;
    for (qsizetype at = end < 0 ? input.size() : end + 1; at + 5 <= input.size() && !main.isEmpty(); at += 5) {
        quint32 offset = 0;
        std::memcpy(&offset, input.constData() + at, 4);
        main[qsizetype(offset % quint32(main.size()))] ^= input.at(at + 4);
    }
    writeAll(f.backup + QStringLiteral("/ZAV.ini"), ini);
    writeAll(f.backup + QStringLiteral("/ZAV.mdb"), main);
    writeAll(f.backup + QStringLiteral("/Import.Mdb"), f.backupImport);

    const store::RestoreOutcome back = store::restoreBackup(f.backup, QDateTime::currentDateTime(), nullptr);
    const QString text = store::restoreText(back);
    switch (back.status) {
        case store::RestoreOutcome::Status::Restored:
            fuzz::check(clientsInstalled() == 40, "a restored backup opens with its key file and holds its clients", text);
            break;
        case store::RestoreOutcome::Status::Failed:
            fuzz::check(clientsInstalled() >= 0, "a restore cut short leaves files that open", text);
            break;
        default:
            fuzz::check(f.dataFolderAsItWas(), "a refused backup changes nothing", text);
            fuzz::check(text.endsWith(QStringLiteral("Nada foi alterado.")) ||
                            back.status == store::RestoreOutcome::Status::InUse ||
                            back.status == store::RestoreOutcome::Status::Busy,
                        "a refusal says nothing changed", text);
            break;
    }
    store::releaseProgramFolder();
    return 0;
}
