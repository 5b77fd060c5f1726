#include "store/LotRowCount.h"

#include "store/Database.h"
#include "store/ServerSchema.h"

namespace zav::store {

namespace {

const char* const kTable = "ZAV_Contagem_Lote";
const char* const kTriggers[] = {"TG_REMESSAS_LOTE_INS", "TG_REMESSAS_LOTE_DEL",
                                 "TG_REMESSAS_LOTE_UPD"};

bool triggerExists(Database& db, const char* name) {
    return db.triggerExists(QString::fromLatin1(name));
}

bool allThere(Database& db) {
    if (!db.tableExists(QString::fromLatin1(kTable))) return false;
    for (const char* name : kTriggers)
        if (!triggerExists(db, name)) return false;
    return true;
}

}  // namespace

bool ensureLotRowCounters(Database& db) {
    if (!db.isOpen() || !db.tableExists(QStringLiteral("ZAV_Remessas"))) return false;
    if (allThere(db)) return true;
    // Something is missing: build all of it again from one count, so that the counters never
    // start from a value the triggers did not see. A lot's counter row is made by its first row;
    // a lot that loses every row keeps a counter of 0.
    const char* const steps[] = {
        "CREATE TABLE IF NOT EXISTS ZAV_Contagem_Lote (Lote INTEGER PRIMARY KEY, "
        "Linhas INTEGER NOT NULL)",
        "DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_INS",
        "DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_DEL",
        "DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_UPD",
        "DELETE FROM ZAV_Contagem_Lote",
        "INSERT INTO ZAV_Contagem_Lote (Lote, Linhas) SELECT RM_NSA_Rem, count(*) FROM "
        "ZAV_Remessas WHERE typeof(RM_NSA_Rem) = 'integer' GROUP BY RM_NSA_Rem",
        "CREATE TRIGGER TG_REMESSAS_LOTE_INS AFTER INSERT ON ZAV_Remessas "
        "WHEN typeof(NEW.RM_NSA_Rem) = 'integer' BEGIN "
        "INSERT OR IGNORE INTO ZAV_Contagem_Lote (Lote, Linhas) VALUES (NEW.RM_NSA_Rem, 0); "
        "UPDATE ZAV_Contagem_Lote SET Linhas = Linhas + 1 WHERE Lote = NEW.RM_NSA_Rem; END",
        "CREATE TRIGGER TG_REMESSAS_LOTE_DEL AFTER DELETE ON ZAV_Remessas "
        "WHEN typeof(OLD.RM_NSA_Rem) = 'integer' BEGIN "
        "UPDATE ZAV_Contagem_Lote SET Linhas = Linhas - 1 WHERE Lote = OLD.RM_NSA_Rem; END",
        "CREATE TRIGGER TG_REMESSAS_LOTE_UPD AFTER UPDATE OF RM_NSA_Rem ON ZAV_Remessas "
        "WHEN OLD.RM_NSA_Rem IS NOT NEW.RM_NSA_Rem BEGIN "
        "UPDATE ZAV_Contagem_Lote SET Linhas = Linhas - 1 "
        "WHERE typeof(OLD.RM_NSA_Rem) = 'integer' AND Lote = OLD.RM_NSA_Rem; "
        "INSERT OR IGNORE INTO ZAV_Contagem_Lote (Lote, Linhas) "
        "SELECT NEW.RM_NSA_Rem, 0 WHERE typeof(NEW.RM_NSA_Rem) = 'integer'; "
        "UPDATE ZAV_Contagem_Lote SET Linhas = Linhas + 1 "
        "WHERE typeof(NEW.RM_NSA_Rem) = 'integer' AND Lote = NEW.RM_NSA_Rem; END",
    };
    if (db.isServer()) {
        // The table and its first count as on the file; the triggers in the server's form.
        for (const int step : {0, 4, 5})
            if (!db.exec(QString::fromLatin1(steps[step]))) return false;
        for (const QString& sql : serverLotCounterSteps())
            if (!db.execServerText(sql)) return false;
    } else {
        for (const char* sql : steps)
            if (!db.exec(QString::fromLatin1(sql))) return false;
    }
    // Counters an older version kept by hand in the table counter's table.
    if (db.tableExists(QStringLiteral("ZAV_Contagem")) &&
        !db.exec(QStringLiteral("DELETE FROM ZAV_Contagem WHERE Tabela LIKE 'ZAV!_Remessas:%' "
                                "ESCAPE '!'")))
        return false;
    return true;
}

qint64 countedLotRows(Database& db, qint64 lot) {
    if (!db.isOpen() || !allThere(db)) return -1;
    Statement st =
        db.prepare(QStringLiteral("SELECT Linhas FROM ZAV_Contagem_Lote WHERE Lote = ?1"));
    st.bind(1, lot);
    if (st.next()) return st.integer(0);
    return st.ok() ? 0 : -1;
}

}  // namespace zav::store
