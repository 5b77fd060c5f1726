/*
 * Tells whether a folder lies in a tree the program works in, and which folder parameters of a
 * backup lead out of the program's folder. Both answers come from isWithin() on paths that
 * realPath() has resolved first, so a link into a work folder counts as that folder.
 * backupParameters() reads the row from the backup's own database,
 * parametersOutsideProgramFolder() makes one line of each outside value, and
 * outsideParametersText() wraps the lines for the user. No state is kept between calls.
 */
#include "store/BackupTarget.h"

#include <QDir>
#include <QFileInfo>

#include "store/Backup.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"

namespace zav::store {

namespace {

// A path by its real form, whether it exists or not: the longest part of it that exists is
// resolved (links, ".."), the rest kept as written.
QString realPath(const QString& path) {
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // canonicalFilePath() is empty for a path that does not exist, so each turn moves the last
    // name from head to tail until head exists: with only /data there, /data/a/b ends as head
    // /data and tail /a/b. cleanPath() then removes the double slash left when head has shrunk to
    // the root.
    for (int depth = 0; depth < 256; ++depth) {
        const QString real = QFileInfo(head).canonicalFilePath();
        if (!real.isEmpty()) return QDir::cleanPath(real + tail);
        const QFileInfo info(head);
        // The root is its own parent; climbing further would change nothing.
        if (info.absolutePath() == head) break;
        tail = QLatin1Char('/') + info.fileName() + tail;
        head = info.absolutePath();
    }
    return QDir::cleanPath(path);
}

bool isWithin(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (path.compare(folder, Qt::CaseInsensitive) == 0) return true;
    // The closing slash keeps /prog/Remessas2 from counting as inside /prog/Remessas. The root
    // already ends with one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, Qt::CaseInsensitive);
}

}  // namespace

bool isProgramWorkFolder(const QString& folder, const std::optional<Parameters>& params) {
    const QString target = realPath(folder);
    const QString program = realPath(programFolder());
    QStringList trees;
    for (const char* name : {"Remessas", "Retornos", "Ret_Proc", "Reimpressao"})
        trees << program + QLatin1Char('/') + QLatin1String(name);
    if (params) {
        for (const QString& value : {params->remessa, params->retorno, params->reimpressao})
            if (!value.trimmed().isEmpty()) trees << realPath(parameterPath(value));
        if (!params->arquivo.trimmed().isEmpty()) {
            const QString transfer = realPath(QFileInfo(parameterPath(params->arquivo)).absolutePath());
            // Only a folder strictly below the program's folder is added. Were the program's
            // folder itself a tree, each target under it would be refused.
            if (isWithin(transfer, program) && transfer.compare(program, Qt::CaseInsensitive) != 0) trees << transfer;
        }
    }
    for (const QString& tree : trees)
        if (isWithin(target, tree)) return true;
    // The files a restore kept aside, by name: "Anterior-" and anything after it.
    if (isWithin(target, program) && target.size() > program.size()) {
        // Takes the first name below the program's folder, so that a target deeper down is caught
        // too: /prog/Anterior-1/x gives Anterior-1.
        const QString first = target.mid(program.size() + 1).section(QLatin1Char('/'), 0, 0);
        if (first.startsWith(QString::fromLatin1(kKeptAsidePrefix), Qt::CaseInsensitive)) return true;
    }
    return false;
}

std::optional<Parameters> backupParameters(const QString& backupFolder) {
    DbError error;
    Database db = openWithKeys(backupFolder + QLatin1Char('/') + QLatin1String(kDatabaseFile),
                               keysInSettings(backupFolder + QLatin1Char('/') + QLatin1String(kSettingsFile)), &error);
    // A database that does not open and one without the table both give nullopt; the error stays
    // here, so callers cannot tell the two apart.
    if (!db.isOpen() || !db.tableExists(QStringLiteral("ZAV_Parametro"))) return std::nullopt;
    return loadParameters(db);
}

QStringList parametersOutsideProgramFolder(const Parameters& params) {
    const QString program = realPath(programFolder());
    const QList<std::pair<QString, QString>> named{{QStringLiteral("Remessa"), params.remessa},
                                                   {QStringLiteral("Retorno"), params.retorno},
                                                   {QStringLiteral("EDI"), params.arquivo},
                                                   {QStringLiteral("Reimpressão"), params.reimpressao}};
    QStringList lines;
    for (const auto& [name, value] : named) {
        // The first start's EDI parameter is the root of the file system: no program of anyone's.
        if (value.trimmed().isEmpty() || realPath(parameterPath(value)) == QLatin1String("/")) continue;
        // The comparison uses the resolved path, but the line shows the value as it is stored,
        // which is what the user finds in the parameters.
        if (!isWithin(realPath(parameterPath(value)), program))
            lines << name + QStringLiteral(": ") + QDir::toNativeSeparators(value);
    }
    return lines;
}

QStringList outsideParametersOf(const QString& folder) {
    // filePath() leaves an absolute folder as it is and puts a relative one under the program's
    // folder.
    const std::optional<Parameters> params = backupParameters(QDir(QDir(programFolder()).filePath(folder)).absolutePath());
    return params ? parametersOutsideProgramFolder(*params) : QStringList();
}

QString outsideParametersText(const QStringList& lines) {
    if (lines.isEmpty()) return {};
    return QStringLiteral("Atenção: os parâmetros da cópia apontam para fora da pasta do programa ( %1 ):\r")
               .arg(QDir::toNativeSeparators(programFolder())) +
           lines.join(QStringLiteral("\r")) +
           QStringLiteral("\rConfira-os em <Parâmetros> antes de gerar remessas ou processar retornos.");
}

}  // namespace zav::store
