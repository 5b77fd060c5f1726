#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "lots/Clock.h"
#include "store/Database.h"

namespace zav::lots {

// A debit row's scheduling number (Caixa's E 130-135, which a cancellation names): the one a
// cancellation row keeps from the debit it cancels (RM_Agendamento), else the row's own, made
// from its RM_Id: 1 to 999999, so no two of any 999999 debits in a row share one, and the debits
// of a lot, written in the order they were made, follow each other.
inline constexpr char kSchedulingNumberSql[] = "coalesce(RM_Agendamento, (RM_Id - 1) % 999999 + 1)";

// The next lot number: the highest RM_NSA_Rem of any company plus 1, or 1 when there is none.
// Lot numbers are unique across companies.
std::optional<qint64> proposeLotNumber(store::Database& db, store::DbError* error);

// Reads the text of "Próximo Nº Lote": blanks only become 1; a number written the Brazilian way
// ("12", "1.234", "12,6", "1e3") is rounded half away from zero to a whole lot number. Text that
// is no number, or a number outside 1 .. 2147483647, is no lot number.
std::optional<qint32> readLotNumber(const QString& text);

// Whether any row of any company carries the lot number.
bool lotExists(store::Database& db, qint32 lot);

// What the new lot is.
struct NewLot {
    qint32 number = 0;
    qint16 company = 0;   // RM_Cod_Emp
    qint16 movement = 0;  // RM_Cod_Movimento: 0 normal debit, 1 cancellation
};

// Where its rows come from: the one difference between the three ways of creating a lot.
struct LotSource {
    enum class Kind { SelectedClients, EarlierLot };
    Kind kind = Kind::SelectedClients;
    bool markAllClients = false;  // "Todos os Clientes": every CL_Selecionado becomes "SIM" first
    qint32 earlierLot = 0;        // EarlierLot: the lot repeated
    bool copyAmounts = false;     // EarlierLot: the earlier rows' amounts go along
    QString emptyCnpj;            // RM_CNPJ_CPF of a source row without one (null: left empty)
    QString refusal;              // the text shown when there is no source row
    bool asksToCopyAmounts = false;  // asks "Deseja repetir no novo lote, ..." before reading
    bool showsProgress = true;       // the creating form has a progress label

    static LotSource allClients();
    static LotSource selectedClients();
    static LotSource repeatLot(qint32 earlierLot, bool copyAmounts);
};

// The refusals, each two texts directly joined.
QString noClientsRefusal();
QString noEarlierRowsRefusal();
// The question of a repeated lot (Yes: the earlier amounts go along).
QString copyAmountsQuestion();
// "Gerando... Reg: 3 de 10".
QString progressText(qint64 written, qint64 total);

// Told how far the writing has come: at most once per block of rows, and once at the end. The
// calls may come from inside the statement that writes the rows: an implementation must not
// touch the database nor run the event loop (repainting a label is fine).
class LotProgress {
public:
    virtual ~LotProgress() = default;
    virtual void rowsWritten(qint64 written, qint64 total) = 0;
};

struct LotOutcome {
    enum class Status { Written, NoSource, Failed };
    Status status = Status::Failed;
    qint64 sourceRows = 0;
    qint64 written = 0;  // rows stored; a row the table refused is skipped
    store::DbError error;
};

// Gerar_Novo_Lote's writing: one row of ZAV_Remessas per source row, in one transaction, with
// INSERT OR IGNORE ... SELECT, so a row the table refuses is skipped and the writing goes on
// with the next one. Clients are written in account order (one sorted pass over the register,
// whatever order it was filled in), so that the lot's rows lie in the table in the order the
// remittance and the returns walk them; an earlier lot's rows are copied in their own order, a
// block at a time. The creation date and time are read from the clock once: the rows written
// when a lot is created share them.
class LotWriter {
public:
    explicit LotWriter(store::Database& db) : m_db(db) {}
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setBlockRows(qint64 rows) { m_blockRows = rows > 0 ? rows : 1; }

    LotOutcome write(const NewLot& lot, const LotSource& source, LotProgress* progress = nullptr);

private:
    store::Database& m_db;
    std::function<QDateTime()> m_clock = [] { return now(); };
    qint64 m_blockRows = 20000;
};

}  // namespace zav::lots
