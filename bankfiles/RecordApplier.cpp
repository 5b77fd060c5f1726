#include "bankfiles/RecordApplier.h"

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RecordCheck.h"
#include "bankfiles/ReturnCounts.h"
#include "bankfiles/ReturnIdentity.h"
#include "bankfiles/RowAppliers.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/UnappliedRecords.h"

namespace zav::bankfiles {

QString unknownCodeText(QByteArrayView code) {
    return QStringLiteral("o código de retorno \"") + printableRecord(code) +
           QStringLiteral("\" não é da tabela de códigos do banco");
}

RowApplier::RowApplier(store::Database& db, const QString& fileName, const ApplyRules& rules)
    : m_db(db), m_rules(rules), m_fileName(fileName) {
    m_result = db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_Dta_Debito = ?2, "
        "RM_Dta_Processamento = ?2, RM_NSA_Ret = ?3, RM_Nm_Arq_Ret = ?4 WHERE RM_Id = ?5"));
    // The file's name and sequence number are the same for every record: bound once (a
    // binding lasts from one run of the statement to the next); 0 before any header.
    m_result.bind(3, qint32(0)).bind(4, m_fileName);
}

bool RowApplier::run(store::Statement& statement) {
    if (statement.exec()) return true;
    m_error = statement.error();
    return false;
}

void RowApplier::notApplied(qint64 line, const std::function<QString()>& reason) {
    m_rules.unapplied.add(line, m_rules.unapplied.wouldName(line) ? reason() : QString());
}

void RowApplier::bindResult(store::Statement& st, const char (&code)[2], qint32 date) {
    // The date as stored, "yyyy-MM-dd", from its digits.
    char text[10];
    for (int d = 3, v = date / 10000; d >= 0; --d, v /= 10) text[d] = char('0' + v % 10);
    text[4] = text[7] = '-';
    for (int d = 6, v = date / 100 % 100; d >= 5; --d, v /= 10) text[d] = char('0' + v % 10);
    for (int d = 9, v = date % 100; d >= 8; --d, v /= 10) text[d] = char('0' + v % 10);
    if (static_cast<unsigned char>(code[0]) < 0x80 && static_cast<unsigned char>(code[1]) < 0x80)
        st.bindUtf8(1, QByteArrayView(code, 2));
    else
        st.bindUtf8(1, fromWindows1252(QByteArrayView(code, 2)).toUtf8());
    st.bindUtf8(2, QByteArrayView(text, 10));
}

void RowApplier::stored(const char (&code)[2]) {
    if (m_rules.counts) m_rules.counts->answered(code);
}

void RowApplier::checkPrepared(std::initializer_list<const store::Statement*> statements) {
    for (const store::Statement* statement : statements) {
        if (!statement->isValid()) {
            m_error = m_db.lastError();
            return;
        }
    }
}

RecordApplier::RecordApplier(store::Database& db, const QString& fileName,
                             const BankProfile& profile, const ApplyRules& rules)
    : m(profile.resultMatch == ResultMatch::EchoedRow
            ? makeEchoedRowApplier(db, fileName, rules)
            : makeClientKeyApplier(db, fileName, profile, rules)) {}

RecordApplier::~RecordApplier() = default;
bool RecordApplier::ok() const { return m->ok(); }
store::DbError RecordApplier::error() const { return m->error(); }
void RecordApplier::expectResults(qint64 count) { m->expectResults(count); }
qint64 RecordApplier::held() const { return m->held(); }
void RecordApplier::onHeldApplied(std::function<void(qint64)> tick) {
    m->onHeldApplied(std::move(tick));
}
bool RecordApplier::applyHeld() { return m->applyHeld(); }

bool RecordApplier::apply(QByteArrayView bytes, qint64 lineNumber) {
    m->setLine(lineNumber);
    // Only the records that make a return's identity are applied: a record type applied here
    // must be one there, or a file differing in it would be taken for one applied.
    if (bytes.isEmpty() || !ReturnIdentity::isApplied(bytes.front())) return true;
    const char type = bytes.front();
    if (type == 'F') return m->result(bytes);
    // A result held may be the one a C or a header's NSA depends on.
    if (type != 'B' && !m->applyHeld()) return false;
    const QString line = fromWindows1252(bytes);
    switch (type) {
        case 'A':
            m->setNsa(qint32(fieldValue(field(line, 74, 6))));
            return true;
        case 'B':
            return m->option(line);
        case 'C':
            return m->occurrence(line);
        default:
            return true;
    }
}

}  // namespace zav::bankfiles
