/*
 * Keeps the selected company in the shared state and its caption in a static made on first use.
 * selectCompany() stores both before calling the handler, so a handler that reads them back sees
 * the new company.
 */
#include "services/CurrentCompany.h"

#include "services/State.h"

namespace zav {

namespace {
CompanyStatusHandler& handler() {
    static CompanyStatusHandler h;
    return h;
}
QString& lastText() {
    static QString text;
    return text;
}
}  // namespace

QString companyStatusText(qint16 code, const QString& nome) {
    return QString::number(code) + QStringLiteral(" - ") + nome;
}

QString companyStatusText() { return lastText(); }

void selectCompany(qint16 code, const QString& sigla, const QString& convenio,
                   const QString& nome) {
    SharedState& s = state();
    s.companyCode = code;
    s.companySigla = sigla;
    s.companyConvenio = convenio;
    lastText() = companyStatusText(code, nome);
    // Calling an empty std::function would throw.
    if (handler()) handler()(lastText());
}

void setCompanyStatusHandler(CompanyStatusHandler h) { handler() = std::move(h); }

}  // namespace zav
