// The client import against a real encrypted database: any client list is read to its end; a
// refused account goes to Cliente.log and never into the register; a kept account is one the
// account check accepts; an import adds what it staged, less the accounts already registered,
// and nothing else changes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "ReturnSeed.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/ClientImport.h"
#include "services/Dialogs.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Suporte.h"

using namespace zav;

namespace {

// A count query yields a row even for an empty table, so -1 means the query itself gave nothing;
// no real count can equal it.
qint64 clientCount(store::Database& db) {
    store::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM ZAV_Clientes"));
    return count.next() ? count.integer(0) : -1;
}

qint64 invalidClients(store::Database& db) {
    store::Statement rows = db.prepare(QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes"));
    qint64 invalid = 0;
    while (rows.next()) invalid += Valida_Conta(rows.text(0)) ? 0 : 1;
    return invalid;
}

// The folder is declared before the seed because the seed is built inside it. The digest and the
// client count are taken once, after seeding, and are what each input is compared with.
struct Fixture {
    QTemporaryDir dir;
    fuzz::ReturnSeed seed;
    ScriptedDialogs dialogs;
    QByteArray pristine;
    qint64 clients = 0;

    Fixture() : seed(dir.path()) {
        Dialogs::setInstance(&dialogs);
        store::DbError error;
        if (!store::createImportDatabase(seed.folder(QString::fromLatin1(store::kImportDatabaseFile)),
                                         store::databasePassword(), &error))
            fuzz::fail("create Import.Mdb", error.text());
        // The digest covers the seed's own database; Import.Mdb is a separate file and is not part
        // of it.
        pristine = fuzz::databaseDigest(seed.db());
        clients = clientCount(seed.db());
    }
};

Fixture* fixture = nullptr;

// Counts line ends, so a last line without CR LF would not count. A log that cannot be opened
// counts as no refusals.
qint64 logLines() {
    QFile log(bankfiles::ClientImporter::logPath());
    if (!log.open(QIODevice::ReadOnly)) return 0;
    return log.readAll().count("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture = new Fixture;
    return 0;
}

// The same bytes are used twice: their start as a single account field, then the whole input as a
// client list given to the importer. The log is removed first so that its lines belong to this run
// alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = *fixture;
    f.seed.clearFiles();
    QFile::remove(bankfiles::ClientImporter::logPath());
    f.dialogs.clear();

    // The account rule on the first 14 characters as positions 56-69.
    const QString text = fuzz::decode1252(data, std::min<size_t>(size, 14));
    const bankfiles::ImportedAccount account = bankfiles::importAccount(text);
    // Only a kept account must pass the check; the character test below applies to a refused one
    // as well.
    if (account.valid) fuzz::check(Valida_Conta(account.account), "a kept account passes the check", account.account);
    for (QChar c : account.account)
        fuzz::check(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'), "an account holds digits",
                    account.account);

    const QString path = f.seed.receptionFolder() + QStringLiteral("/CLIENTES.Cad");
    {
        // The inner block closes the file, so all its bytes are written before the importer opens
        // it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) fuzz::fail("cannot write the client list");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    bankfiles::ClientImporter importer(f.seed.db(), bankfiles::profileOf(f.seed.context()), f.dialogs);
    const bankfiles::ImportOutcome outcome = importer.run(path);
    fuzz::check(f.seed.db().isOpen(), "the database stays open");
    fuzz::check(invalidClients(f.seed.db()) == 0, "no refused account reaches the register");
    if (outcome.status == bankfiles::ImportStatus::Imported) {
        fuzz::check(outcome.refused == logLines(), "each refusal is a line of Cliente.log",
                    QString::number(outcome.refused));
        // The sum may be smaller, which leaves room for lines that are neither refused nor staged.
        fuzz::check(outcome.refused + outcome.staged <= outcome.lines, "no more rows than lines");
        fuzz::check(outcome.added <= outcome.staged, "no more added than staged");
        fuzz::check(clientCount(f.seed.db()) == f.clients + outcome.added, "the register grows by what was added");
        // Exactly one must hold: the file was moved, or it is still at its path.
        fuzz::check(outcome.moved != QFile::exists(path), "a moved file left the reception folder");
        // Restoring rewrites every table, so it is done only when rows were added.
        if (outcome.added > 0) f.seed.restore();
    } else {
        fuzz::check(clientCount(f.seed.db()) == f.clients, "a failed import adds nothing");
    }
    // After an import that added clients this tests that the restore was complete; otherwise it
    // tests that the import itself left every table alone.
    fuzz::check(fuzz::databaseDigest(f.seed.db()) == f.pristine, "back to the seed");
    return 0;
}
