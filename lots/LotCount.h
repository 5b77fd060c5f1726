#pragma once

#include "store/Database.h"

namespace zav::lots {

// The number of rows of one lot without counting them each time: counting a million-row lot
// takes a tenth of a second, reading a counter nothing, so the lot editor opens as fast on a large
// lot as on a small one. The counter is a row of ZAV_Contagem named "ZAV_Remessas:<lot>", made
// from one real count the first time the lot is counted and kept by the code that adds or removes
// the lot's rows (lot creation, including and excluding a client, deleting a register line), in
// the same transaction as the change. Triggers would keep it too, but at a cost per row that lot
// creation cannot afford.

// The lot's rows: the counter, or one count that then becomes the counter; -1 on failure.
qint64 lotRows(store::Database& db, qint32 lot);

// Adds delta to the lot's counter when there is one (none: the next lotRows counts).
bool addLotRows(store::Database& db, qint32 lot, qint64 delta);

// Drops the lot's counter, for a change that does not know how many rows it removed.
bool forgetLotRows(store::Database& db, qint32 lot);

}  // namespace zav::lots
