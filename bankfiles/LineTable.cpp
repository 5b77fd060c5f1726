/*
 * Reads a file line by line, judging its form and storing its lines in ZAV_Linha in the same pass.
 * Each line goes to the checks first and then to the insert; once the lines run out, the checks
 * are closed and the transaction is committed. The verdict on the form does not stop the load: a
 * badly formed file is stored too, and failed() speaks of file and database errors.
 */
#include "bankfiles/LineTable.h"

#include <QElapsedTimer>

#include <algorithm>

#include "bankfiles/Layout.h"
#include "lots/Money.h"
#include "store/ErrorText.h"

namespace zav::bankfiles {

using lots::groupThousands;

// Keeps the first fault and drops later ones, so the order of the calls decides which reason the
// user reads.
void FileCheck::fault(qint64 line, const QString& reason) {
    if (m_badLine != 0)
        return;
    m_badLine = line;
    m_reason = reason;
}

void FileCheck::add(QByteArrayView line) {
    ++m_lines;
    // The length is tested before the header, so a first line that is both short and not an A is
    // reported for its length.
    if (line.size() != kRecordLength)
        fault(m_lines, QStringLiteral("linha %1 com %2 caracteres (devem ser 150)")
                           .arg(groupThousands(m_lines), groupThousands(line.size())));
    if (m_lines == 1 && (line.isEmpty() || line[0] != 'A'))
        fault(1, QStringLiteral("linha 1 não é um header (A)"));
    m_totals.add(line);
    // Any line may prove to be the last, so a copy is kept for finish(); the view refers to a
    // buffer the caller reuses.
    m_last = line.toByteArray();
}

void FileCheck::finish() {
    m_finished = true;
    if (m_lines == 0) {
        fault(0, QStringLiteral("arquivo vazio"));
        m_badLine = -1;
        return;
    }
    const QString last = groupThousands(m_lines);
    if (m_last.isEmpty() || m_last[0] != 'Z') {
        fault(m_lines, QStringLiteral("linha %1, a última, não é um trailler (Z)").arg(last));
        return;
    }
    const TrailerTotals::Verdict trailer = m_totals.check(m_last);
    // The count is tested before the amount, so when both differ the message gives the count.
    if (!trailer.countMatches())
        fault(m_lines, QStringLiteral("linha %1, o trailler informa %2 registros e o arquivo tem %3")
                           .arg(last,
                                trailer.countReadable
                                    ? groupThousands(trailer.declaredCount)
                                    : QLatin1Char('"') + QString::fromLatin1(trailer.countField) +
                                          QLatin1Char('"'),
                                groupThousands(m_lines)));
    // A well-formed trailer gives its total: blanks there are no number.
    if (!trailer.amountGiven || !trailer.amountMatches())
        fault(m_lines, QStringLiteral("linha %1, ").arg(last) + trailer.amountText());
}

QString FileCheck::text() const {
    if (!m_finished)
        return QStringLiteral("Verificando o arquivo...");
    if (m_badLine == 0)
        return QStringLiteral("Arquivo bem formado: %1 registros de 150 caracteres, header, "
                              "trailler e totais conferem.")
            .arg(groupThousands(m_lines));
    return QStringLiteral("Arquivo mal formado: ") + m_reason + QLatin1Char('.');
}

LineTableLoad::LineTableLoad(store::Database& db, const QString& path) : m_db(db) {
    m_file.setFileName(path);
}

LineTableLoad::~LineTableLoad() {
    // The insert statement is released before its transaction ends, here as in fail() and before
    // the commit.
    m_insert = store::Statement();
    m_transaction.reset();  // rolls back an unfinished load
}

// Ends the load for good: with m_done set, later steps do no work. The false it returns is
// start()'s own result; step() turns it into true with "|| true", since there true means nothing
// is left to do.
bool LineTableLoad::fail(const QString& error) {
    m_error = error;
    m_done = true;
    m_insert = store::Statement();
    if (m_transaction)
        m_transaction->rollback();
    m_transaction.reset();
    return false;
}

bool LineTableLoad::start() {
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(store::fileErrorText(m_file));
    m_transaction = std::make_unique<store::Transaction>(m_db);
    if (!m_transaction->isActive())
        return fail(m_db.lastError().text());
    if (!m_db.exec(QStringLiteral("DELETE FROM ZAV_Linha")))
        return fail(m_db.lastError().text());
    m_insert = m_db.prepare(QStringLiteral("INSERT INTO ZAV_Linha (Linha) VALUES (?1)"));
    if (!m_insert.isValid())
        return fail(m_db.lastError().text());
    m_reader = std::make_unique<LineReader>(m_file);
    return true;
}

bool LineTableLoad::step(int milliseconds) {
    if (m_done)
        return true;
    if (!m_reader)
        return fail(QStringLiteral("0 - carga não iniciada"));
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    for (int n = 1;; ++n) {
        // No line means either the end of the file or a reading error, so the error is ruled out
        // before the check is closed and the load committed.
        if (!m_reader->readLine(line)) {
            if (m_reader->hasError())
                return fail(store::errorText(int(m_file.error()), m_reader->errorString())) ||
                       true;
            m_check.finish();
            if (m_bankCheck) m_bankCheck->finish();
            m_insert = store::Statement();
            if (!m_transaction->commit())
                return fail(m_db.lastError().text()) || true;
            m_transaction.reset();
            m_file.close();
            m_done = true;
            return true;
        }
        m_check.add(line);
        if (m_bankCheck) m_bankCheck->add(line);
        // One prepared statement serves all the lines, so it is reset before the next line is
        // bound.
        m_insert.reset();
        if (!m_insert.bindAll(fromWindows1252(line)).exec())
            return fail(m_insert.error().text()) || true;
        // The clock is read once every 256 lines, so a step(0) still stores 256 lines before it
        // pauses. A negative time never pauses, which is how finish() runs to the end.
        if (milliseconds >= 0 && n % 256 == 0 && timer.elapsed() >= milliseconds)
            return false;
    }
}

bool LineTableLoad::finish() { return step(-1) && !failed(); }

}  // namespace zav::bankfiles
