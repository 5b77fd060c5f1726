#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

#include "store/Database.h"

namespace zav::bankfiles {

struct ApplyRules;
struct BankProfile;
class RowApplier;

// The records of one return, applied through statements prepared once. A record that finds no
// row it may change (its client is nobody, its debit is another client's or of a lot never sent,
// its code is not the bank's), changes nothing and is named in ApplyRules::unapplied; an engine
// failure ends the run. The records reach it checked (RecordCheck.h): their dates are dates.
//
// How a record finds its row is the profile's (BankProfile::resultMatch), one applier for each
// way (RowAppliers.h). Corvelta's F records name their row by RM_Id and are held, then applied
// in RM_Id order, the order of the table's pages; a real bank's F may fall back to its client's
// first unanswered debit, which depends on what came before it: those are applied as read.
// Held results are applied before any record whose effect depends on what the earlier ones did
// (a C, a header with a new NSA) and at the end.
class RecordApplier {
public:
    RecordApplier(store::Database& db, const QString& fileName, const BankProfile& profile,
                  const ApplyRules& rules);
    ~RecordApplier();
    RecordApplier(const RecordApplier&) = delete;
    RecordApplier& operator=(const RecordApplier&) = delete;

    // False when a statement could not be prepared (error() says why).
    bool ok() const;
    store::DbError error() const;

    // Room for the results the file holds (its F records), taken at once.
    void expectResults(qint64 count);
    // One line of the file, as read, and its number (1-based); false on an engine failure.
    bool apply(QByteArrayView bytes, qint64 lineNumber);
    // Applies the results still held; false on an engine failure. Called after the last line.
    bool applyHeld();
    // Results read and not applied yet.
    qint64 held() const;
    // Called every few thousand results applied from the hold, with those still held.
    void onHeldApplied(std::function<void(qint64 stillHeld)> tick);

private:
    std::unique_ptr<RowApplier> m;
};

}  // namespace zav::bankfiles
