#include "bankfiles/RowAppliers.h"

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ReturnMatch.h"
#include "bankfiles/ReturnCodes.h"
#include "bankfiles/SentLots.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/UnappliedRecords.h"

#include <algorithm>
#include <vector>

namespace zav::bankfiles {

namespace {

// How many held results are applied between two calls of the caller's tick.
constexpr std::size_t kHeldPerTick = 4096;

// A real bank's records: each names its client by the agency and account keys (ReturnMatch.h).
// An F answers the RM_Id it echoes when that debit row is the client's and of a sent lot, else
// the client's unanswered debit of its latest sent lot; a B changes the client's option, a C
// marks its first debit still unanswered. The rows answered by this file are kept (one bit a
// row), so a second result for one of them is known: one that says what the first said changes
// nothing, one that says otherwise is named and the first stands.
//
// As Corvelta's (EchoedRowApplier.cpp), the F records are checked as read and held, then applied
// in RM_Id order, the order of the table's pages, so that each page is read (whether the row is
// the record's client's) and written once whatever the order the bank lists them in; those whose
// echoed row is not their client's, or names none, answer their client's pending debit after the
// others, in the file's order, so that no row another result names is taken. The held results
// are applied before any record whose effect depends on them (a C, a header), when kMostHeld
// of them are held, and at the end.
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

    void expectResults(qint64 count) override {
        if (count > 0) m_held.reserve(std::min(std::size_t(count), kMostHeld));
    }
    qint64 held() const override { return qint64(m_held.size()); }
    void onHeldApplied(std::function<void(qint64)> tick) override { m_tick = std::move(tick); }
    bool applyHeld() override;

private:
    // An F checked and waiting for its turn: the row it echoes (0: none, or of a lot not sent),
    // the debit's date, its line, and its code, agency (27-30) and account (31-44) as read.
    // Packed, as Corvelta's: a million of them are held at once.
#pragma pack(push, 2)
    struct HeldResult {
        qint64 rmId;
        qint32 date;  // yyyymmdd, a valid date
        qint32 line;
        char code[2];
        char keys[18];
    };
#pragma pack(pop)
    static_assert(sizeof(HeldResult) == 36);

    bool matcherFailed() {
        m_error = m_matcher.error();
        return false;
    }
    // The record's columns 1-44 as the matcher reads them: its agency and account in place.
    static QString keysLine(const HeldResult& r);
    bool applyEchoed(const HeldResult& r, bool* applied);
    bool applyToPending(const HeldResult& r);
    bool answer(const HeldResult& r, qint64 rmId);
    // Whether rmId was answered by an earlier result of this file; a contradicting one is named.
    bool answeredBefore(qint64 rmId, const HeldResult& r, bool* before);
    QString noClientText(QStringView line) const;

