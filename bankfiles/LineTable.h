#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

#include "bankfiles/RemittanceCheck.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/Trailer.h"
#include "store/Database.h"

namespace zav::bankfiles {

// Whether a file is a well-formed debit file: every line 150 characters, a header (A) first and a
// trailer (Z) last, the trailer's record count (2-7) and total value (8-24) equal to the file's
// own (TrailerTotals: its number of lines and the sum of the amounts of its E and F records).
class FileCheck {
public:
    void add(QByteArrayView line);
    // After the last line.
    void finish();

    bool wellFormed() const { return m_finished && m_badLine == 0; }
    qint64 lines() const { return m_lines; }
    // The first line that is not as it should be (1-based; 0 when none).
    qint64 badLine() const { return m_badLine; }
    // "Arquivo bem formado: ..." or "Arquivo mal formado: linha N ...".
    QString text() const;

private:
    void fault(qint64 line, const QString& reason);

    qint64 m_lines = 0;
    TrailerTotals m_totals;
    QByteArray m_last;
    bool m_finished = false;
    qint64 m_badLine = 0;
    QString m_reason;
};

// Fills the scratch table ZAV_Linha with the lines of one file, in file order, one transaction
// from the emptying of the table to the last line, and checks the file on the way. It works in
// steps, so that a window stays usable while a large file loads:
//
//   LineTableLoad load(db, path);
//   if (!load.start()) ...;            // the table is emptied inside the transaction
//   while (!load.step(20)) ...;        // about 20 ms of lines a step; true once committed
//
// A failure rolls the transaction back (the table keeps what it held before) and is kept as
// "number - description". The file is opened read-only.
class LineTableLoad {
public:
    LineTableLoad(store::Database& db, const QString& path);
    ~LineTableLoad();

    // Also gives every line to the bank's check (a remittance shown in the viewer); finished with
    // the load. Set before start().
    void setBankCheck(RemittanceCheck* check) { m_bankCheck = check; }

    bool start();
    // Stores lines for about `milliseconds`; true when the whole file is stored and committed
    // (or the load failed: see failed()).
    bool step(int milliseconds);
    // Stores the rest at once.
    bool finish();

    bool done() const { return m_done; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    qint64 lines() const { return m_check.lines(); }
    const FileCheck& check() const { return m_check; }

private:
    bool fail(const QString& error);

    store::Database& m_db;
    QFile m_file;
    std::unique_ptr<LineReader> m_reader;
    std::unique_ptr<store::Transaction> m_transaction;
    store::Statement m_insert;
    FileCheck m_check;
    RemittanceCheck* m_bankCheck = nullptr;
    bool m_done = false;
    QString m_error;
};

}  // namespace zav::bankfiles
