#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::store {

// Clients in the order a Brazilian reader expects of names: "ÁLVARO" with "ALVARO", "ÇÃO" with
// "CAO", small letters with capitals; among names that differ only in accents and case, the
// name's own characters decide (unaccented and capitals first), as in a dictionary.
//
// The order is a column of ZAV_Clientes, CL_Nome_Ordem, kept by two triggers that use only the
// engine's built-in functions, so that the sqlcipher command-line tool (users' scripts insert
// and rename clients with it) keeps it as the program does: a row inserted or renamed by any
// writer gets its key at once. The column holds the name folded to capitals without accents,
// the character U+0001 and the name itself ("ALVARO" U+0001 "ÁLVARO"); the empty text for a
// client without a name, so that the key is never null. One text thus carries both levels of
// the comparison and sorts by the plain byte order every index uses. The index
// IX_CLIENTES_NOME_ORDEM (CL_Nome_Ordem, CL_Cta_Corrente) reads the register in that order.
//
// Anything that lists clients by name orders by kClientNameOrder:
//
//   "SELECT CL_Nome, CL_Cta_Corrente FROM ZAV_Clientes ORDER BY " + kClientNameOrder
//
// and groups names alike with GROUP BY kClientNameOrder (equal keys are equal names).
inline const QString kClientNameOrder = QStringLiteral("CL_Nome_Ordem");

// The SQL expression of the key of the name expression `name` ("NEW.CL_Nome", "?1"): what the
// triggers store.
// On a server (engine Server) the same keys come from the server's functions
// (store/ServerSchema.h).
QString nameOrderKeySql(const QString& name, Database::Engine engine = Database::Engine::File);
// The SQL expression of the name of a row of `table` (ZAV_Clientes or its alias) read back from its
// key: the name is the key's second half, the fold keeping a name's length. A list that reads the
// name this way in name order reads the order's index alone, never the table's pages. A key not
// of that form (none that the triggers wrote) reads the row's own name.
QString nameFromKeySql(const QString& table);
// The SQL expression folding `text` the way the key's first part is folded (capitals, accents
// and cedilla removed): the beginning of a name a user types, as it is compared with the keys.
QString nameFoldSql(const QString& text, Database::Engine engine = Database::Engine::File);

// The beginning of a name as the keys start with it; empty for an empty text.
QString foldedNameBeginning(Database& db, const QString& typed);
// The condition (for ZAV_Clientes, its column unqualified or qualified by `table`) of the
// clients whose name begins with the folded text bound at ?`position`: a range of the key, so
// that the index finds the first of them.
QString nameBeginsCondition(int position, const QString& table = QString());

// The upgrade step that brings the column, its triggers and its index (and drops the plain
// name index IX_CLIENTES_NOME it replaces); keys of existing rows are filled. Running it again
// changes nothing.
bool addClientNameOrder(Database& db);

}  // namespace zav::store
