#include "bankfiles/RowAppliers.h"

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ReturnMatch.h"
#include "bankfiles/TextFile.h"

namespace zav::bankfiles {

namespace {

// A real bank's records: each names its client by the agency and account keys (ReturnMatch.h).
// An F answers the RM_Id it echoes when that debit row is the client's, else the client's
// unanswered debit of its latest lot; a B changes the client's option, a C marks its first
// debit still unanswered. Each is applied as read: the row an F falls back to depends on what
// came before it.
class ClientKeyApplier final : public RowApplier {
public:
    ClientKeyApplier(store::Database& db, const QString& fileName, const BankProfile& profile)
        : RowApplier(db, fileName), m_profile(profile), m_matcher(db, profile) {
        m_optionRow = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = ?3"));
        m_occurrenceRow = db.prepare(
            QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = ?2"));
        checkPrepared({&m_result, &m_optionRow, &m_occurrenceRow});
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

    const BankProfile& m_profile;
    ReturnMatcher m_matcher;
    store::Statement m_optionRow;      // the client found by its keys
    store::Statement m_occurrenceRow;  // the debit row found
};

bool ClientKeyApplier::answeredRow(QStringView line, qint64* rmId) {
    qint64 echoed = 0;
    if (!recordNumber(QStringView(field(line, 70, m_profile.companyUseLength)).trimmed(), &echoed))
        echoed = 0;
    if (echoed > 0) {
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

bool ClientKeyApplier::result(QByteArrayView bytes) {
    const QString line = fromWindows1252(bytes);
    const QDate date = recordDate(field(line, 45, 8));
    if (!date.isValid()) return true;
    qint64 rmId = 0;
    if (!answeredRow(line, &rmId)) return matcherFailed();
    if (rmId == 0) return true;
    m_result.bind(1, field(line, 68, 2)).bind(2, date).bind(5, rmId);
    return run(m_result);
}

bool ClientKeyApplier::option(QStringView line) {
    const QDate date = recordDate(field(line, 45, 8));
    qint64 kind = 0;
    if (!date.isValid() || !recordNumber(field(line, m_profile.optionKindPosition, 1), &kind))
        return true;
    const ReturnMatcher::Client* client = nullptr;
    if (!m_matcher.client(line, &client)) return matcherFailed();
    if (!client) return true;
    m_optionRow.reset();
    m_optionRow.bindAll(date, kind, client->rowid);
    return run(m_optionRow);
}

bool ClientKeyApplier::occurrence(QStringView line) {
    const ReturnMatcher::Client* client = nullptr;
    if (!m_matcher.client(line, &client)) return matcherFailed();
    qint64 rmId = 0;
    if (!client) return true;
    if (!m_matcher.pendingDebit(*client, &rmId, false)) return matcherFailed();
    if (rmId == 0) return true;
    m_occurrenceRow.reset();
    m_occurrenceRow.bindAll(QStringLiteral("30"), rmId);
    return run(m_occurrenceRow);
}

}  // namespace

std::unique_ptr<RowApplier> makeClientKeyApplier(store::Database& db, const QString& fileName,
                                                 const BankProfile& profile) {
    return std::make_unique<ClientKeyApplier>(db, fileName, profile);
}

}  // namespace zav::bankfiles
