#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "store/Database.h"

namespace zav::bankfiles {

// The record of the return files applied, ZAV_Ret_Aplicado: one row per file, written in the
// transaction that applies it, holding the file's name and size, its identity (ReturnIdentity:
// agreement, NSA and the records the run applies) and when it was applied. Rows written by an
// earlier version hold instead the hash of every record of the file (LegacyReturnHash); they
// keep answering for that file sent again as it was, and once the program finds the copy it
// keeps of such a file (Retornos, Ret_Proc, the reprint folder) they get its identity too, so
// that a changed shape of it is known as well.
//
//   AppliedReturns applied(db);                       // inside the run's transaction
//   applied.identifyEarlierRows(folders);
//   LegacyReturnHash* legacy = applied.needsLegacyHash() ? ... : nullptr;
//   if (const auto earlier = applied.find(identity, legacyHash)) ... // not applied again
//   applied.record(name, size, identity);
class AppliedReturns {
public:
    struct Earlier {
        QString fileName;  // as it was applied
        QString date;      // "yyyy-MM-dd"
        QString time;      // "HH:mm:ss"
    };

    explicit AppliedReturns(store::Database& db) : m_db(db) {}

    // Rows of an earlier version that have no identity yet get the identity of the first copy
    // found in the folders whose every-record hash is theirs; a row whose file is in none of
    // them is marked as looked for (an empty identity) and keeps only its hash. False on an
    // engine failure (error()).
    bool identifyEarlierRows(const QStringList& folders);
    // True while a row is there that only its every-record hash can recognise.
    bool needsLegacyHash();
    // The row of the same return: by identity, or by the every-record hash when one is given.
    // Nothing when there is none or on an engine failure (error() tells).
    std::optional<Earlier> find(const QString& identity, const QString& legacyHash);
    bool record(const QString& fileName, qint64 size, const QString& identity);

    store::DbError error() const { return m_error; }

private:
    bool failed(const store::DbError& error) {
        m_error = error;
        return false;
    }

    store::Database& m_db;
    store::DbError m_error;
};

}  // namespace zav::bankfiles
