/*
 * Turns an agreement code into a folder name in two passes: the first collects letters and digits,
 * the second runs when there were no letters and adds the digits up as a number. The two path
 * functions place that name under Remessas/.
 */
#include "store/CompanyFolder.h"

#include <QDir>

#include "store/Installation.h"

namespace zav::store {

QString companyFolderName(const QString& convenio) {
    QString kept;
    bool letters = false;
    for (QChar c : convenio) {
        const QChar u = c.toUpper();
        const bool letter = u >= QLatin1Char('A') && u <= QLatin1Char('Z');
        letters = letters || letter;
        if (letter || (u >= QLatin1Char('0') && u <= QLatin1Char('9'))) kept.append(u);
    }
    if (letters) return QStringLiteral("CV") + kept.left(20);
    qint64 number = 0;
    int digits = 0;
    for (QChar c : convenio) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        // The column holds six characters; the cap only keeps a hostile text from overflowing.
        if (++digits > 18) break;
        number = number * 10 + (c.unicode() - '0');
    }
    // Six is the least width, not a cut: 4321 gives CV004321 and 1234567 gives CV1234567.
    return QStringLiteral("CV%1").arg(number, 6, 10, QLatin1Char('0'));
}

QString companyFolderIn(const QString& programFolder, const QString& convenio) {
    return QDir(programFolder).filePath(QStringLiteral("Remessas/") + companyFolderName(convenio));
}

QString companyFolder(const QString& convenio) {
    return programPath(QStringLiteral("Remessas/") + companyFolderName(convenio));
}

}  // namespace zav::store
