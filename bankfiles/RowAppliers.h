#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "store/Database.h"

namespace zav::bankfiles {

struct BankProfile;
class ReturnCodes;
class ReturnCounts;
class SentLots;
class UnappliedRecords;

// What every record is checked against before it changes a row, read once for the run, and
// where the records that change nothing are named.
struct ApplyRules {
    const ReturnCodes& codes;      // the codes of the folder's bank
    const SentLots& sent;          // the rows a return may answer
    UnappliedRecords& unapplied;
    ReturnCounts* counts = nullptr;  // where the results stored are counted, when given
};

// How a return's B, C and F records find and change their rows: one applier per way a bank's
// records name them (BankProfile::resultMatch), behind this interface. RecordApplier reads the
// file's lines, keeps the header's NSA and hands each record to the profile's applier.
//
// Both update a debit row's result through the same statement, bound once with the file's name
// and set to each header's NSA as it is read. A result answers a debit row only when the row is
// its client's and belongs to a sent lot, and stores its code only when the code is one of the
// bank's; a record that changes nothing is named (ApplyRules::unapplied, by the line the reader
// gives) and the others go on; an engine failure ends the run (error()).
class RowApplier {
public:
    RowApplier(store::Database& db, const QString& fileName, const ApplyRules& rules);
    virtual ~RowApplier() = default;
    RowApplier(const RowApplier&) = delete;
    RowApplier& operator=(const RowApplier&) = delete;

    bool ok() const { return !m_error.isError(); }
    store::DbError error() const { return m_error; }
    // The NSA of the header just read, for the results that follow.
    void setNsa(qint32 nsa) {
        m_nsa = nsa;
        m_result.bind(3, nsa);
    }
    // The line of the record handed next (1-based).
    void setLine(qint64 line) { m_line = line; }

    // An F record's bytes as read; a B or C record decoded. False on an engine failure.
    virtual bool result(QByteArrayView line) = 0;
    virtual bool option(QStringView line) = 0;
    virtual bool occurrence(QStringView line) = 0;

    // An applier that holds results: room for count of them, those still held, their
    // application (before a record whose effect depends on them, and at the end) and the tick
    // it gives every few thousand applied.
    virtual void expectResults(qint64 /*count*/) {}
    virtual qint64 held() const { return 0; }
    virtual bool applyHeld() { return true; }
    virtual void onHeldApplied(std::function<void(qint64 stillHeld)> /*tick*/) {}

protected:
    // The statement's run; its failure kept as the run's error.
    bool run(store::Statement& statement);
    // After the appliers' statements are prepared: the engine's error when one of them is not.
    void checkPrepared(std::initializer_list<const store::Statement*> statements);
    // The record of `line` changed nothing; reason() says why, asked only when it is named.
    void notApplied(qint64 line, const std::function<QString()>& reason);
    // A held result's code (its bytes as read) and date (yyyymmdd) bound to ?1 and ?2 as the
    // engine's own text, without a QVariant per value.
    static void bindResult(store::Statement& st, const char (&code)[2], qint32 date);
    // A result with this code was stored on its row.
    void stored(const char (&code)[2]);

    store::Database& m_db;
    const ApplyRules& m_rules;
    qint32 m_nsa = 0;   // the NSA of the header just read
    qint64 m_line = 0;  // the line of the record being applied
    // ?1 return code, ?2 debit date, ?3 NSA, ?4 file name, ?5 RM_Id.
    store::Statement m_result;
    store::DbError m_error;

private:
    QString m_fileName;
};

// The most results an applier holds before it applies them: about 2 million, some 55 MB for
// Corvelta's, so that a return of ten million records costs no more memory than one of two; past
// it each batch is applied in RM_Id order, on its own pass over the table's pages.
inline constexpr std::size_t kMostHeld = std::size_t(1) << 21;

// Corvelta (ResultMatch::EchoedRow) and a real bank (ResultMatch::ClientKeys).
std::unique_ptr<RowApplier> makeEchoedRowApplier(store::Database& db, const QString& fileName,
                                                 const ApplyRules& rules);
std::unique_ptr<RowApplier> makeClientKeyApplier(store::Database& db, const QString& fileName,
                                                 const BankProfile& profile,
                                                 const ApplyRules& rules);

// Why a result with this code (68-69, as read) is not stored.
QString unknownCodeText(QByteArrayView code);

// ---- what both read of a record ------------------------------------------------------------

// A character of a decoded line or a byte of one read as it is: the rules below read either.
inline char16_t recordUnit(QChar c) { return c.unicode(); }
inline char16_t recordUnit(char c) { return static_cast<unsigned char>(c); }

// An eight-digit yyyymmdd field as a date; invalid when it holds anything else.
// Read digit by digit: the general date parser costs more than the update of the row.
template <typename View>
QDate recordDate(View text) {
    if (text.size() != 8) return {};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = recordUnit(text[i]);
        if (c < u'0' || c > u'9') return {};
        digits[i] = c - u'0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// A whole number written in digits only (the RM_Id echoed by an F record, a movement code).
template <typename View>
bool recordNumber(View text, qint64* value) {
    if (text.isEmpty() || text.size() > 18) return false;
    qint64 v = 0;
    for (auto c : text) {
        if (recordUnit(c) < u'0' || recordUnit(c) > u'9') return false;
        v = v * 10 + (recordUnit(c) - u'0');
    }
    *value = v;
    return true;
}

// Results that answered no row of their own, applied to their client's pending debit after all
// the others and in the file's order, so that a fallback never takes a debit another result names.
template <typename Held, typename Apply>
bool applyFallbacksInFileOrder(std::vector<Held>& fallbacks, Apply apply) {
    std::sort(fallbacks.begin(), fallbacks.end(), [](const Held& a, const Held& b) { return a.line < b.line; });
    for (const Held& r : fallbacks)
        if (!apply(r)) return false;
    return true;
}

}  // namespace zav::bankfiles
