#include "bankfiles/RecordApplier.h"

#include <QDate>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ReturnIdentity.h"
#include "bankfiles/ReturnMatch.h"
#include "bankfiles/TextFile.h"

#include <algorithm>
#include <vector>

namespace zav::bankfiles {

namespace {

// How many held results are applied between two calls of the caller's tick.
constexpr qsizetype kHeldPerTick = 4096;

// A character of a decoded line or a byte of one read as it is: the rules below read either.
inline char16_t unit(QChar c) { return c.unicode(); }
inline char16_t unit(char c) { return static_cast<unsigned char>(c); }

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

// An eight-digit yyyymmdd field as a date; invalid when it holds anything else.
// Read digit by digit: the general date parser costs more than the update of the row.
template <typename View>
QDate fileDate(View text) {
    if (text.size() != 8)
        return {};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return {};
        digits[i] = c - u'0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// A whole number written in digits only (the RM_Id echoed by an F record, a movement code).
template <typename View>
bool digitsValue(View text, qint64* value) {
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (auto c : text) {
        if (unit(c) < u'0' || unit(c) > u'9')
            return false;
        v = v * 10 + (unit(c) - u'0');
    }
    *value = v;
    return true;
}

}  // namespace

class RecordApplier::Impl {
public:
    Impl(store::Database& db, const QString& fileName, const BankProfile& profile)
        : m_db(db), m_fileName(fileName), m_profile(profile), m_matcher(db, profile) {
        m_result = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_Dta_Debito = ?2, "
            "RM_Dta_Processamento = ?2, RM_NSA_Ret = ?3, RM_Nm_Arq_Ret = ?4 WHERE RM_Id = ?5"));
        m_option = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = "
            "(SELECT rowid FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?3 ORDER BY rowid LIMIT 1)"));
        m_occurrence = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = "
            "(SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?2 AND "
            "(RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') ORDER BY RM_Id LIMIT 1)"));
        m_optionRow = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = ?3"));
        m_occurrenceRow = db.prepare(
            QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = ?2"));
        if (!m_result.isValid() || !m_option.isValid() || !m_occurrence.isValid() ||
            !m_optionRow.isValid() || !m_occurrenceRow.isValid())
            m_error = db.lastError();
        // The file's name and sequence number are the same for every record: bound once (a
        // binding lasts from one run of the statement to the next).
        m_result.bind(3, m_nsa).bind(4, m_fileName);
    }

    bool ok() const { return !m_error.isError(); }
    store::DbError error() const { return m_error; }

    // Room for the results the file holds (its F records), taken at once.
    void expectResults(qint64 count) {
        if (m_profile.isCorvelta() && count > 0) m_held.reserve(std::size_t(count));
    }
    // Results read and not applied yet.
    qint64 held() const { return qint64(m_held.size()); }
    // Called every few thousand results applied from the hold, with those still held.
    void onHeldApplied(std::function<void(qint64 stillHeld)> tick) { m_tick = std::move(tick); }

    // One line of the file, as read.
    bool apply(QByteArrayView bytes) {
        // Only the records that make a return's identity are applied: a record type applied
        // here must be one there, or a file differing in it would be taken for one applied.
        if (bytes.isEmpty() || !ReturnIdentity::isApplied(bytes.front()))
            return true;
        const char type = bytes.front();
        if (type == 'F' && m_profile.isCorvelta()) return holdResult(bytes);
        if (type != 'F' && type != 'B' && !applyHeld()) return false;
        const QString line = fromWindows1252(bytes);
        switch (type) {
            case 'A':
                m_nsa = qint32(fieldValue(field(line, 74, 6)));
                m_result.bind(3, m_nsa);
                return true;
            case 'F':
                return applyProfileResult(line);
            case 'B':
                return applyOption(line);
            case 'C':
                return applyOccurrence(line);
            default:
                return true;
        }
    }

    // Applies the held results, in RM_Id order; true when the engine took them all.
    bool applyHeld() {
        if (m_held.empty()) return true;
        std::stable_sort(m_held.begin(), m_held.end(),
                         [](const HeldResult& a, const HeldResult& b) { return a.rmId < b.rmId; });
        const std::size_t total = m_held.size();
        for (std::size_t i = 0; i < total; ++i) {
            const HeldResult& r = m_held[i];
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
            if (!run(m_result)) return false;
            if (m_tick && (i + 1) % kHeldPerTick == 0) m_tick(qint64(total - i - 1));
        }
        m_held.clear();
        if (m_tick) m_tick(0);
        return true;
    }

