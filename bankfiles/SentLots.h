#pragma once

#include <QSet>

#include <vector>

#include "store/Database.h"

namespace zav::bankfiles {

// The debit rows a return may answer: the rows of a lot that was sent, whose remittance file is
// in its company's folder (lots::CompanyRemittances). A lot never sent is one the bank never
// saw: a result that names one of its rows names it by mistake. Read once for a run: the lots
// (from the lot index, one step per lot), each company folder's names once, then the RM_Ids of
// the lots not sent, usually none or the one being prepared.
class SentLots {
public:
    // dataFolder: the program folder the company folders are in. False on an engine failure.
    bool load(store::Database& db, const QString& dataFolder);
    store::DbError error() const { return m_error; }

    bool isLotSent(qint64 lot) const { return !m_unsentLots.contains(lot); }
    bool isRowSent(qint64 rmId) const;

private:
    bool fail(const store::Statement& statement);

    QSet<qint64> m_unsentLots;
    std::vector<qint64> m_unsentRows;  // ascending
    store::DbError m_error;
};

}  // namespace zav::bankfiles
