#include "store/BackupRotation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "store/BackupFolder.h"
#include "store/Installation.h"

namespace zav::store {

namespace {

const QRegularExpression& datedPattern() {
    static const QRegularExpression pattern(QStringLiteral("^ZAV-\\d{4}-\\d{2}-\\d{2}-\\d{6}(-\\d+)?$"));
    return pattern;
}

// The name of this run's folder: the time (makeBackup puts a number after it when that name is
// taken when the backup takes its place).
QString datedName(const QDateTime& now) {
    return QStringLiteral("ZAV-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

// The dated backups of earlier runs in folder, oldest first (their names sort by their time;
// "-2" after its second's first).
QStringList datedBackups(const QString& folder) {
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!datedPattern().match(entry.fileName()).hasMatch()) continue;
        if (!holdsOnlyBackupFiles(entry.filePath())) continue;
        found << entry.fileName();
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const QString da = a.left(21), db = b.left(21);
        if (da != db) return da < db;
        return a.mid(22).toInt() < b.mid(22).toInt();
    });
    return found;
}

}  // namespace

DatedBackupOutcome makeDatedBackup(const QString& folder, int keep, const QDateTime& now) {
    DatedBackupOutcome out;
    out.keep = keep;
    const QString parent = QDir(QDir(programFolder()).filePath(folder)).absolutePath();
    const QString name = datedName(now);
    // Another run of the same second may take the name first: this one then takes the next.
    out.backup = makeBackup(parent + QLatin1Char('/') + name, ExistingBackup::NextName, nullptr);
    if (out.backup.status != BackupOutcome::Status::Done) return out;
    QStringList older = datedBackups(parent);
    older.removeAll(QFileInfo(out.backup.folder).fileName());
    // The new one is the newest whatever the clock did: the others share keep - 1 places.
    const qsizetype surplus = older.size() - qsizetype(keep - 1);
    for (qsizetype i = 0; i < surplus; ++i) {
        const QString path = parent + QLatin1Char('/') + older.at(i);
        removeBackupFolder(path);
        if (!QFileInfo::exists(path)) out.removed << older.at(i);
    }
    return out;
}

QString datedBackupText(const DatedBackupOutcome& outcome) {
    QString text = backupText(outcome.backup);
    if (!outcome.removed.isEmpty())
        text += QStringLiteral("\rCópias mais antigas removidas ( ficam as %1 mais novas ): %2.")
                    .arg(outcome.keep)
                    .arg(outcome.removed.join(QStringLiteral(", ")));
    return text;
}

}  // namespace zav::store
