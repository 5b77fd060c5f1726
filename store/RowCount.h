#pragma once

#include <QString>

#include <functional>

#include "store/Database.h"

namespace zav::store {

// The number of rows of a whole table without counting them: the table ZAV_Contagem holds one
// row per counted table (Tabela, Linhas), kept by an insert and a delete trigger on that table.
// Counting a million clients takes a tenth of a second; reading the counter takes nothing, so a
// list window opens as fast on a large register as on a small one.
//
// ensureCounterTable() creates the table ZAV_Contagem when it is missing.
bool ensureCounterTable(Database& db);

// ensureRowCounter() creates the counter table, the two triggers and the table's row (from one
// real count) when any of them is missing, in one transaction; it is cheap when all are there.
// `table` is a table name of this program's own code (letters, digits, '_').
bool ensureRowCounter(Database& db, const QString& table);

// The counted rows of `table`, after ensureRowCounter(); -1 when it fails.
qint64 countedRows(Database& db, const QString& table);

// A ListQuery::count for a list over the whole of `table` of db, the window's register: the
// function reads db whenever the list counts, so db must outlive the list.
std::function<qint64()> rowCounter(Database& db, const QString& table);

}  // namespace zav::store
