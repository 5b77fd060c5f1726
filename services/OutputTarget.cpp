/*
 * Decides whether a report or export may be written to a chosen file.
 */
#include "services/OutputTarget.h"

#include <QDir>

#include "store/OutputFile.h"

namespace zav {

bool confirmOutputTarget(const QString& file, store::Database& db, Dialogs& dialogs) {
    // Refusal is checked first, so the user is not asked about replacing a file that would be
    // refused anyway.
    if (const QString refusal = store::refuseOutputTarget(file, true, db); !refusal.isEmpty()) {
        dialogs.critical(refusal);
        return false;
    }
    if (!store::replacesExistingFile(file)) return true;
    return dialogs.ask(QStringLiteral("O arquivo < ") + QDir::toNativeSeparators(file) +
                       QStringLiteral(" > já existe.\rDeseja substitui-lo?"));
}

}  // namespace zav
