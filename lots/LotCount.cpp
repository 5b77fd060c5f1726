/*
 * Takes a lot's row count from the kept counter, and runs a counting query only when that comes
 * back negative.
 */
#include "lots/LotCount.h"

#include "store/LotRowCount.h"

namespace zav::lots {

qint64 lotRows(store::Database& db, qint32 lot) {
    const qint64 counted = store::countedLotRows(db, lot);
    if (counted >= 0) return counted;
    store::Statement count =
        db.prepare(QStringLiteral("SELECT count(*) FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1"));
    count.bind(1, lot);
    return count.next() ? count.integer(0) : -1;
}

}  // namespace zav::lots
