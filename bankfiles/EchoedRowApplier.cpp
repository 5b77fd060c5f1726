#include "bankfiles/RowAppliers.h"

#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"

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

// Corvelta's records. An F names its row by RM_Id, ZAV_Remessas's key: each changes that row
// alone, whatever came before it. They are checked as they are read and held, then applied in
// RM_Id order, the order of the table's pages, so that each page is read and written once,
// whatever the order the bank lists them in (a page read and written again for most records
// when it is not the table's: a lot whose rows were added over time, a bank's own order). The
// held results are applied before any record whose effect depends on what the earlier ones did
// (a C marks the account's first debit still unanswered) and before a header (a new NSA), and
// at the end; among themselves they keep the file's order for one RM_Id (the sort is stable),
// so the last result of a row is the one it keeps, as read one by one. B and C name the client
// by its account as stored (Layout.h accountFromRecord).
class EchoedRowApplier final : public RowApplier {
public:
    EchoedRowApplier(store::Database& db, const QString& fileName) : RowApplier(db, fileName) {
        m_option = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = "
            "(SELECT rowid FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?3 ORDER BY rowid LIMIT 1)"));
        m_occurrence = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = "
            "(SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?2 AND "
            "(RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') ORDER BY RM_Id LIMIT 1)"));
        checkPrepared({&m_result, &m_option, &m_occurrence});
    }

    void expectResults(qint64 count) override {
        if (count > 0) m_held.reserve(std::size_t(count));
    }
    qint64 held() const override { return qint64(m_held.size()); }
    void onHeldApplied(std::function<void(qint64)> tick) override { m_tick = std::move(tick); }

    // The row it echoes (70-129), its date (45-52) and its code (68-69), read from its bytes
    // and held for applyHeld().
    bool result(QByteArrayView line) override {
        qint64 rmId = 0;
        if (!recordNumber(trimmed(fieldBytes(line, 70, 60)), &rmId)) return true;
        const QDate date = recordDate(fieldBytes(line, 45, 8));
        if (!date.isValid()) return true;
        // The RM_Id field held a digit, so the line holds both bytes of 68-69.
        m_held.push_back({rmId, date.year() * 10000 + date.month() * 100 + date.day(),
                          {fromWindows1252(line[67]), fromWindows1252(line[68])}});
        return true;
    }

    bool option(QStringView line) override {
        const QDate date = recordDate(field(line, 45, 8));
        qint64 kind = 0;
        if (!date.isValid() || !recordNumber(field(line, 150, 1), &kind)) return true;
        m_option.bindAll(date, kind, accountFromRecord(line));
        return run(m_option);
    }

    bool occurrence(QStringView line) override {
        m_occurrence.bindAll(QStringLiteral("30"), accountFromRecord(line));
        return run(m_occurrence);
    }

    bool applyHeld() override;

private:
    // An F checked and waiting for its turn: the row, the debit's date, the code.
    struct HeldResult {
        qint64 rmId;
        qint32 date;  // yyyymmdd, a valid date
        char16_t code[2];
    };
    static_assert(sizeof(HeldResult) == 16);

    bool applyOne(const HeldResult& r);

    store::Statement m_option;
    store::Statement m_occurrence;
    std::vector<HeldResult> m_held;  // the F records read since the last application
    std::function<void(qint64)> m_tick;
};

// Applies the held results, in RM_Id order; true when the engine took them all.
bool EchoedRowApplier::applyHeld() {
    if (m_held.empty()) return true;
    std::stable_sort(m_held.begin(), m_held.end(),
                     [](const HeldResult& a, const HeldResult& b) { return a.rmId < b.rmId; });
    const std::size_t total = m_held.size();
    for (std::size_t i = 0; i < total; ++i) {
        if (!applyOne(m_held[i])) return false;
        if (m_tick && (i + 1) % kHeldPerTick == 0) m_tick(qint64(total - i - 1));
    }
    m_held.clear();
    if (m_tick) m_tick(0);
    return true;
}

// Bound as the engine's own integer and text, without a QVariant per value.
bool EchoedRowApplier::applyOne(const HeldResult& r) {
    // The date as stored, "yyyy-MM-dd", from its digits.
    char date[10];
    for (int d = 3, v = r.date / 10000; d >= 0; --d, v /= 10) date[d] = char('0' + v % 10);
    date[4] = date[7] = '-';
    for (int d = 6, v = r.date / 100 % 100; d >= 5; --d, v /= 10) date[d] = char('0' + v % 10);
    for (int d = 9, v = r.date % 100; d >= 8; --d, v /= 10) date[d] = char('0' + v % 10);
    if (r.code[0] < 0x80 && r.code[1] < 0x80) {
        const char code[2] = {char(r.code[0]), char(r.code[1])};
        m_result.bindUtf8(1, QByteArrayView(code, 2));
    } else {
        m_result.bindUtf8(1, QStringView(r.code, 2).toUtf8());
    }
    m_result.bindUtf8(2, QByteArrayView(date, 10)).bindInteger(5, r.rmId);
    return run(m_result);
}

}  // namespace

std::unique_ptr<RowApplier> makeEchoedRowApplier(store::Database& db, const QString& fileName) {
    return std::make_unique<EchoedRowApplier>(db, fileName);
}

}  // namespace zav::bankfiles
