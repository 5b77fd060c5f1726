#pragma once

#include "store/Database.h"

namespace zav::lots {

// The number of rows of one lot without counting them each time: counting a million-row lot
// takes a tenth of a second, reading a counter nothing, so the lot editor opens as fast on a
// large lot as on a small one. The database keeps the counter itself (store/LotRowCount.h), so
// no writer of ZAV_Remessas has anything to do for it. A file without the counter is counted.
qint64 lotRows(store::Database& db, qint32 lot);

}  // namespace zav::lots
