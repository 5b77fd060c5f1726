#include "bankfiles/ValidateRun.h"

#include <QDir>
#include <QFileInfo>

#include "bankfiles/Batch.h"
#include "bankfiles/InputFile.h"
#include "bankfiles/RecordCheck.h"
#include "bankfiles/RemittanceCheck.h"

namespace zav::bankfiles {

namespace {

// The agreements a header may name: --convenio's, or every registered company's. Nothing when
// the register cannot be read (printed on err).
std::optional<QStringList> agreements(const CommandOptions& options, store::Database& db, QTextStream& err) {
    if (options.isSet(kConvenio)) return QStringList{options.value(kConvenio).trimmed()};
    QStringList codes;
    store::Statement st = db.prepare(QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa ORDER BY EM_Codigo"));
    while (st.next()) codes << st.text(0);
    if (!st.ok()) {
        err << st.error().text() << Qt::endl;
        return std::nullopt;
    }
    return codes;
}

}  // namespace

int runValidar(const CommandOptions& options, ConsoleDialogs& /*dialogs*/, QTextStream& out,
               QTextStream& err) {
    const QString given = options.value(kArquivo);
    const QString path = options.path(kArquivo);
    if (const QString problem = inputFileProblem(path); !problem.isEmpty()) {
        err << QDir::toNativeSeparators(given) << ": " << problem << '.' << Qt::endl;
        return kExitRefused;
    }
    // The folder's bank and companies are kept in its database; the register is let go before
    // the file is read.
    const BankProfile* bank = nullptr;
    QStringList known;
    {
        BatchRegister reg;
        if (const std::optional<int> refused = reg.open(err)) return *refused;
        bank = &profileOf(reg.context());
        const std::optional<QStringList> codes = agreements(options, reg.db(), err);
        if (!codes) return kExitRefused;
        known = *codes;
    }
    const BankProfile& profile = *bank;

    RemittanceCheck check(profile);
    check.setAgreements(known);
    // The whole list, however long, as it is found; a control byte of the file never reaches
    // the terminal as it is.
    check.setSink([&out](const FieldFault& f) { out << printableText(f.text()) << '\n'; });
    QString error;
    if (!checkRemittanceFile(path, check, &error)) {
        out.flush();
        err << QDir::toNativeSeparators(given) << ": " << printableText(error) << Qt::endl;
        return kExitRefused;
    }
    if (check.clean()) {
        out << QDir::toNativeSeparators(given) << ": " << check.records()
            << " registro(s) conferido(s) com as regras do banco " << profile.summary() << ": "
            << check.countText() << '.' << Qt::endl;
        return check.warningCount() > 0 && options.isSet(kEstrito) ? kExitRefused : kExitDone;
    }
    out << QDir::toNativeSeparators(given) << ": " << check.errorCount() << " erro(s)";
    if (check.warningCount() > 0) out << " e " << check.warningCount() << " aviso(s)";
    out << " em " << check.records() << " registro(s) (banco " << profile.summary() << ")." << Qt::endl;
    return kExitRefused;
}

}  // namespace zav::bankfiles
