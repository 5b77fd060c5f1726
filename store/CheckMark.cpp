/*
 * Takes a file's stamp from stat(), turns it into text and back, and keeps a random mark in a row
 * of ZAV_Verificacao. Failures come back as an invalid stamp, an empty mark or nullopt, without a
 * reason.
 */
#include "store/CheckMark.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace zav::store {

FileStamp FileStamp::of(const QString& path) {
    FileStamp stamp;
    struct stat info {};
    // stat() follows links, so a link gets its target's stamp. A folder or device keeps size -1,
    // the invalid stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.device = qint64(info.st_dev);
    stamp.inode = qint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    // The seconds are widened before the product: 1700000000 s becomes 1.7e18 ns, which fits in 64
    // bits.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

QByteArray FileStamp::text() const {
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' +
           QByteArray::number(size) + ' ' + QByteArray::number(modifiedNs) + ' ' +
           QByteArray::number(changedNs);
}

FileStamp FileStamp::fromText(const QByteArray& text) {
    const QList<QByteArray> parts = text.trimmed().split(' ');
    FileStamp stamp;
    // split() keeps empty parts, so a doubled space between numbers also makes the text invalid.
    if (parts.size() != 5) return stamp;
    bool ok[5];
    const FileStamp read{parts[0].toLongLong(&ok[0]), parts[1].toLongLong(&ok[1]),
                         parts[2].toLongLong(&ok[2]), parts[3].toLongLong(&ok[3]),
                         parts[4].toLongLong(&ok[4])};
    for (bool b : ok) {
        if (!b) return stamp;
    }
    // An invalid stamp is written as "0 0 -1 0 0" and so reads back as invalid.
    return read.size >= 0 ? read : stamp;
}

QString readCheckMark(Database& db) {
    if (!db.tableExists(QStringLiteral("ZAV_Verificacao"))) return {};
    return queryValue(db, QStringLiteral("SELECT VF_Marca FROM ZAV_Verificacao LIMIT 1"))
        .toString();
}

std::optional<QString> writeCheckMark(Database& db) {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Four 32-bit words are 16 bytes, hence 32 hex digits, the width declared for VF_Marca.
    const QString mark = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    Transaction tx(db);
    if (!tx.isActive()) return std::nullopt;
    if (!db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZAV_Verificacao ("
                                " VF_Marca TEXT(32) NOT NULL, VF_Data DATE)")) ||
        !db.exec(QStringLiteral("DELETE FROM ZAV_Verificacao")))
        return std::nullopt;
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Verificacao (VF_Marca, VF_Data) VALUES (?1, ?2)"));
    // The mark is handed out only after the commit, so a caller cannot record one that the
    // database did not take.
    if (!insert.bindAll(mark, QDate::currentDate()).exec() || !tx.commit()) return std::nullopt;
    return mark;
}

}  // namespace zav::store
