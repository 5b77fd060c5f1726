#pragma once

#include <QString>

#include <functional>

namespace zav {

// The current company: its code, acronym and agreement code live in zav::state(); the main
// window's status bar shows it in its second panel as EM_Codigo + " - " + EM_Nome.
//
// The company list calls selectCompany(); the main window installs a status handler once
// (setCompanyStatusHandler) and puts the text it receives into the panel. Without a handler the
// text is only kept (companyStatusText()), so a main window created later can show it.
void selectCompany(qint16 code, const QString& sigla, const QString& convenio,
                   const QString& nome);

// "3 - ACME" for company 3 named ACME.
QString companyStatusText(qint16 code, const QString& nome);
// The text of the last selectCompany() (empty while none).
QString companyStatusText();

using CompanyStatusHandler = std::function<void(const QString& text)>;
void setCompanyStatusHandler(CompanyStatusHandler handler);

}  // namespace zav
