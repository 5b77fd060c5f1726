/*
 * Reports a failed property and aborts, decodes raw bytes as Windows-1252 text, and hashes a
 * database table by table so that its state can be compared before and after an input.
 */
#include "FuzzSupport.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

namespace zav::fuzz {

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QString decode1252(const uint8_t* data, size_t size) {
    QStringDecoder decoder("windows-1252");
    return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
}

QByteArray databaseDigest(store::Database& db) {
    QStringList tables;
    {
        store::Statement list = db.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (list.next()) tables << list.text(0);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : tables) {
        // Table names come from the database's own catalogue, never from the fuzz input.
        store::Statement rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        hash.addData(table.toUtf8());
        while (rows.next()) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                // A null is hashed as a marker of its own, so it differs from an empty text, which
                // adds nothing before the separator.
                hash.addData(rows.isNull(c) ? QByteArray("\x01null") : rows.text(c).toUtf8());
                // The length is given because a QByteArray built from the literal alone would end
                // at the zero byte and be empty.
                hash.addData(QByteArray("\x00", 1));
            }
            hash.addData(QByteArray("\n"));
        }
    }
    return hash.result();
}

}  // namespace zav::fuzz
