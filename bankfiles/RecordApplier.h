#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

#include "store/Database.h"

namespace zav::bankfiles {

struct BankProfile;

// The records of one return, applied through statements prepared once. A record whose row is
// not there, or whose values cannot be stored (a date that is no date, a movement code that is
// no number), changes nothing; an engine failure ends the run.
//
// Corvelta's F records name their row by RM_Id, ZAV_Remessas's key: each changes that row alone,
// whatever came before it. They are checked as they are read and held, then applied in RM_Id
// order, the order of the table's pages, so that each page is read and written once, whatever
// the order the bank lists them in (a page read and written again for most records when it is
// not the table's: a lot whose rows were added over time, a bank's own order). A real bank's F
// may fall back to its client's first unanswered debit, which depends on what came before it:
// those are applied as read. The held results are applied before any record whose effect depends on what the
// earlier ones did (a C marks the account's first debit still unanswered) and before a header
// (a new NSA), and at the end; among themselves they keep the file's order for one RM_Id (the
// sort is stable), so the last result of a row is the one it keeps, as read one by one.
class RecordApplier {
public:
    RecordApplier(store::Database& db, const QString& fileName, const BankProfile& profile);
    ~RecordApplier();
    RecordApplier(const RecordApplier&) = delete;
    RecordApplier& operator=(const RecordApplier&) = delete;

    // False when a statement could not be prepared (error() says why).
    bool ok() const;
    store::DbError error() const;

    // Room for the results the file holds (its F records), taken at once.
    void expectResults(qint64 count);
    // One line of the file, as read; false on an engine failure.
    bool apply(QByteArrayView line);
    // Applies the results still held; false on an engine failure. Called after the last line.
    bool applyHeld();
    // Results read and not applied yet.
    qint64 held() const;
    // Called every few thousand results applied from the hold, with those still held.
    void onHeldApplied(std::function<void(qint64 stillHeld)> tick);

private:
    class Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace zav::bankfiles
