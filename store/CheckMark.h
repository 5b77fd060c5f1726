#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "store/Database.h"

namespace zav::store {

// How a data folder knows the database file it checked from a copy of it. Every copy, backup
// and restore of ZAV.mdb shares what is inside it (the salt of its first 16 bytes, every page), so
// the folder recognises its file by two things together:
// - a check mark: a random text written into the database (ZAV_Verificacao) at each sound check
//   and kept in the folder's lock record beside it; a file checked elsewhere, or never, has
//   another or none;
// - the file's stamp: its device, inode, size, modification and change times, kept in the
//   record at each check and when a run lets the folder go cleanly (its own writes change them).
//   A copy or a restored backup is another inode, or has another change time, which no copy
//   tool can set.
// A file whose mark or stamp differs from the record is one this folder has not checked.

// The file's stamp; an empty one when the file cannot be examined.
struct FileStamp {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool isValid() const { return size >= 0; }
    bool sameFile(const FileStamp& other) const {
        return isValid() && other.isValid() && device == other.device && inode == other.inode;
    }
    bool operator==(const FileStamp& other) const = default;

    static FileStamp of(const QString& path);
    // "device inode size modified changed", as the lock record keeps it.
    QByteArray text() const;
    static FileStamp fromText(const QByteArray& text);
};

// The mark the last sound check wrote into the database; empty when it has none (or it cannot
// be read).
QString readCheckMark(Database& db);
// Writes a new random mark into the database (creating ZAV_Verificacao when missing) and
// returns it; nothing when the database refused the write.
std::optional<QString> writeCheckMark(Database& db);

}  // namespace zav::store
