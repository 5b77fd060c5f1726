#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace zav::lots {

// Names of a lot's remittance file. The company folder keeps "DAAB0037.txt", the transfer
// folder's copy is spelled "DAAB0037.Txt": every test for such a file compares names without
// regard to letter case, whatever the file system does.

// "DA" + acronym + lot number formatted "0000" + ".txt" (lot 12345 keeps its five digits).
QString remittanceFileName(const QString& sigla, qint32 lot);
// The older spelling without acronym: "DA" + lot number formatted "000000" + ".txt".
QString plainRemittanceFileName(qint32 lot);

// Every file of the folder whose name equals `name` without regard to letter case (a
// case-sensitive file system may hold several).
QStringList filesNamedNoCase(const QString& folder, const QString& name);
// Removes them all; false when one could not be removed. No such file is no error.
bool removeFilesNamedNoCase(const QString& folder, const QString& name);

// A lot counts as sent once its remittance file, in either spelling, is in its company's folder
// (Remessas/CV + agreement): the remittance changes nothing in the database. The folder's names
// are read once and answer for every lot of its company, compared without regard to letter case.
class CompanyRemittances {
public:
    explicit CompanyRemittances(const QString& companyFolder);
    // The lot's remittance file in the folder (its path); empty when the lot was not sent.
    QString fileOf(const QString& sigla, qint32 lot) const;

private:
    QString m_folder;
    QHash<QString, QString> m_names;  // lower-cased name -> name as the folder holds it
};

// The lot is locked while its remittance file lies in the transfer folder PR_Remessa.
bool isLotLocked(const QString& transferFolder, const QString& sigla, qint32 lot);

}  // namespace zav::lots
