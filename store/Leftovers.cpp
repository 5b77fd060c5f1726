/*
 * Sweeps abandoned temporary files out of the program's folders and then out of two folders named
 * by the parameters, where only bank file names are touched.
 */
#include "store/Leftovers.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "store/FileTransfer.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"

namespace zav::store {

void removeLeftoverFiles(const Parameters& params) {
    const QStringList any{QStringLiteral("*")};
    // What the remittance, the return run, the critique and the reprint write outside the
    // program's own folders.
    const QStringList bankFiles{QStringLiteral("DA*.txt"), QStringLiteral("*.cad"),
                                QStringLiteral("*.dbt"),   QStringLiteral("*.rap"),
                                QStringLiteral("*.rel"),   QStringLiteral("*.ret")};
    QSet<QString> swept;
    auto sweep = [&](const QString& folder, const QStringList& names) {
        // The canonical path is empty for a folder that does not exist, which is skipped, and is
        // the same for two spellings or links of one folder, which is swept once.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || swept.contains(canonical)) return;
        swept.insert(canonical);
        removeAbandonedPendingFiles(canonical, names);
    };
    // The program's own folders go first: a parameter naming one of them then finds it already
    // swept for every name, not just the bank files.
    sweep(programFolder(), any);
    const QString remittances = programPath(QStringLiteral("Remessas"));
    sweep(remittances, any);
    for (const QString& company : QDir(remittances).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sweep(remittances + QLatin1Char('/') + company, any);
    for (const char* folder : {"Retornos", "Ret_Proc", "Reimpressao"})
        sweep(programPath(QString::fromLatin1(folder)), any);
    sweep(parameterPath(params.remessa), bankFiles);
    sweep(parameterPath(params.reimpressao), bankFiles);
}

}  // namespace zav::store
