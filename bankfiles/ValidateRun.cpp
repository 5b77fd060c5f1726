#include "bankfiles/ValidateRun.h"

#include <QDir>
#include <QFileInfo>

#include "bankfiles/Batch.h"
#include "bankfiles/RemittanceCheck.h"

namespace zav::bankfiles {

int runValidar(const CommandOptions& options, ConsoleDialogs& /*dialogs*/, QTextStream& out,
               QTextStream& err) {
    const QString given = options.value(kArquivo);
    const QString path = options.path(kArquivo);
    if (!QFileInfo(path).isFile()) {
        err << "zav: " << QDir::toNativeSeparators(given) << ": arquivo não encontrado." << Qt::endl;
        return kExitRefused;
    }
    // The folder's bank is kept in its database; the register is let go before the file is read.
    const BankProfile* bank = nullptr;
    {
        BatchRegister reg;
        if (const std::optional<int> refused = reg.open(err)) return *refused;
        bank = &profileOf(reg.context());
    }
    const BankProfile& profile = *bank;

    RemittanceCheck check(profile);
    // The whole list, however long, as it is found.
    check.setSink([&out](const FieldFault& f) { out << f.text() << '\n'; });
    QString error;
    if (!checkRemittanceFile(path, check, &error)) {
        out.flush();
        err << "zav: " << QDir::toNativeSeparators(given) << ": " << error << Qt::endl;
        return kExitRefused;
    }
    if (check.clean()) {
        out << QDir::toNativeSeparators(given) << ": " << check.records()
            << " registro(s) conferido(s) com as regras do banco " << profile.summary()
            << ": nenhum erro." << Qt::endl;
        return kExitDone;
    }
    out << QDir::toNativeSeparators(given) << ": " << check.faultCount() << " erro(s) em "
        << check.records() << " registro(s) (banco " << profile.summary() << ")." << Qt::endl;
    return kExitRefused;
}

}  // namespace zav::bankfiles
