#include "bankfiles/RowAppliers.h"

#include "bankfiles/Layout.h"
#include "bankfiles/RecordCheck.h"
#include "bankfiles/ReturnCodes.h"
#include "bankfiles/SentLots.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/UnappliedRecords.h"
#include "store/Suporte.h"

#include <algorithm>
#include <vector>

namespace zav::bankfiles {

namespace {

// How many held results are applied between two calls of the caller's tick.
constexpr qsizetype kHeldPerTick = 4096;

// The field at 1-based `position` of `length` bytes; shorter (or empty) on a short line, as
// field() is.
QByteArrayView fieldBytes(QByteArrayView line, int position, int length) {
    const qsizetype start = std::min<qsizetype>(position - 1, line.size());
    return line.sliced(start, std::min<qsizetype>(length, line.size() - start));
}

// The bytes without the blanks a decoded field's trimmed() drops at either end: tab to CR, the
// space, and the no-break space (Windows-1252's 0xA0).
QByteArrayView trimmed(QByteArrayView bytes) {
    auto blank = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == ' ' || (b >= 9 && b <= 13) || b == 0xA0;
    };
    while (!bytes.isEmpty() && blank(bytes.front())) bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && blank(bytes.back())) bytes.chop(1);
    return bytes;
}

// Corvelta's records. An F names its row by RM_Id, ZAV_Remessas's key, and its client by the
// account (Layout.h accountFromRecord): it answers that row when the row carries that account and
// belongs to a sent lot. Those are checked as they are read and held, then applied in RM_Id order,
// the order of the table's pages, so that each page is read and written once, whatever the order
// the bank lists them in (a page read and written again for most records when it is not the
// table's: a lot whose rows were added over time, a bank's own order); the account is compared by
// the update itself, so a result costs no read of its own. The held results are applied before
// any record whose effect depends on what the earlier ones did (a C marks the account's first
// debit still unanswered), before a header (a new NSA), when kMostHeld of them are held, and at
// the end.
//
// Among the held results of one RM_Id the file's first stands (they keep the file's order): a later
// one that says the same changes nothing, one that says otherwise is named. A result whose row is
// not its account's, is of a lot never sent, or is not given answers, as a real bank's does, the
// account's oldest unanswered debit of its latest sent lot; those are applied after the others, in
// the file's order, so that no row another result names is taken. B and C name the client by its
// account as stored.
class EchoedRowApplier final : public RowApplier {
public:
    EchoedRowApplier(store::Database& db, const QString& fileName, const ApplyRules& rules)
        : RowApplier(db, fileName, rules) {
        m_own = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_Dta_Debito = ?2, "
            "RM_Dta_Processamento = ?2, RM_NSA_Ret = ?3, RM_Nm_Arq_Ret = ?4 WHERE RM_Id = ?5 "
            "AND RM_Cta_Corrente = ?6"));
        m_own.bind(4, fileName);
        m_pending = db.prepare(QStringLiteral(
            "SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1 AND "
            "(RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') ORDER BY RM_NSA_Rem DESC, RM_Id"));
        m_client = db.prepare(
            QStringLiteral("SELECT count(*) FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1"));
        m_option = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = "
            "(SELECT rowid FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?3 ORDER BY rowid LIMIT 1)"));
        m_occurrence = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = "
            "(SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?2 AND "
            "(RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') ORDER BY RM_Id LIMIT 1)"));
        checkPrepared({&m_result, &m_own, &m_pending, &m_client, &m_option, &m_occurrence});
    }

    void expectResults(qint64 count) override {
        if (count > 0) m_held.reserve(std::min(std::size_t(count), kMostHeld));
    }
    qint64 held() const override { return qint64(m_held.size()); }
    void onHeldApplied(std::function<void(qint64)> tick) override { m_tick = std::move(tick); }

    bool result(QByteArrayView line) override;
    bool option(QStringView line) override;
    bool occurrence(QStringView line) override;
    bool applyHeld() override;

private:
    // An F checked and waiting for its turn: the row it names (0: none), the debit's date, the
    // line, the code's bytes and the account's (33-40) as read. Packed: a million of them are
    // held at once, and the padding to 32 bytes would take a fifth of the run's memory.
#pragma pack(push, 2)
    struct HeldResult {
        qint64 rmId;
        qint32 date;  // yyyymmdd, a valid date
        qint32 line;
        char code[2];
        char account[8];
    };
