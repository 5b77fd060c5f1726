#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

#include "lots/Money.h"
#include "store/Database.h"

namespace zav::lots {

// The lot editor's work on one lot of the current company, without widgets.
class LotContents {
public:
    LotContents(store::Database& db, qint32 lot, qint16 company)
        : m_db(db), m_lot(lot), m_company(company) {}

    qint32 lot() const { return m_lot; }

    // EM_Sigla of the lot's company; empty when the lot has no row of the current company.
    std::optional<QString> sigla() const;
    // Locked while the lot's remittance file lies in the transfer folder.
    bool isLocked(const QString& transferFolder) const;

    // Rows with this lot number, also those whose client left the register.
    qint64 rowCount() const;
    // The sum of the amounts of those rows, in centavos (rows with no amount count 0).
    qint64 totalCentavos() const;

    // "Vencimento Único" and "Valor Único": every row of the lot.
    bool setDueDate(const QDate& date, store::DbError* error);
    bool setAmount(Money amount, store::DbError* error);

    // "Excluir Cliente": the one row of this lot with the account.
    bool excludeAccount(const QString& account, store::DbError* error);

    // "Incluir Cliente": a row for the client whose account is `account` (already formatted),
    // with the movement code given and the date and time of `now`. False when there is no such
    // client or the row could not be stored.
    bool includeClient(const QString& account, qint16 movement, const QDateTime& now);

    // How the lot editor reads the lot in name order. Starting from the clients' name index
    // and finding each client's row of the lot reads about pageRows * clients / lotRows
    // entries of that index a page, in order, each checked against the lot's part of the
    // lot+account index (small, soon in the cache); reading every row of the lot instead
    // looks each one's client up at random in the whole register, lotRows lookups a page, each
    // measured about twelve times dearer (16 against 1.4 microseconds on a million clients).
    // The clients lead where they are the cheaper: 12 * lotRows^2 >= pageRows * clients.
    static bool clientsLeadNameOrder(qint64 lotRows, qint64 clients, int pageRows);
    bool clientsLeadNameOrder(int pageRows) const;
    // The FROM of the lot editor: the lot's rows joined to their clients, the clients' table
    // read first when `clientsLead`.
    static QString joinedTables(bool clientsLead);

    // The account of the lot's first row, in name order, whose client's name begins with
    // `typed` (accents and case ignored); nothing when none does or `typed` is empty.
    std::optional<QString> firstAccountNamed(const QString& typed, bool clientsLead) const;

    // The window caption: "LOTE = 000037 CRIADO EM: 10/03/2024 ÀS 14:05:00".
    static QString caption(qint32 lot, const QString& createdDate, const QString& createdTime);

private:
    store::Database& m_db;
    qint32 m_lot;
    qint16 m_company;
};

// The account chosen in the client picker as the lot editor adds it: the digits of the trimmed
// text, through Formata_Conta.
QString chosenAccount(const QString& text);

}  // namespace zav::lots
