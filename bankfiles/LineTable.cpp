#include "bankfiles/LineTable.h"

#include <QElapsedTimer>

#include <algorithm>

#include "bankfiles/Layout.h"

namespace zav::bankfiles {

namespace {

constexpr qint64 kCountModulus = 1000000;              // 6 digits at 2-7
constexpr qint64 kTotalModulus = 100000000000000000;   // 17 digits at 8-24

// The value of a numeric field of a line held as bytes (1-based position); leading blanks
// skipped, then the digits up to the first other character.
qint64 numberAt(QByteArrayView line, int position, int length) {
    qint64 value = 0;
    qsizetype i = position - 1;
    const qsizetype end = std::min<qsizetype>(line.size(), i + length);
    while (i < end && line[i] == ' ') ++i;
    for (; i < end && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
    return value;
}

QString grouped(qint64 value) {
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return digits;
}

QString amount(qint64 centavos) {
    return grouped(centavos / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

void FileCheck::fault(qint64 line, const QString& reason) {
    if (m_badLine != 0)
        return;
    m_badLine = line;
    m_reason = reason;
}

void FileCheck::add(QByteArrayView line) {
    ++m_lines;
    if (line.size() != kRecordLength)
        fault(m_lines, QStringLiteral("linha %1 com %2 caracteres (devem ser 150)")
                           .arg(grouped(m_lines), grouped(line.size())));
    if (m_lines == 1 && (line.isEmpty() || line[0] != 'A'))
        fault(1, QStringLiteral("linha 1 não é um header (A)"));
    if (!line.isEmpty() && (line[0] == 'E' || line[0] == 'F'))
        m_total = (m_total + numberAt(line, 53, 15)) % kTotalModulus;
    m_last = line.toByteArray();
}

void FileCheck::finish() {
    m_finished = true;
    if (m_lines == 0) {
        fault(0, QStringLiteral("arquivo vazio"));
        m_badLine = -1;
        return;
    }
    const QString last = grouped(m_lines);
    if (m_last.isEmpty() || m_last[0] != 'Z') {
        fault(m_lines, QStringLiteral("linha %1, a última, não é um trailler (Z)").arg(last));
        return;
    }
    const qint64 count = numberAt(m_last, 2, 6);
    if (count != m_lines % kCountModulus)
        fault(m_lines, QStringLiteral("linha %1, o trailler informa %2 registros e o arquivo tem %3")
                           .arg(last, grouped(count), grouped(m_lines)));
    const qint64 total = numberAt(m_last, 8, 17);
    if (total != m_total)
        fault(m_lines,
              QStringLiteral("linha %1, o trailler informa o valor total %2 e o arquivo soma %3")
                  .arg(last, amount(total), amount(m_total)));
}

QString FileCheck::text() const {
    if (!m_finished)
        return QStringLiteral("Verificando o arquivo...");
    if (m_badLine == 0)
        return QStringLiteral("Arquivo bem formado: %1 registros de 150 caracteres, header, "
                              "trailler e totais conferem.")
            .arg(grouped(m_lines));
    return QStringLiteral("Arquivo mal formado: ") + m_reason + QLatin1Char('.');
}

LineTableLoad::LineTableLoad(store::Database& db, const QString& path) : m_db(db) {
    m_file.setFileName(path);
}

LineTableLoad::~LineTableLoad() {
    m_insert = store::Statement();
    m_transaction.reset();  // rolls back an unfinished load
}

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
        return fail(QString::number(int(m_file.error())) + QStringLiteral(" - ") +
                    m_file.errorString());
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
        if (!m_reader->readLine(line)) {
            if (m_reader->hasError())
                return fail(QString::number(int(m_file.error())) + QStringLiteral(" - ") +
                            m_reader->errorString()) || true;
            m_check.finish();
            m_insert = store::Statement();
            if (!m_transaction->commit())
                return fail(m_db.lastError().text()) || true;
            m_transaction.reset();
            m_file.close();
            m_done = true;
            return true;
        }
        m_check.add(line);
        m_insert.reset();
        if (!m_insert.bindAll(fromWindows1252(line)).exec())
            return fail(m_insert.error().text()) || true;
        if (milliseconds >= 0 && n % 256 == 0 && timer.elapsed() >= milliseconds)
            return false;
    }
}

bool LineTableLoad::finish() { return step(-1) && !failed(); }

}  // namespace zav::bankfiles