#pragma pack(pop)
    static_assert(sizeof(HeldResult) == 26);

    bool applyOwn(const HeldResult& r, bool* applied);
    bool applyToPending(const HeldResult& r);
    // Why a result found no debit to answer; false on an engine failure.
    bool noDebitText(const HeldResult& r, const QString& account, QString* text);
    // The second result of one debit: nothing when it says what the first said.
    void second(const HeldResult& first, const HeldResult& r);

    store::Statement m_own;      // a held result on its row, when the row is its account's
    store::Statement m_pending;  // the account's unanswered debits, latest lot first
    store::Statement m_client;   // whether a client has the account, for the message
    store::Statement m_option;
    store::Statement m_occurrence;
    std::vector<HeldResult> m_held;  // the F records read since the last application
    std::function<void(qint64)> m_tick;
};

// The account's characters a held result names (Layout.h accountFromRecord: 33-40 when 33 is
// above "0", else 34-40), as read; at most 8.
QByteArrayView heldDigits(const char (&account)[8]) {
    const int first = static_cast<unsigned char>(account[0]) > '0' ? 0 : 1;
    int size = 0;
    while (first + size < 8 && account[first + size] != '\0') ++size;
    return QByteArrayView(account + first, size);
}

// The account a held result names, as stored (Formata_Conta of its characters).
QString heldAccount(const char (&account)[8]) {
    return Formata_Conta(fromWindows1252(heldDigits(account)));
}

// The same as the engine's UTF-8 text in out (12 bytes), without a string per result: seven
// characters as 1.234.567, eight as 12.345.678, any other number as they are. Its length; -1
// when a character is not ASCII (heldAccount() then).
int heldAccountUtf8(const char (&account)[8], char* out) {
    const QByteArrayView digits = heldDigits(account);
    for (const char c : digits)
        if (static_cast<unsigned char>(c) >= 0x80) return -1;
    const int head = digits.size() == 7 ? 1 : digits.size() == 8 ? 2 : -1;
    if (head < 0) {
        std::copy(digits.begin(), digits.end(), out);
        return int(digits.size());
    }
    int n = 0;
    for (int i = 0; i < int(digits.size()); ++i) {
        if (i == head || i == head + 3) out[n++] = '.';
        out[n++] = digits[i];
    }
    return n;
}

