/*
 * Works out which debit rows belong to lots without a remittance file, and answers from that list
 * of exceptions. load() walks the lot numbers in ascending order, finds each lot's company and
 * looks for the lot's file in that company's folder; it must succeed before the answers mean
 * anything.
 */
#include "bankfiles/SentLots.h"

#include <QHash>

#include <algorithm>
#include <memory>

#include "lots/LotFiles.h"
#include "store/CompanyFolder.h"

namespace zav::bankfiles {

bool SentLots::fail(const store::Statement& statement) {
    m_error = statement.error();
    return false;
}

bool SentLots::load(store::Database& db, const QString& dataFolder) {
    // Each lot number found by one step down the lot index, whatever the number of its rows.
    store::Statement lots = db.prepare(QStringLiteral(
        "WITH RECURSIVE lote(n) AS (SELECT min(RM_NSA_Rem) FROM ZAV_Remessas UNION ALL "
        "SELECT (SELECT min(RM_NSA_Rem) FROM ZAV_Remessas WHERE RM_NSA_Rem > n) FROM lote "
        "WHERE n IS NOT NULL) SELECT n FROM lote WHERE n IS NOT NULL"));
    store::Statement company = db.prepare(QStringLiteral(
        "SELECT e.EM_Sigla, e.EM_Cod_Convenio FROM ZAV_Remessas r JOIN ZAV_Empresa e ON "
        "e.EM_Codigo = r.RM_Cod_Emp WHERE r.RM_NSA_Rem = ?1 LIMIT 1"));
    store::Statement rows =
        db.prepare(QStringLiteral("SELECT RM_Id FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1"));
    if (!lots.isValid() || !company.isValid() || !rows.isValid()) {
        m_error = db.lastError();
        return false;
    }
    QHash<QString, std::shared_ptr<lots::CompanyRemittances>> folders;  // by agreement
    while (lots.next()) {
        const qint64 lot = lots.integer(0);
        company.reset();
        company.bindAll(lot);
        QString file;
        // A lot whose rows lead to no company leaves file empty and so counts as not sent.
        if (company.next()) {
            const QString agreement = company.text(1);
            // A new agreement starts with a null pointer here, so its folder object is made once
            // and shared by its later lots.
            auto& folder = folders[agreement];
            if (!folder)
                folder = std::make_shared<lots::CompanyRemittances>(
                    store::companyFolderIn(dataFolder, agreement));
            file = folder->fileOf(company.text(0), qint32(lot));
        }
        if (!company.ok()) return fail(company);
        if (!file.isEmpty()) continue;
        m_unsentLots.insert(lot);
        rows.reset();
        rows.bindAll(lot);
        while (rows.next()) m_unsentRows.push_back(rows.integer(0));
        if (!rows.ok()) return fail(rows);
    }
    if (!lots.ok()) return fail(lots);
    // Rows were added lot by lot, so their ids need not ascend yet; the binary search in
    // isRowSent() needs them sorted.
    std::sort(m_unsentRows.begin(), m_unsentRows.end());
    return true;
}

bool SentLots::isRowSent(qint64 rmId) const {
    // An id that no row has also gives true, so this does not prove that the row exists.
    return !std::binary_search(m_unsentRows.begin(), m_unsentRows.end(), rmId);
}

}  // namespace zav::bankfiles
