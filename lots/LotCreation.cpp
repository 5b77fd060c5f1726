#include "lots/LotCreation.h"

#include "store/RowCount.h"
#include "store/ServerLock.h"
#include "store/StatementProgress.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zav::lots {

using store::Database;
using store::DbError;
using store::Statement;

std::optional<qint64> proposeLotNumber(Database& db, DbError* error) {
    Statement st = db.prepare(QStringLiteral("SELECT max(RM_NSA_Rem) FROM ZAV_Remessas"));
    const bool row = st.next();
    if (!st.ok()) {
        if (error) *error = st.error();
        return std::nullopt;
    }
    if (error) *error = DbError{};
    if (!row || st.isNull(0)) return 1;
    return st.integer(0) + 1;
}

std::optional<qint32> readLotNumber(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return 1;
    bool ok = false;
    const double value = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double whole = std::round(value);  // half away from zero
    if (whole < 1 || whole > 2147483647.0) return std::nullopt;
    return qint32(whole);
}

bool lotExists(Database& db, qint32 lot) {
    Statement st = db.prepare(QStringLiteral("SELECT 1 FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 LIMIT 1"));
    st.bind(1, lot);
    return st.next();
}

LotSource LotSource::allClients() {
    LotSource s = selectedClients();
    s.markAllClients = true;
    return s;
}

LotSource LotSource::selectedClients() {
    LotSource s;
    s.kind = Kind::SelectedClients;
    s.refusal = noClientsRefusal();
    return s;
}

LotSource LotSource::repeatLot(qint32 earlierLot, bool copyAmounts) {
    LotSource s;
    s.kind = Kind::EarlierLot;
    s.earlierLot = earlierLot;
    s.copyAmounts = copyAmounts;
    s.emptyCnpj = QStringLiteral("0");
    s.refusal = noEarlierRowsRefusal();
    s.asksToCopyAmounts = true;
    s.showsProgress = false;
    return s;
}

QString noClientsRefusal() {
    return QStringLiteral("Não há clientes selecionados para") + QStringLiteral("geração de lote...");
}

QString noEarlierRowsRefusal() {
    return QStringLiteral("Não há parâmentros válidos para") + QStringLiteral("execução da rotina...");
}

QString copyAmountsQuestion() {
    return QStringLiteral("Deseja repetir no novo lote,\ros mesmos valores do lote anterior?");
}

QString progressText(qint64 written, qint64 total) {
    return QStringLiteral("Gerando... Reg: %1 de %2").arg(written).arg(total);
}

namespace {

// The values of a new row: ?3 company, ?4 lot, ?5 movement, ?6 date, ?7 time, ?9 the text for a
// missing CPF/CNPJ (null: left empty). The clients are read in one pass and sorted by account
// ("+": a walk of the account index would fetch each client from a random page); an earlier
// lot's rows (?8 its number, ?10 copy amounts) a block of its row numbers (?1 .. ?2) at a time;
// a cancellation of an earlier lot's debits names each debit's scheduling number.
const char* const kFromClients =
    "INSERT OR IGNORE INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp,"
    " RM_CNPJ_CPF, RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao, RM_Agencia)"
    " SELECT ?3, ?4, CL_Cta_Corrente, coalesce(CL_Id_Emp, ''),"
    " CASE WHEN coalesce(CL_CNPJ_CPF, '') = '' THEN coalesce(?9, CL_CNPJ_CPF) ELSE CL_CNPJ_CPF END,"
    " ?5, ?6, ?7, CL_Agencia"
    " FROM ZAV_Clientes WHERE CL_Selecionado = 'SIM'"
    " ORDER BY +CL_Cta_Corrente, rowid";
const QString kFromLot = QStringLiteral(
    "INSERT OR IGNORE INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp,"
    " RM_CNPJ_CPF, RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao, RM_Vlr_Debito, RM_Agencia,"
    " RM_Agendamento)"
    " SELECT ?3, ?4, RM_Cta_Corrente, coalesce(RM_Id_Emp, ''),"
    " CASE WHEN coalesce(RM_CNPJ_CPF, '') = '' THEN coalesce(?9, RM_CNPJ_CPF) ELSE RM_CNPJ_CPF END,"
    " ?5, ?6, ?7, CASE WHEN ?10 THEN RM_Vlr_Debito END, RM_Agencia,"
    " CASE WHEN CAST(?5 AS INTEGER) = 1 THEN %1 END"
    " FROM ZAV_Remessas WHERE RM_NSA_Rem = ?8 AND RM_Id BETWEEN ?1 AND ?2"
    " ORDER BY RM_Id").arg(QLatin1String(kSchedulingNumberSql));

struct Range {
    qint64 count = 0, first = 0, last = -1;
};

// A step's failure: the error it met; none when the step is done.
using Step = std::optional<DbError>;

// Desks on one server build lots one at a time, and the number proposed to a desk may have been
// taken by another meanwhile: looked at again under the server's lock (store/ServerLock.h). The
// file needs neither: the data folder has one writer.
Step claimLotNumber(Database& db, qint32 number) {
    if (!db.isServer()) return std::nullopt;
    const store::ServerLockOutcome lock =
        store::lockForTransaction(db, QStringLiteral("lotes"), QStringLiteral("A criação de lotes"));
    if (!lock.held) return lock.error;
    if (lotExists(db, number))
        return DbError{19, QStringLiteral("Lote Solicitado já existe. Processo cancelado.")};
    return std::nullopt;
}

// "Todos os Clientes": every client is marked first; only the flags that change are written.
Step markAllClients(Database& db) {
    if (db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = 'SIM' "
                               "WHERE CL_Selecionado IS NOT 'SIM'")))
        return std::nullopt;
    return db.lastError();
}