QString resultText(const char (&code)[2], qint32 date) {
    return QStringLiteral("%1 em %2/%3/%4")
        .arg(fromWindows1252(QByteArrayView(code, 2)))
        .arg(date % 100, 2, 10, QLatin1Char('0'))
        .arg(date / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(date / 10000);
}

bool EchoedRowApplier::result(QByteArrayView line) {
    qint64 rmId = 0;
    if (!recordNumber(trimmed(fieldBytes(line, 70, 60)), &rmId)) rmId = 0;
    const QDate date = recordDate(fieldBytes(line, 45, 8));
    // Checked before the run (RecordCheck.h): the line reaches its code.
    const char16_t c1 = fromWindows1252(line[67]), c2 = fromWindows1252(line[68]);
    if (!m_rules.codes.contains(c1, c2)) {
        notApplied(m_line, [&] { return unknownCodeText(line.sliced(67, 2)); });
        return true;
    }
    if (!date.isValid()) {
        notApplied(m_line, [] { return QStringLiteral("a data (45-52) não é uma data"); });
        return true;
    }
    HeldResult held{rmId, date.year() * 10000 + date.month() * 100 + date.day(), qint32(m_line),
                    {line[67], line[68]}, {}};
    const QByteArrayView account = fieldBytes(line, 33, 8);
    std::copy(account.begin(), account.end(), held.account);
    m_held.push_back(held);
    return m_held.size() < kMostHeld || applyHeld();
}

bool EchoedRowApplier::option(QStringView line) {
    const QDate date = recordDate(field(line, 45, 8));
    qint64 kind = 0;
    if (!date.isValid() || !recordNumber(field(line, 150, 1), &kind)) {
        notApplied(m_line, [] {
            return QStringLiteral("o tipo de opção (posição 150) não é um número");
        });
        return true;
    }
    const QString account = accountFromRecord(line);
    m_option.bindAll(date, kind, account);
    if (!run(m_option)) return false;
    if (m_db.changes() == 0)
        notApplied(m_line, [&] { return QStringLiteral("nenhum cliente tem a conta ") + account; });
    return true;
}

bool EchoedRowApplier::occurrence(QStringView line) {
    const QString account = accountFromRecord(line);
    m_occurrence.bindAll(QStringLiteral("30"), account);
    if (!run(m_occurrence)) return false;
    if (m_db.changes() == 0)
        notApplied(m_line, [&] {
            return QStringLiteral("a conta ") + account +
                   QStringLiteral(" não tem débito sem resposta");
        });
    return true;
}

// Applies the held results: first each on its own row, in RM_Id order, then those that answer
// their account's pending debit, in the file's order; true when the engine took them all.
bool EchoedRowApplier::applyHeld() {
    if (m_held.empty()) return true;
    // By RM_Id, then in the file's order (a line is one record's): sorted in place, with no
    // second copy of the records as a stable sort would take.
    std::sort(m_held.begin(), m_held.end(), [](const HeldResult& a, const HeldResult& b) {
        return a.rmId != b.rmId ? a.rmId < b.rmId : a.line < b.line;
    });
    const std::size_t total = m_held.size();
    std::vector<HeldResult> others;
    const HeldResult* answered = nullptr;  // the last result applied on its own row
    for (std::size_t i = 0; i < total; ++i) {
        const HeldResult& r = m_held[i];
        if (answered && answered->rmId == r.rmId) {
            second(*answered, r);
        } else {
            bool applied = false;
            if (!applyOwn(r, &applied)) return false;
            if (applied) answered = &r;
            else others.push_back(r);
        }
        if (m_tick && (i + 1) % kHeldPerTick == 0) m_tick(qint64(total - i - 1));
    }
    if (!applyFallbacksInFileOrder(others, [this](const HeldResult& r) { return applyToPending(r); }))
        return false;
    m_held.clear();
    if (m_tick) m_tick(0);
    return true;
}

bool EchoedRowApplier::applyOwn(const HeldResult& r, bool* applied) {
    *applied = false;
    if (r.rmId == 0 || !m_rules.sent.isRowSent(r.rmId)) return true;
    bindResult(m_own, r.code, r.date);
    m_own.bindInteger(3, m_nsa).bindInteger(5, r.rmId);
    char account[12];
    if (const int size = heldAccountUtf8(r.account, account); size >= 0)
        m_own.bindUtf8(6, QByteArrayView(account, size));
    else
        m_own.bindUtf8(6, heldAccount(r.account).toUtf8());
    if (!run(m_own)) return false;
    *applied = m_db.changes() > 0;
    if (*applied) stored(r.code);
    return true;
}

bool EchoedRowApplier::applyToPending(const HeldResult& r) {
    const QString account = heldAccount(r.account);
    m_pending.reset();
    m_pending.bindAll(account);
    qint64 rmId = 0;
    while (rmId == 0 && m_pending.next())
        if (m_rules.sent.isRowSent(m_pending.integer(0))) rmId = m_pending.integer(0);
    if (!m_pending.ok()) {
        m_error = m_pending.error();
        return false;
    }
    m_pending.reset();
    if (rmId == 0) {
        if (!m_rules.unapplied.wouldName(r.line)) {
            notApplied(r.line, [] { return QString(); });
            return true;
        }
        QString text;
        if (!noDebitText(r, account, &text)) return false;
        notApplied(r.line, [&] { return text; });
        return true;
    }
    bindResult(m_result, r.code, r.date);
    m_result.bindInteger(5, rmId);
    if (!run(m_result)) return false;
    stored(r.code);
    return true;
}

bool EchoedRowApplier::noDebitText(const HeldResult& r, const QString& account, QString* text) {
    m_client.reset();
    m_client.bindAll(account);
    const bool known = m_client.next() && m_client.integer(0) > 0;
    if (!m_client.ok()) {
        m_error = m_client.error();
        return false;
    }
    m_client.reset();
    if (!known) {
        *text = QStringLiteral("nenhum cliente tem a conta ") + account;
        return true;
    }
    *text = r.rmId == 0 ? QStringLiteral("70-129 não dão o número de um débito")
            : !m_rules.sent.isRowSent(r.rmId)
                ? QStringLiteral("o débito %1 é de um lote não enviado").arg(r.rmId)
                : QStringLiteral("o débito %1 não existe ou não é da conta %2").arg(r.rmId).arg(account);
    *text += QStringLiteral(", e a conta ") + account +
             QStringLiteral(" não tem débito sem resposta em lote enviado");
    return true;
}

void EchoedRowApplier::second(const HeldResult& first, const HeldResult& r) {
    if (first.date == r.date && first.code[0] == r.code[0] && first.code[1] == r.code[1]) return;
    notApplied(r.line, [&] {
        return QStringLiteral("o débito %1 já recebeu o resultado %2 na linha %3 deste arquivo")
            .arg(r.rmId)
            .arg(resultText(first.code, first.date))
            .arg(first.line);
    });
}

}  // namespace

std::unique_ptr<RowApplier> makeEchoedRowApplier(store::Database& db, const QString& fileName,
                                                 const ApplyRules& rules) {
    return std::make_unique<EchoedRowApplier>(db, fileName, rules);
}

}  // namespace zav::bankfiles
