// The return run against a real encrypted database: any file is either applied or refused, and a
// refused (or failed) file leaves the database exactly as it was.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "ReturnSeed.h"
#include "bankfiles/Retorno.h"
#include "services/Dialogs.h"
#include "services/State.h"

using namespace zav;

namespace {

// `dir` stands before `seed` because members are built in declaration order and the seed needs the
// folder's path.
struct Fixture {
    QTemporaryDir dir;
    fuzz::ReturnSeed seed;
    ScriptedDialogs dialogs;
    QByteArray pristine;

    Fixture() : seed(dir.path()) {
        Dialogs::setInstance(&dialogs);
        // The digest is taken once, before any input runs, and is the baseline for every later
        // comparison.
        pristine = fuzz::databaseDigest(seed.db());
    }
};

Fixture* fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One fixture serves all inputs of the process, so an input must hand the database back equal
    // to `pristine` or the next one is judged against the wrong state.
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = *fixture;
    f.seed.clearFiles();
    f.dialogs.clear();
    const QString path = f.seed.receptionFolder() + QStringLiteral("/RET0007.Dbt");
    {
        // The inner scope closes the file, and so flushes its buffer, before the processor is
        // given the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) fuzz::fail("cannot write the return file");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    bankfiles::ReturnProcessor processor(f.seed.context(), f.dialogs);
    const bankfiles::ReturnOutcome outcome = processor.process(path, 1);
    const QByteArray after = fuzz::databaseDigest(f.seed.db());
    if (outcome.status == bankfiles::ReturnStatus::Processed) {
        fuzz::check(outcome.moved || QFile::exists(path), "a processed file is moved or left in place");
        // Applying a file may change rows, so the seed is put back here; the digest check confirms
        // the next input starts from the baseline.
        f.seed.restore();
        fuzz::check(fuzz::databaseDigest(f.seed.db()) == f.pristine, "restored to the seed");
    } else {
        fuzz::check(after == f.pristine, "a file not processed changes nothing",
                    f.dialogs.texts().join(QLatin1Char('|')));
        fuzz::check(f.seed.db().isOpen(), "the database stays open");
    }
    return 0;
}
