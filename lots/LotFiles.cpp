/*
 * Builds a lot's two remittance file names and finds such files by comparing names without regard
 * to case. The free functions list the folder anew at each call, so they see its present state.
 * CompanyRemittances lists it once in its constructor and answers from that snapshot: a file added
 * or removed later needs a new object.
 */
#include "lots/LotFiles.h"

#include <QDir>
#include <QFile>

#include "store/Installation.h"

namespace zav::lots {

QString remittanceFileName(const QString& sigla, qint32 lot) {
    return QStringLiteral("DA") + sigla + QStringLiteral("%1").arg(lot, 4, 10, QLatin1Char('0')) +
           QStringLiteral(".txt");
}

QString plainRemittanceFileName(qint32 lot) {
    return QStringLiteral("DA%1.txt").arg(lot, 6, 10, QLatin1Char('0'));
}

QStringList filesNamedNoCase(const QString& folder, const QString& name) {
    QStringList found;
    // An empty path would make QDir stand for the current directory, so it is turned away first.
    if (folder.isEmpty() || name.isEmpty()) return found;
    const QDir dir(folder);
    if (!dir.exists()) return found;
    // The whole listing is read and compared here: a name filter would follow the file
    // system's own case rule.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) found << dir.filePath(entry);
    return found;
}

bool removeFilesNamedNoCase(const QString& folder, const QString& name) {
    bool ok = true;
    // The list is complete before the first removal, and a failed removal does not stop the later
    // ones.
    for (const QString& path : filesNamedNoCase(folder, name))
        if (!QFile::remove(path)) ok = false;
    return ok;
}

CompanyRemittances::CompanyRemittances(const QString& companyFolder) : m_folder(companyFolder) {
    if (companyFolder.isEmpty()) return;
    const QStringList entries =
        QDir(companyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Names that differ in case alone share one key; the last one listed stays.
    for (const QString& entry : entries) m_names.insert(entry.toLower(), entry);
}

QString CompanyRemittances::fileOf(const QString& sigla, qint32 lot) const {
    // The spelling with the acronym is tried first and wins when both files are there.
    for (const QString& name : {remittanceFileName(sigla, lot), plainRemittanceFileName(lot)}) {
        const auto found = m_names.constFind(name.toLower());
        if (found != m_names.constEnd()) return QDir(m_folder).filePath(*found);
    }
    return {};
}

bool isLotLocked(const QString& transferFolder, const QString& sigla, qint32 lot) {
    return !filesNamedNoCase(transferFolder, remittanceFileName(sigla, lot)).isEmpty();
}

}  // namespace zav::lots