// Every client is marked: the register's kept count and its first and last row numbers give
// the range without reading the table.
Step allClientsRange(Database& db, Range* range) {
    qint64 clients = store::countedRows(db, QStringLiteral("ZAV_Clientes"));
    if (clients < 0)
        clients = store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Clientes")).toLongLong();
    Statement st = db.prepare(QStringLiteral("SELECT min(rowid), max(rowid) FROM ZAV_Clientes"));
    if (!st.next()) return st.error();
    *range = Range{clients, st.integer(0), st.integer(1)};
    return std::nullopt;
}

// The source rows: how many, and the first and last row numbers to walk.
Step sourceRange(Database& db, const LotSource& source, Range* range) {
    const bool fromClients = source.kind == LotSource::Kind::SelectedClients;
    if (fromClients && source.markAllClients) return allClientsRange(db, range);
    Statement st = fromClients
        ? db.prepare(QStringLiteral("SELECT count(*), min(rowid), max(rowid) FROM ZAV_Clientes "
                                    "WHERE CL_Selecionado = 'SIM'"))
        : db.prepare(QStringLiteral("SELECT count(*), min(RM_Id), max(RM_Id) FROM ZAV_Remessas "
                                    "WHERE RM_NSA_Rem = ?1"));
    if (!fromClients) st.bind(1, source.earlierLot);
    if (!st.next()) return st.error();
    *range = Range{st.integer(0), st.integer(1), st.integer(2)};
    return std::nullopt;
}

// The insert of the new rows with what its writing needs; bindShared binds the values every
// new row shares (the statement's reset clears them).
struct RowInsert {
    Database& db;
    Statement& insert;
    std::function<void()> bindShared;
    Range range;
    qint64 blockRows = 0;
    LotProgress* progress = nullptr;
};

// One statement; the rows it has stored so far are told from the numbers it gave.
Step insertFromClients(const RowInsert& w, qint64* written) {
    // Progress comes from the file's engine only (store/StatementProgress.h).
    const qint64 before = w.db.isServer() ? 0 : store::queryValue(
        w.db, QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name ="
                             " 'ZAV_Remessas'), 0), coalesce((SELECT max(RM_Id) FROM"
                             " ZAV_Remessas), 0))")).toLongLong();
    qint64 told = 0;
    store::StatementProgress watch(w.db, [&] {
        const qint64 stored = w.db.lastInsertId() - before;
        if (w.progress && stored - told >= w.blockRows && stored < w.range.count) {
            told = stored;
            w.progress->rowsWritten(stored, w.range.count);
        }
    });
    w.bindShared();
    if (!w.insert.exec()) return w.insert.error();
    *written = w.db.changes();
    if (w.progress) w.progress->rowsWritten(*written, w.range.count);
    return std::nullopt;
}

// Blocks of row numbers; with few gaps each holds about blockRows source rows.
Step insertFromLot(const RowInsert& w, const LotSource& source, qint64* written) {
    for (qint64 first = w.range.first; first <= w.range.last; first += w.blockRows) {
        const qint64 last = std::min(w.range.last, first + w.blockRows - 1);
        w.insert.reset();
        w.bindShared();
        w.insert.bind(1, first).bind(2, last).bind(8, source.earlierLot)
            .bind(10, source.copyAmounts ? 1 : 0);
        if (!w.insert.exec()) return w.insert.error();
        *written += w.db.changes();
        if (w.progress) w.progress->rowsWritten(*written, w.range.count);
    }
    return std::nullopt;
}

}  // namespace

LotOutcome LotWriter::write(const NewLot& lot, const LotSource& source, LotProgress* progress) {
    LotOutcome outcome;
    const bool fromClients = source.kind == LotSource::Kind::SelectedClients;
    auto failed = [&](const DbError& error) {
        outcome.status = LotOutcome::Status::Failed;
        outcome.error = error.isError() ? error : m_db.lastError();
        return outcome;
    };

    store::Transaction tx(m_db);
    if (!tx.isActive()) return failed(m_db.lastError());
    if (const Step failure = claimLotNumber(m_db, lot.number)) return failed(*failure);
    if (fromClients && source.markAllClients) {
        if (const Step failure = markAllClients(m_db)) return failed(*failure);
    }
    Range range;
    if (const Step failure = sourceRange(m_db, source, &range)) return failed(*failure);
    outcome.sourceRows = range.count;
    if (range.count == 0) {
        outcome.status = LotOutcome::Status::NoSource;
        return outcome;  // the transaction rolls back: nothing was asked to change
    }

    Statement insert = m_db.prepare(fromClients ? QString::fromLatin1(kFromClients) : kFromLot);
    if (!insert.isValid()) return failed(insert.error());
    const QDateTime now = m_clock();
    auto bindShared = [&] {
        insert.bind(3, lot.company).bind(4, lot.number).bind(5, lot.movement)
            .bind(6, now.date()).bind(7, now.time())
            .bind(9, source.emptyCnpj.isNull() ? QVariant() : QVariant(source.emptyCnpj));
    };
    const RowInsert writing{m_db, insert, bindShared, range, m_blockRows, progress};
    const Step failure = fromClients ? insertFromClients(writing, &outcome.written)
                                     : insertFromLot(writing, source, &outcome.written);
    if (failure) return failed(*failure);

    if (!tx.commit()) return failed(m_db.lastError());
    outcome.status = LotOutcome::Status::Written;
    return outcome;
}

}  // namespace zav::lots