    const BankProfile& m_profile;
    ReturnMatcher m_matcher;
    store::Statement m_optionRow;      // the client found by its keys
    store::Statement m_occurrenceRow;  // the debit row found
    store::Statement m_answer;         // what a row answered before holds
    std::vector<bool> m_answered;      // by RM_Id: answered by this file
    std::vector<HeldResult> m_held;    // the F records read since the last application
    std::function<void(qint64)> m_tick;
};

QString ClientKeyApplier::keysLine(const HeldResult& r) {
    return QString(26, QLatin1Char(' ')) + fromWindows1252(QByteArrayView(r.keys, 18));
}

QString ClientKeyApplier::noClientText(QStringView line) const {
    return QStringLiteral("nenhum cliente tem a agência ") + field(line, 27, 4).trimmed() +
           QStringLiteral(" e a conta ") + field(line, 31, 14).trimmed();
}

bool ClientKeyApplier::answeredBefore(qint64 rmId, const HeldResult& r, bool* before) {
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
    const QDate date(r.date / 10000, r.date / 100 % 100, r.date % 100);
    if (firstCode != fromWindows1252(QByteArrayView(r.code, 2)) || firstDate != date)
        notApplied(r.line, [&] {
            return QStringLiteral("o débito %1 já recebeu o resultado %2 em %3 neste arquivo")
                .arg(rmId)
                .arg(firstCode, firstDate.toString(QStringLiteral("dd/MM/yyyy")));
        });
    return true;
}

// Read from its bytes: its code and date checked, the rest held for applyHeld().
bool ClientKeyApplier::result(QByteArrayView bytes) {
    // Checked before the run (RecordCheck.h): the line reaches its code, so its keys too.
    const char16_t c1 = fromWindows1252(bytes[67]), c2 = fromWindows1252(bytes[68]);
    if (!m_rules.codes.contains(c1, c2)) {
        notApplied(m_line, [&] { return unknownCodeText(bytes.sliced(67, 2)); });
        return true;
    }
    const QDate date = recordDate(bytes.sliced(44, 8));
    if (!date.isValid()) {
        notApplied(m_line, [] { return QStringLiteral("a data (45-52) não é uma data"); });
        return true;
    }
    qint64 echoed = 0;
    const QString company =
        fromWindows1252(bytes.sliced(std::min<qsizetype>(69, bytes.size()))
                            .first(std::min<qsizetype>(m_profile.companyUseLength,
                                                       std::max<qsizetype>(bytes.size() - 69, 0))));
    if (!recordNumber(QStringView(company).trimmed(), &echoed) || !m_rules.sent.isRowSent(echoed))
        echoed = 0;
    HeldResult held{echoed, date.year() * 10000 + date.month() * 100 + date.day(), qint32(m_line),
                    {bytes[67], bytes[68]}, {}};
    std::copy(bytes.begin() + 26, bytes.begin() + 44, held.keys);
    m_held.push_back(held);
    return m_held.size() < kMostHeld || applyHeld();
}

// Applies the held results: first those whose echoed row is their client's, in RM_Id order, then
// the others on their client's pending debit, in the file's order.
bool ClientKeyApplier::applyHeld() {
    if (m_held.empty()) return true;
    // By RM_Id, then in the file's order (a line is one record's): sorted in place, with no
    // second copy of the records as a stable sort would take.
    std::sort(m_held.begin(), m_held.end(), [](const HeldResult& a, const HeldResult& b) {
        return a.rmId != b.rmId ? a.rmId < b.rmId : a.line < b.line;
    });
    const std::size_t total = m_held.size();
    std::vector<HeldResult> others;
    for (std::size_t i = 0; i < total; ++i) {
        bool applied = false;
        if (!applyEchoed(m_held[i], &applied)) return false;
        if (!applied) others.push_back(m_held[i]);
        if (m_tick && (i + 1) % kHeldPerTick == 0) m_tick(qint64(total - i - 1));
    }
    if (!applyFallbacksInFileOrder(others, [this](const HeldResult& r) { return applyToPending(r); }))
        return false;
    m_held.clear();
    if (m_tick) m_tick(0);
    return true;
}

// On the row it echoes, when that row is its client's (applied: taken, answered or named).
bool ClientKeyApplier::applyEchoed(const HeldResult& r, bool* applied) {
    *applied = false;
    if (r.rmId == 0) return true;
    bool theirs = false;
    if (!m_matcher.isRecordsRow(keysLine(r), r.rmId, &theirs)) return matcherFailed();
    if (!theirs) return true;
    *applied = true;
    return answer(r, r.rmId);
}

bool ClientKeyApplier::applyToPending(const HeldResult& r) {
    const QString line = keysLine(r);
    qint64 rmId = 0;
    if (!m_matcher.debitRow(line, &rmId)) return matcherFailed();
    if (rmId == 0) {
        const ReturnMatcher::Client* client = nullptr;
        if (!m_matcher.client(line, &client)) return matcherFailed();
        notApplied(r.line, [&] {
            return client ? QStringLiteral("o cliente da agência ") + field(line, 27, 4).trimmed() +
                                QStringLiteral(" e conta ") + field(line, 31, 14).trimmed() +
                                QStringLiteral(" não tem débito sem resposta em lote enviado")
                          : noClientText(line);
        });
        return true;
    }
    return answer(r, rmId);
}

bool ClientKeyApplier::answer(const HeldResult& r, qint64 rmId) {
    bool before = false;
    if (!answeredBefore(rmId, r, &before)) return false;
    if (before) return true;
    bindResult(m_result, r.code, r.date);
    m_result.bindInteger(3, m_nsa).bindInteger(5, rmId);
    if (!run(m_result)) return false;
    stored(r.code);
    return true;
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
