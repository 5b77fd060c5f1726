/*
 * Creates the lot editor's four order indexes in one transaction, committed only when every
 * statement succeeds.
 */
#include "store/LotOrder.h"

namespace zav::store {

bool addLotOrderIndexes(Database& db) {
    if (!db.tableExists(QStringLiteral("ZAV_Remessas"))) return false;
    // IF NOT EXISTS compares the name alone, so an index whose columns change here needs a new
    // name to reach databases that already have it.
    const char* const indexes[] = {
        "CREATE INDEX IF NOT EXISTS IX_REMESSAS_LOTE_ID_EMP ON ZAV_Remessas (RM_NSA_Rem, RM_Id_Emp)",
        "CREATE INDEX IF NOT EXISTS IX_REMESSAS_LOTE_VENC ON ZAV_Remessas "
        "(RM_NSA_Rem, RM_Dta_Vencimento)",
        "CREATE INDEX IF NOT EXISTS IX_REMESSAS_LOTE_VALOR ON ZAV_Remessas (RM_NSA_Rem, RM_Vlr_Debito)",
        "CREATE INDEX IF NOT EXISTS IX_REMESSAS_LOTE_MOV ON ZAV_Remessas "
        "(RM_NSA_Rem, RM_Cod_Movimento)",
    };
    Transaction tx(db);
    if (!tx.isActive()) return false;
    for (const char* sql : indexes) {
        if (!db.exec(QString::fromLatin1(sql))) return false;
    }
    return tx.commit();
}

}  // namespace zav::store