private:
    // A Corvelta F checked and waiting for its turn: the row, the debit's date, the code.
    struct HeldResult {
        qint64 rmId;
        qint32 date;  // yyyymmdd, a valid date
        char16_t code[2];
    };
    static_assert(sizeof(HeldResult) == 16);

    bool run(store::Statement& statement) {
        if (statement.exec())
            return true;
        m_error = statement.error();
        return false;
    }

    bool matcherFailed() {
        m_error = m_matcher.error();
        return false;
    }

    // Corvelta's F, read from its bytes: the row it echoes (70-129), its date (45-52) and its
    // code (68-69), held for applyHeld().
    bool holdResult(QByteArrayView line) {
        qint64 rmId = 0;
        if (!digitsValue(trimmed(fieldBytes(line, 70, 60)), &rmId))
            return true;
        const QDate date = fileDate(fieldBytes(line, 45, 8));
        if (!date.isValid())
            return true;
        // The RM_Id field held a digit, so the line holds both bytes of 68-69.
        m_held.push_back({rmId, date.year() * 10000 + date.month() * 100 + date.day(),
                          {fromWindows1252(line[67]), fromWindows1252(line[68])}});
        return true;
    }

    // A real bank's F: the RM_Id it echoes when that debit row is the record's client's, else
    // the client's unanswered debit of its latest lot (ReturnMatch.h).
    bool applyProfileResult(QStringView line) {
        const QDate date = fileDate(field(line, 45, 8));
        if (!date.isValid())
            return true;
        qint64 echoed = 0;
        if (!digitsValue(QStringView(field(line, 70, m_profile.companyUseLength)).trimmed(),
                         &echoed))
            echoed = 0;
        const QString code = field(line, 68, 2);
        if (echoed > 0) {
            // Answered as echoed only when that row is the record's client's.
            bool theirs = false;
            if (!m_matcher.isRecordsRow(line, echoed, &theirs)) return matcherFailed();
            if (theirs) {
                m_result.bind(1, code).bind(2, date).bind(5, echoed);
                return run(m_result);
            }
        }
        qint64 rmId = 0;
        if (!m_matcher.debitRow(line, &rmId)) return matcherFailed();
        if (rmId == 0) return true;
        m_result.bind(1, code).bind(2, date).bind(5, rmId);
        return run(m_result);
    }

    bool applyOption(QStringView line) {
        if (!m_profile.isCorvelta()) {
            const QDate date = fileDate(field(line, 45, 8));
            qint64 kind = 0;
            if (!date.isValid() ||
                !digitsValue(field(line, m_profile.optionKindPosition, 1), &kind))
                return true;
            const ReturnMatcher::Client* client = nullptr;
            if (!m_matcher.client(line, &client)) return matcherFailed();
            if (!client) return true;
            m_optionRow.reset();
            m_optionRow.bindAll(date, kind, client->rowid);
            return run(m_optionRow);
        }
        const QDate date = fileDate(field(line, 45, 8));
        qint64 kind = 0;
        if (!date.isValid() || !digitsValue(field(line, 150, 1), &kind))
            return true;
        m_option.bindAll(date, kind, accountFromRecord(line));
        return run(m_option);
    }

    bool applyOccurrence(QStringView line) {
        if (!m_profile.isCorvelta()) {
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
        m_occurrence.bindAll(QStringLiteral("30"), accountFromRecord(line));
        return run(m_occurrence);
    }

    store::Database& m_db;
    QString m_fileName;
    const BankProfile& m_profile;
    ReturnMatcher m_matcher;
    qint32 m_nsa = 0;  // the NSA of the last header read; 0 before any
    store::Statement m_result;
    store::Statement m_option;
    store::Statement m_occurrence;
    store::Statement m_optionRow;      // a real bank's B: the client found by its keys
    store::Statement m_occurrenceRow;  // a real bank's C: the debit row found
    store::DbError m_error;
    std::vector<HeldResult> m_held;  // Corvelta's F records read since the last application
    std::function<void(qint64)> m_tick;
};

RecordApplier::RecordApplier(store::Database& db, const QString& fileName,
                             const BankProfile& profile)
    : m(std::make_unique<Impl>(db, fileName, profile)) {}
RecordApplier::~RecordApplier() = default;
bool RecordApplier::ok() const { return m->ok(); }
store::DbError RecordApplier::error() const { return m->error(); }
void RecordApplier::expectResults(qint64 count) { m->expectResults(count); }
qint64 RecordApplier::held() const { return m->held(); }
void RecordApplier::onHeldApplied(std::function<void(qint64)> tick) {
    m->onHeldApplied(std::move(tick));
}
bool RecordApplier::apply(QByteArrayView line) { return m->apply(line); }
bool RecordApplier::applyHeld() { return m->applyHeld(); }

}  // namespace zav::bankfiles
