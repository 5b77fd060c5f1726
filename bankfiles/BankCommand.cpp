/*
 * Shows or changes the bank a data folder works with, and holds the option check and help text for
 * choosing one. runBanco makes its checks first, the code's profile and then the lots still
 * waiting for a return, and only after them stores the code, switches the run context and renews
 * the return code table. Refusals and warnings go to the error stream, the resulting profile line
 * to the output.
 */
#include "bankfiles/BankCommand.h"

#include <QStringList>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Batch.h"
#include "lots/LotFiles.h"
#include "store/BankChoice.h"
#include "store/CompanyFolder.h"
#include "store/ReturnCodes.h"

namespace zav::bankfiles {

namespace {

QString knownCodes() {
    QStringList codes;
    for (const BankProfile& p : bankProfiles()) codes << p.code;
    return codes.join(QLatin1Char(' '));
}

// The first lot sent without a return: its remittance file (either spelling) in its company's
// folder, and no return code on any of its rows. Empty when there is none.
QString sentLotWithoutReturn(store::Database& db, QTextStream& err) {
    // An empty text sorts before any other, so max is empty only when every row of the lot lacks a
    // code: one row with 00 among empty ones gives 00, and the lot is left out.
    store::Statement lots = db.prepare(QStringLiteral(
        "SELECT r.RM_NSA_Rem, e.EM_Sigla, e.EM_Cod_Convenio FROM ZAV_Remessas r "
        "JOIN ZAV_Empresa e ON e.EM_Codigo = r.RM_Cod_Emp GROUP BY r.RM_NSA_Rem "
        "HAVING max(ifnull(r.RM_Cod_Retorno, '')) = '' ORDER BY r.RM_NSA_Rem"));
    while (lots.next()) {
        const qint32 lot = qint32(lots.integer(0));
        const QString file = lots::CompanyRemittances(store::companyFolder(lots.text(2)))
                                 .fileOf(lots.text(1), lot);
        if (!file.isEmpty())
            return QString::number(lot) + QStringLiteral(" (") + file + QLatin1Char(')');
    }
    if (!lots.ok()) err << lots.error().text() << Qt::endl;
    return {};
}

}  // namespace

bool acceptBankOption(const QString& code, QTextStream& err) {
    if (code.isNull() || findProfile(code)) return true;
    err << "banco " << code << " desconhecido; bancos: " << knownCodes() << "." << Qt::endl;
    return false;
}

// With the present table this lists 001, 033, 041, 047, 104, 237, 341, 748 and 756 as the choices,
// and 857 as the bank without the option.
QString bankOptionText() {
    QStringList others;
    for (const BankProfile& p : bankProfiles())
        if (p.code != corveltaProfile().code) others << p.code;
    return QStringLiteral("o banco da pasta: ") + others.join(QStringLiteral(", ")) + QStringLiteral(" (sem a opção, ") +
           corveltaProfile().code + QLatin1Char(')');
}

int runBanco(const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    const bool changing = options.isSet(kCodigo);
    const QString code = options.value(kCodigo).trimmed();
    if (changing && !acceptBankOption(code, err)) return kExitRefused;
    BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err)) return *refused;
    store::Database& db = reg.db();
    const BankProfile& current = profileOf(reg.context());
    // Asking for the bank already in use writes nothing and isn't held up by open lots.
    if (!changing || code == current.code) {
        out << current.summary() << Qt::endl;
        return kExitDone;
    }
    const BankProfile& next = *findProfile(code);
    if (const QString lot = sentLotWithoutReturn(db, err); !lot.isEmpty()) {
        err << "o lote " << lot << " foi enviado ao banco " << current.code
            << " e ainda não tem retorno; processe o retorno antes de trocar o banco." << Qt::endl;
        return kExitRefused;
    }
    // Stored before the context changes: if the write fails, the run still has the old bank.
    if (!store::storeBankCode(db, next.code)) {
        err << db.lastError().text() << Qt::endl;
        return kExitRefused;
    }
    if (next.needsAgency()) {
        const qint64 without = store::queryValue(
            db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes WHERE ifnull(CL_Agencia, '') = ''"))
                                   .toLongLong();
        if (without > 0)
            err << without << " cliente(s) sem agência: informe-a no cadastro de "
                << "clientes antes de gerar remessas." << Qt::endl;
    }
    reg.context().setBank(next);
    // The reports join the return code table, so its contents have to follow the switch of bank.
    store::keepReturnCodes(db, next);
    out << next.summary() << Qt::endl;
    return kExitDone;
}

}  // namespace zav::bankfiles
