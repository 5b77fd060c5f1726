#pragma once

#include <QString>

namespace zav::store {

// The program's folder: where ZAV.mdb, Init.log and the folder tree live. It defaults to the
// executable's folder and can be set (installs, tests, the demo data folder).
QString programFolder();
void setProgramFolder(const QString& folder);
// programFolder() joined with a relative path written with '/' ("Remessas/Tmp").
QString programPath(const QString& relative);

// The database password: the installation setting "Banco/Senha" of ZAV.ini in the program's
// folder, default QTZN83. Never logged or shown.
QString databasePassword();
void setDatabasePassword(const QString& password);  // for this run only (tests, tools)

inline constexpr const char* kDatabaseFile = "ZAV.mdb";

}  // namespace zav::store
