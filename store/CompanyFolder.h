#pragma once

#include <QString>

namespace zav::store {

// The one rule that names a company's remittance folder, for every place that makes, fills,
// lists or empties one: "CV" + the agreement code taken as a number and formatted "000000".
// The number is made of every digit of the code, other characters (separators, blanks) being
// dropped: 4321 and " 4321" name CV004321, "12.345" names CV012345, an empty code names
// CV000000. A code with letters (a bank that gives them, Sicredi's "CW0") is kept as it is:
// "CV" + its letters (upper-cased) and digits, in order ("CVCW0"); nothing else is kept, so the
// name never leaves the folder.
QString companyFolderName(const QString& convenio);

// programFolder + "/Remessas/" + companyFolderName(convenio).
QString companyFolderIn(const QString& programFolder, const QString& convenio);

// The same under this run's program folder (programFolder()).
QString companyFolder(const QString& convenio);

}  // namespace zav::store
