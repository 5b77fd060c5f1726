#pragma once

#include <QStringList>

#include <functional>

#include "store/Database.h"

namespace zav::store {

// Gives the installation a new key: ZAV.mdb and, when present, Import.Mdb are re-encrypted with
// it and ZAV.ini is updated, in this order:
//   1. a new random key is written to ZAV.ini as pending ("Banco/ChaveNova"), beside the current
//      one and any pending key found there;
//   2. each file is re-keyed (one transaction each) and proved to open with the new key;
//   3. the new key becomes the current one and the pending entries go.
// At every moment one of the keys in ZAV.ini opens every file, and the opening tries them all.
// The key is always one this change made: a change that was cut short, or a restore, may have
// left a key pending, and the next change re-keys every file from whichever key opens it.
// The caller holds the data folder's lock and has no connection to the files open.
struct KeyChangeOutcome {
    enum class Status { Changed, Missing, Busy, Failed };
    Status status = Status::Failed;
    DbError error;
    QStringList rekeyed;  // the files now under the new key (names without folder)
    QStringList skipped;  // files of the folder that no key of the installation opens
};

// The steps of changeInstallationKey(), for the test hook.
enum class KeyChangeStep { Pending, Rekey, Commit };
// Test hook: called before each step (Rekey once per file); returning true makes it fail.
void setKeyChangeFailureHook(std::function<bool(KeyChangeStep)> hook);

KeyChangeOutcome changeInstallationKey();

}  // namespace zav::store
