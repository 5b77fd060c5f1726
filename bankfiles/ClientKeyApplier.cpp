#include "bankfiles/RowAppliers.h"

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ReturnMatch.h"
#include "bankfiles/ReturnCodes.h"
#include "bankfiles/SentLots.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/UnappliedRecords.h"

#include <vector>

namespace zav::bankfiles {

namespace {

// A real bank's records: each names its client by the agency and account keys (ReturnMatch.h).
// An F answers the RM_Id it echoes when that debit row is the client's and of a sent lot, else
// the client's unanswered debit of its latest sent lot; a B changes the client's option, a C
// marks its first debit still unanswered. Each is applied as read: the row an F falls back to
// depends on what came before it. The rows answered by this file are kept (one bit a row), so a
// second result for one of them is known: one that says what the first said changes nothing,
// one that says otherwise is named and the first stands.
class ClientKeyApplier final : public RowApplier {
public:
    ClientKeyApplier(store::Database& db, const QString& fileName, const BankProfile& profile,
                     const ApplyRules& rules)
        : RowApplier(db, fileName, rules), m_profile(profile), m_matcher(db, profile, rules.sent) {
        m_optionRow = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = ?3"));
        m_occurrenceRow = db.prepare(
            QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = ?2"));
        m_answer = db.prepare(QStringLiteral(
            "SELECT RM_Cod_Retorno, RM_Dta_Debito FROM ZAV_Remessas WHERE RM_Id = ?1"));
        checkPrepared({&m_result, &m_optionRow, &m_occurrenceRow, &m_answer});
    }

    bool result(QByteArrayView bytes) override;
    bool option(QStringView line) override;
    bool occurrence(QStringView line) override;

private:
    bool matcherFailed() {
        m_error = m_matcher.error();
        return false;
    }
    // The row the F answers (0: none); false on an engine failure.
    bool answeredRow(QStringView line, qint64* rmId);
    // Whether rmId was answered by an earlier result of this file; a contradicting one is named.
    bool answeredBefore(qint64 rmId, QStringView code, const QDate& date, bool* before);
    QString noClientText(QStringView line) const;

    const BankProfile& m_profile;
    ReturnMatcher m_matcher;
    store::Statement m_optionRow;      // the client found by its keys
    store::Statement m_occurrenceRow;  // the debit row found
    store::Statement m_answer;         // what a row answered before holds
    std::vector<bool> m_answered;      // by RM_Id: answered by this file
};

bool ClientKeyApplier::answeredRow(QStringView line, qint64* rmId) {
    qint64 echoed = 0;
    if (!recordNumber(QStringView(field(line, 70, m_profile.companyUseLength)).trimmed(), &echoed))
        echoed = 0;
    if (echoed > 0 && m_rules.sent.isRowSent(echoed)) {
        // Answered as echoed only when that row is the record's client's.
        bool theirs = false;
        if (!m_matcher.isRecordsRow(line, echoed, &theirs)) return false;
        if (theirs) {
            *rmId = echoed;
            return true;
        }
    }
    return m_matcher.debitRow(line, rmId);
}

QString ClientKeyApplier::noClientText(QStringView line) const {
    return QStringLiteral("nenhum cliente tem a agência ") + field(line, 27, 4).trimmed() +
           QStringLiteral(" e a conta ") + field(line, 31, 14).trimmed();
}

bool ClientKeyApplier::answeredBefore(qint64 rmId, QStringView code, const QDate& date,
                                      bool* before) {
    *before = false;
    if (std::size_t(rmId) >= m_answered.size()) m_answered.resize(std::size_t(rmId) + 1024);
    if (!m_answered[std::size_t(rmId)]) {
        m_answered[std::size_t(rmId)] = true;
        return true;
    }
    *before = true;
    m_answer.reset();
    m_answer.bindAll(rmId);
    const bool found = m_answer.next();
    const QString firstCode = found ? m_answer.text(0) : QString();
    const QDate firstDate =
        found ? QDate::fromString(m_answer.text(1), Qt::ISODate) : QDate();
    if (!m_answer.ok()) {
        m_error = m_answer.error();
        return false;
    }
    m_answer.reset();
    if (firstCode != code || firstDate != date)
        notApplied(m_line, [&] {
            return QStringLiteral("o débito %1 já recebeu o resultado %2 em %3 neste arquivo")
                .arg(rmId)
                .arg(firstCode, firstDate.toString(QStringLiteral("dd/MM/yyyy")));
        });
    return true;
}

bool ClientKeyApplier::result(QByteArrayView bytes) {
    const QString line = fromWindows1252(bytes);
    const QDate date = recordDate(field(line, 45, 8));
    const QString code = field(line, 68, 2);
    if (!m_rules.codes.contains(code)) {
        notApplied(m_line, [&] { return unknownCodeText(bytes.sliced(67, 2)); });
        return true;
    }
    if (!date.isValid()) {
        notApplied(m_line, [] { return QStringLiteral("a data (45-52) não é uma data"); });
        return true;
    }
    qint64 rmId = 0;
    if (!answeredRow(line, &rmId)) return matcherFailed();
    if (rmId == 0) {
        const ReturnMatcher::Client* client = nullptr;
        if (!m_matcher.client(line, &client)) return matcherFailed();
        notApplied(m_line, [&] {
            return client ? QStringLiteral("o cliente da agência ") + field(line, 27, 4).trimmed() +
                                QStringLiteral(" e conta ") + field(line, 31, 14).trimmed() +
                                QStringLiteral(" não tem débito sem resposta em lote enviado")
                          : noClientText(line);
        });
        return true;
    }
    bool before = false;
    if (!answeredBefore(rmId, code, date, &before)) return false;
    if (before) return true;
    m_result.bind(1, code).bind(2, date).bind(5, rmId);
    return run(m_result);
}

bool ClientKeyApplier::option(QStringView line) {
    const QDate date = recordDate(field(line, 45, 8));
    qint64 kind = 0;
    if (!date.isValid() || !recordNumber(field(line, m_profile.optionKindPosition, 1), &kind)) {
        notApplied(m_line, [&] {
            return QStringLiteral("o tipo de opção (posição %1) não é um número")
                .arg(m_profile.optionKindPosition);
        });
        return true;
    }
    const ReturnMatcher::Client* client = nullptr;
    if (!m_matcher.client(line, &client)) return matcherFailed();
    if (!client) {
        notApplied(m_line, [&] { return noClientText(line); });
        return true;
    }
    m_optionRow.reset();
    m_optionRow.bindAll(date, kind, client->rowid);
    return run(m_optionRow);
}

bool ClientKeyApplier::occurrence(QStringView line) {
    const ReturnMatcher::Client* client = nullptr;
    if (!m_matcher.client(line, &client)) return matcherFailed();
    qint64 rmId = 0;
    if (!client) {
        notApplied(m_line, [&] { return noClientText(line); });
        return true;
    }
    if (!m_matcher.pendingDebit(*client, &rmId, false)) return matcherFailed();
    if (rmId == 0) {
        notApplied(m_line, [] { return QStringLiteral("o cliente não tem débito sem resposta"); });
        return true;
    }
    m_occurrenceRow.reset();
    m_occurrenceRow.bindAll(QStringLiteral("30"), rmId);
    return run(m_occurrenceRow);
}

}  // namespace

std::unique_ptr<RowApplier> makeClientKeyApplier(store::Database& db, const QString& fileName,
                                                 const BankProfile& profile,
                                                 const ApplyRules& rules) {
    return std::make_unique<ClientKeyApplier>(db, fileName, profile, rules);
}

}  // namespace zav::bankfiles
