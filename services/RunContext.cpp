/*
 * Changes the run's company, joins paths to the data folder and formats the company's status text.
 */
#include "services/RunContext.h"

namespace zav {

void RunContext::selectCompany(const Company& company) {
    m_company = company;
    // The listener is optional and runs after the change, so it sees the new company.
    if (onCompanyChanged) onCompanyChanged(m_company);
}

QString RunContext::path(const QString& relative) const {
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

QString companyStatusText(const Company& company) {
    return QString::number(company.code) + QStringLiteral(" - ") + company.nome;
}

}  // namespace zav
