#pragma once

#include <QString>

#include <memory>

#include "services/RunContext.h"
#include "store/Database.h"

namespace zav::fuzz {

// A program folder for the return run: the database (encrypted, upgraded, opened as the seed's
// register) with the company of agreement 4321, twenty clients and lot 7 of twenty debits
// (RM_Id 1-20), the folders of a first start, and the parameters pointing at them. Its run
// context holds the company as current.
class ReturnSeed {
public:
    explicit ReturnSeed(const QString& folder);

    store::Database& db() { return m_db; }
    RunContext& context() { return *m_context; }

    QString folder(const QString& relative) const;
    QString receptionFolder() const { return folder(QStringLiteral("Recepcao")); }
    // The accounts of the seeded clients, as stored ("1.234.567").
    static QString account(int client);

    // Empties the reception, Retornos and Ret_Proc folders, as a run found them.
    void clearFiles();

    // Puts every table back as the seed left it.
    void restore();

private:
    QString m_folder;
    store::Database m_db;
    std::unique_ptr<RunContext> m_context;
};

}  // namespace zav::fuzz
