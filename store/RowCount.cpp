/*
 * Keeps a stored row count per table in ZAV_Contagem, moved up and down by triggers, so that a
 * count is one lookup. ensureRowCounter checks that the table, both triggers and the row are there
 * and rebuilds them together if not; countedRows passes through it before each read, and
 * rowCounter wraps that for a list, with a real count to fall back on. Table names become part of
 * the SQL text, so isPlainName is asked first.
 */
#include "store/RowCount.h"

#include <QRegularExpression>

#include "store/ServerSchema.h"

namespace zav::store {

namespace {

// A table name cannot be a bound parameter. ZAV_Clientes passes; a name holding a blank, a dot or
// a quote does not.
bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

bool triggerExists(Database& db, const QString& name) { return db.triggerExists(name); }

const char* const kCreateCounterTable =
    "CREATE TABLE IF NOT EXISTS ZAV_Contagem (Tabela TEXT PRIMARY KEY, Linhas INTEGER NOT NULL)";

}  // namespace

bool ensureCounterTable(Database& db) {
    return db.tableExists(QStringLiteral("ZAV_Contagem")) ||
           db.exec(QString::fromLatin1(kCreateCounterTable));
}

bool ensureRowCounter(Database& db, const QString& table) {
    if (!isPlainName(table) || !db.isOpen()) return false;
    const QString insertTrigger = QStringLiteral("TG_%1_CONTA_INS").arg(table);
    const QString deleteTrigger = QStringLiteral("TG_%1_CONTA_DEL").arg(table);
    // The row is checked as well as the triggers: their UPDATE matches nothing when the row is
    // missing, and rows would come and go uncounted.
    if (db.tableExists(QStringLiteral("ZAV_Contagem")) && triggerExists(db, insertTrigger) &&
        triggerExists(db, deleteTrigger) &&
        queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Contagem WHERE Tabela = ?1"),
                          {table})
                .toLongLong() > 0)
        return true;

    // Something is missing: build all of it again from one count, so that the counter never
    // starts from a value the triggers did not see.
    Transaction tx(db);
    if (!tx.isActive()) return false;
    const QString quoted = QStringLiteral("'%1'").arg(table);  // a plain name: no quote inside
    const QStringList steps = {
        QString::fromLatin1(kCreateCounterTable),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(insertTrigger),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(deleteTrigger),
        QStringLiteral("DELETE FROM ZAV_Contagem WHERE Tabela = %1").arg(quoted),
        QStringLiteral("INSERT INTO ZAV_Contagem (Tabela, Linhas) SELECT %1, count(*) FROM %2")
            .arg(quoted, table),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN UPDATE ZAV_Contagem SET "
                       "Linhas = Linhas + 1 WHERE Tabela = %3; END")
            .arg(insertTrigger, table, quoted),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN UPDATE ZAV_Contagem SET "
                       "Linhas = Linhas - 1 WHERE Tabela = %3; END")
            .arg(deleteTrigger, table, quoted),
    };
    // A server runs only steps 0, 3 and 4 of this list: the table, the old row's deletion and the
    // fresh count. The trigger steps are written in the file engine's syntax, so the server's own
    // come from serverRowCounterSteps.
    for (const QString& sql : db.isServer() ? steps.mid(0, 1) + steps.mid(3, 2) : steps) {
        if (!db.exec(sql)) return false;
    }
    if (db.isServer()) {
        for (const QString& sql : serverRowCounterSteps(table))
            if (!db.execServerText(sql)) return false;
    }
    return tx.commit();
}

qint64 countedRows(Database& db, const QString& table) {
    if (!ensureRowCounter(db, table)) return -1;
    const QVariant v = queryValue(
        db, QStringLiteral("SELECT Linhas FROM ZAV_Contagem WHERE Tabela = ?1"), {table});
    // No value means the table has no row in ZAV_Contagem; -1 keeps that apart from a true count
    // of 0.
    return v.isValid() ? v.toLongLong() : -1;
}

std::function<qint64()> rowCounter(Database& db, const QString& table) {
    return [&db, table]() -> qint64 {
        // A refused name stops here because the fallback below would put it into a SELECT:
        // countedRows answers -1 for it, just as it does for a counter that cannot be made.
        if (!isPlainName(table)) return 0;
        const qint64 n = countedRows(db, table);
        if (n >= 0) return n;
        // No counter (a read-only file, say): count the rows.
        return queryValue(db, QStringLiteral("SELECT count(*) FROM %1").arg(table))
            .toLongLong();
    };
}

}  // namespace zav::store
