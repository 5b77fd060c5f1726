/*
 * Recognises a return file that was already applied, by looking for its identity or its older
 * every-record hash in ZAV_Ret_Aplicado. identifyEarlierRows first tries to give older rows an
 * identity by hashing the kept copies; needsLegacyHash then tells whether the caller still has to
 * compute the older hash for find, and record adds the row of a newly applied file. The methods
 * share one database and one stored error, which find clears when it starts.
 */
#include "bankfiles/AppliedReturns.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "bankfiles/ReturnIdentity.h"
#include "bankfiles/TextFile.h"

namespace zav::bankfiles {

namespace {

struct FileHashes {
    QString legacy;
    QString identity;
};

// Both hashes of a file in one read; nothing when it cannot be read.
std::optional<FileHashes> hashesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    LegacyReturnHash legacy;
    ReturnIdentity identity;
    LineReader reader(file);
    QByteArrayView line;
    while (reader.readLine(line)) {
        legacy.add(line);
        identity.add(line);
    }
    // A read broken off halfway would leave hashes of part of the file, which must not be compared
    // or stored.
    if (reader.hasError()) return std::nullopt;
    FileHashes hashes{legacy.result(), identity.result()};
    if (hashes.legacy.isEmpty() || hashes.identity.isEmpty()) return std::nullopt;
    return hashes;
}

}  // namespace

bool AppliedReturns::identifyEarlierRows(const QStringList& folders) {
    struct Row {
        qint64 rowid;
        QString name;
        QString hash;
    };
    // The rows are read into memory first, so the SELECT is finished before the UPDATE changes the
    // column it filters on.
    QList<Row> rows;
    {
        store::Statement select = m_db.prepare(QStringLiteral(
            "SELECT rowid, RA_Nm_Arquivo, RA_Hash FROM ZAV_Ret_Aplicado "
            "WHERE RA_Identidade IS NULL"));
        while (select.next()) rows.append({select.integer(0), select.text(1), select.text(2)});
        if (!select.ok()) return failed(select.error());
        if (!select.isValid()) return failed(m_db.lastError());
    }
    if (rows.isEmpty()) return true;
    store::Statement update = m_db.prepare(
        QStringLiteral("UPDATE ZAV_Ret_Aplicado SET RA_Identidade = ?1 WHERE rowid = ?2"));
    if (!update.isValid()) return failed(m_db.lastError());
    for (const Row& row : rows) {
        QString identity = QStringLiteral("");  // looked for, not found
        // Only a plain name: the column is the program's own, but a name is all it may hold.
        const QString name = QFileInfo(row.name).fileName();
        for (const QString& folder : folders) {
            if (folder.isEmpty() || name.isEmpty() || name != row.name) break;
            const auto hashes = hashesOf(folder + QLatin1Char('/') + name);
            // The name alone proves nothing, since another file may bear it: the copy must hash to
            // the row's own value before its identity is taken.
            if (hashes && hashes->legacy == row.hash) {
                identity = hashes->identity;
                break;
            }
        }
        update.reset();
        if (!update.bindAll(identity, row.rowid).exec()) return failed(update.error());
    }
    return true;
}

bool AppliedReturns::needsLegacyHash() {
    store::Statement st = m_db.prepare(QStringLiteral(
        "SELECT 1 FROM ZAV_Ret_Aplicado WHERE RA_Hash IS NOT NULL AND "
        "(RA_Identidade IS NULL OR RA_Identidade = '') LIMIT 1"));
    const bool found = st.next();
    if (!st.ok()) failed(st.error());
    // A failed query counts as yes, so the caller computes the hash rather than miss a row that
    // needs it.
    return found || !st.ok();
}

std::optional<AppliedReturns::Earlier> AppliedReturns::find(const QString& identity,
                                                            const QString& legacyHash) {
    m_error = {};
    store::Statement st = m_db.prepare(QStringLiteral(
        "SELECT RA_Nm_Arquivo, RA_Dta_Processamento, RA_Hra_Processamento FROM ZAV_Ret_Aplicado "
        "WHERE RA_Identidade = ?1 OR RA_Hash = ?2 ORDER BY rowid LIMIT 1"));
    // In SQL a comparison with NULL is never true, so without an older hash only the identity can
    // match.
    st.bindAll(identity, legacyHash.isEmpty() ? QVariant() : QVariant(legacyHash));
    if (st.next()) return Earlier{st.text(0), st.text(1), st.text(2)};
    if (!st.isValid()) failed(m_db.lastError());
    else if (!st.ok()) failed(st.error());
    return std::nullopt;
}

bool AppliedReturns::record(const QString& fileName, qint64 size, const QString& identity) {
    store::Statement insert = m_db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Ret_Aplicado (RA_Nm_Arquivo, RA_Tamanho, RA_Identidade, "
        "RA_Dta_Processamento, RA_Hra_Processamento) VALUES (?1, ?2, ?3, ?4, ?5)"));
    if (!insert.isValid()) return failed(m_db.lastError());
    // One clock reading serves both columns: two readings around midnight could pair one day's
    // date with the next day's time.
    const QDateTime now = QDateTime::currentDateTime();
    if (!insert.bindAll(fileName, size, identity, now.date(), now.time()).exec())
        return failed(insert.error());
    return true;
}

}  // namespace zav::bankfiles
