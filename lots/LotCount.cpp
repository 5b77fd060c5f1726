#include "lots/LotCount.h"

#include "store/RowCount.h"

namespace zav::lots {

using store::Statement;

namespace {

QString counterName(qint32 lot) {
    return QStringLiteral("ZAV_Remessas:") + QString::number(lot);
}

}  // namespace

qint64 lotRows(store::Database& db, qint32 lot) {
    if (!db.isOpen()) return -1;
    if (db.tableExists(QStringLiteral("ZAV_Contagem"))) {
        Statement read =
            db.prepare(QStringLiteral("SELECT Linhas FROM ZAV_Contagem WHERE Tabela = ?1"));
        read.bind(1, counterName(lot));
        if (read.next()) return read.integer(0);
    }

    Statement count =
        db.prepare(QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1"));
    count.bind(1, lot);
    if (!count.next()) return -1;
    const qint64 rows = count.integer(0);

    // Keeping the count is a saving, not a need: a file that cannot take it still gets the count.
    if (ensureCounterTable(db)) {
        Statement keep = db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO ZAV_Contagem (Tabela, Linhas) VALUES (?1, ?2)"));
        keep.bind(1, counterName(lot)).bind(2, rows);
        keep.exec();
    }
    return rows;
}

bool addLotRows(store::Database& db, qint32 lot, qint64 delta) {
    if (delta == 0 || !db.tableExists(QStringLiteral("ZAV_Contagem"))) return true;
    Statement st = db.prepare(
        QStringLiteral("UPDATE ZAV_Contagem SET Linhas = Linhas + ?2 WHERE Tabela = ?1"));
    st.bind(1, counterName(lot)).bind(2, delta);
    return st.exec();
}

bool forgetLotRows(store::Database& db, qint32 lot) {
    if (!db.tableExists(QStringLiteral("ZAV_Contagem"))) return true;
    Statement st = db.prepare(QStringLiteral("DELETE FROM ZAV_Contagem WHERE Tabela = ?1"));
    st.bind(1, counterName(lot));
    return st.exec();
}

}  // namespace zav::lots
