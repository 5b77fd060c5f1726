/*
 * Turns a benchmark folder into one bank's: first the database, then the check record, then, if
 * asked, the return's header. It stops at the first failure without undoing earlier steps.
 */
#include "BenchBank.h"

#include <QFile>

#include "BenchData.h"
#include "bankfiles/BankProfile.h"
#include "store/BankChoice.h"
#include "store/Installation.h"

namespace zav::bench {

bool useRealBank(const QString& folder, bool withReturn, bool agencies) {
    const bankfiles::BankProfile* profile = bankfiles::findProfile(QString::fromLatin1(kRealBank));
    if (!profile) return false;
    {
        // The block ends db's life before recordCheckedToday() opens the same file, so the check
        // is recorded on the changed database.
        store::DbError error;
        store::Database db = store::Database::open(
            folder + QLatin1Char('/') + QString::fromLatin1(store::kDatabaseFile),
            store::databasePassword(), &error);
        if (!db.isOpen() || !store::storeBankCode(db, profile->code)) return false;
        if (agencies && !db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Agencia = '1487'"
                                                " WHERE RM_NSA_Rem = %1").arg(kLot)))
            return false;
    }
    if (!recordCheckedToday(folder)) return false;
    if (!withReturn) return true;
    QFile file(ediReturnFolder(folder) + QLatin1Char('/') + returnFileName());
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray header = file.read(150);
    if (header.size() != 150) return false;
    // Each replacement must be as long as its span, or the later fields shift and the final write
    // is not 150 bytes: the code 001 fills bytes 42 to 44, the name is padded to 20.
    header.replace(42, 3, profile->code.toLatin1());
    header.replace(45, 20, profile->headerName.toLatin1().leftJustified(20, ' '));
    header.replace(79, 2, profile->version.toLatin1());
    return file.seek(0) && file.write(header) == 150;
}

}  // namespace zav::bench
