/*
 * Runs the command that presents a return's refused debits again in a new lot. The options are
 * checked first, then the register is opened, the company chosen if one was named, and the lot
 * number settled against the database; only then is the lot written. Each refusal ends the run at
 * once with its own exit code.
 */
#include "bankfiles/PresentAgainRun.h"

#include "bankfiles/Batch.h"
#include "lots/Clock.h"
#include "lots/DebitRules.h"
#include "lots/LotCreation.h"
#include "lots/Representation.h"

namespace zav::bankfiles {

namespace {

// The new lot's number: --lote's, which must be free, or the next one. Nothing, with the
// refusal printed, when there is none.
std::optional<qint32> newLotNumber(const CommandOptions& options, store::Database& db, QTextStream& err) {
    // A number given is taken as it is or refused, never replaced by the next free one.
    if (const std::optional<qint32> given = lotNumber(options)) {
        if (!lots::lotExists(db, *given)) return given;
        err << "zav: Lote Solicitado já existe. Processo cancelado." << Qt::endl;
        return std::nullopt;
    }
    store::DbError error;
    const std::optional<qint64> next = lots::proposeLotNumber(db, &error);
    // Lot numbers are 32-bit here while the proposal is 64-bit, so one past 2147483647 is refused
    // before the cast could change it.
    if (!next || *next > 2147483647) {
        err << "zav: " << error.text() << Qt::endl;
        return std::nullopt;
    }
    return qint32(*next);
}

}  // namespace

int runLote(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err) {
    const std::optional<qint32> returnNumber = options.number(kReapresentar);
    if (!returnNumber) return options.usageError(kReapresentar.flag() + QStringLiteral(" precisa do número do retorno"));
    const std::optional<QDate> due = lots::readDate(options.value(kVencimento));
    if (!due) return options.usageError(kVencimento.flag() + QStringLiteral(" precisa de uma data DD/MM/AAAA"));
    // lotNumber() gives nothing both for a missing option and for an unusable one; isSet() tells
    // them apart, so a bad number does not fall through to the next lot.
    if (options.isSet(kLote) && !lotNumber(options)) return options.usageError(lotProblem());
    // The clock is read once, so the due date test and the lot's creation work from the same
    // moment. A debit due today is accepted.
    const QDateTime now = lots::now();
    if (*due < now.date()) {
        err << "zav: a data de vencimento " << lots::showDate(*due) << " já passou." << Qt::endl;
        return kExitRefused;
    }
    BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err)) return *refused;
    lots::PresentAgain again;
    // Without the option, again.company keeps its default and no company is opened.
    if (options.isSet(kConvenio)) {
        if (const std::optional<int> refused = reg.openCompany(options.value(kConvenio), dialogs, err)) return *refused;
        again.company = qint16(reg.context().company().code);
    }
    const std::optional<qint32> lot = newLotNumber(options, reg.db(), err);
    // newLotNumber() has already printed the reason.
    if (!lot) return kExitRefused;
    again.lot = *lot;
    again.dueDate = *due;
    const lots::PresentAgainOutcome outcome = lots::presentAgain(reg.db(), reg.context().bank(), *returnNumber, again, now);
    if (outcome.status != lots::PresentAgainOutcome::Status::Written) {
        err << "zav: " << lots::presentAgainRefusal(outcome, *returnNumber) << Qt::endl;
        return kExitRefused;
    }
    out << "Lote " << *lot << " criado: " << outcome.written << " débito(s) do retorno " << *returnNumber
        << " reapresentado(s), vencimento " << lots::showDate(*due) << "." << Qt::endl;
    return kExitDone;
}

}  // namespace zav::bankfiles
