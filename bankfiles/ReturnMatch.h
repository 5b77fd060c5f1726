#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include "bankfiles/BankProfile.h"
#include "store/Database.h"

namespace zav::bankfiles {

class SentLots;

// Finds the client and the debit row a return's B, C or F record names, for a real bank's
// profile (ResultMatch::ClientKeys: the applier of RowAppliers.h). A record names a client by
// its agency (27-30) and account (31-44) as that bank writes them: both are compared by their
// keys (store::agencyKey, store::accountKey), so padding and separators never decide a match,
// and two accounts that differ in any significant character never match one client. Two
// clients whose keys are the same (possible only in a register made before the profile) match
// no record: the run never guesses between them.
//
// The clients' keys are read once, on the first record that needs them (one pass over the
// register), since a key cannot be looked up by an index.
class ReturnMatcher {
public:
    // sent: the rows a return may answer; a debit row of a lot never sent is never found.
    ReturnMatcher(store::Database& db, const BankProfile& profile, const SentLots& sent);

    struct Client {
        qint64 rowid = 0;
        QString account;  // CL_Cta_Corrente as stored
        QString agency;   // CL_Agencia as stored
    };

    // The client the record names; null when none (or two) do. False on an engine failure.
    bool client(QStringView line, const Client** found);

    // The debit row an F record answers when the row it echoes is not its client's
    // (isRecordsRow): that client's oldest debit row still without a return code in its latest
    // sent lot. 0 when none.
    bool debitRow(QStringView line, qint64* rmId);

    // Whether the debit row rmId carries the record's agency and account, compared by their
    // keys: the row an F record echoes is its client's only then. False on an engine failure.
    bool isRecordsRow(QStringView line, qint64 rmId, bool* theirs);

    // The oldest debit row of the client still without a return code (the C record's), of a sent
    // lot; with latestLotOnly, of its latest sent lot.
    bool pendingDebit(const Client& client, qint64* rmId, bool latestLotOnly);

    store::DbError error() const { return m_error; }

private:
    bool load();
    static QString key(const QString& agency, const QString& account);

    store::Database& m_db;
    const BankProfile& m_profile;
    const SentLots& m_sent;
    bool m_loaded = false;
    QHash<QString, Client> m_clients;  // by key; rowid 0: two clients share the key
    store::Statement m_byId;
    store::Statement m_pending;
    store::Statement m_pendingLatest;
    store::DbError m_error;
};

}  // namespace zav::bankfiles
