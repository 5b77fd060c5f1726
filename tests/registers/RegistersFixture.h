#pragma once

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "store/Database.h"
#include "store/FolderBank.h"
#include "store/Suporte.h"
#include "support/TestEnv.h"

namespace zav::test {

// The database as a first start leaves it (upgraded, folders made).
inline store::Database& upgradedDatabase(TestEnv& env) { return env.withDatabase(); }

// A folder bank other than Corvelta: its own header fields, agreement codes of up to 20
// characters, clients with an agency and accounts that end in their check digit. A test hands
// it to the run context (env.context().setBank(bank)) and keeps it alive while windows use it.
inline store::FolderBank agencyBank() {
    store::FolderBank bank;
    bank.code = QStringLiteral("001");
    bank.name = QStringLiteral("BANCO DO BRASIL");
    bank.headerName = QStringLiteral("BANCO DO BRASIL");
    bank.version = QStringLiteral("05");
    bank.agreementLength = 20;
    bank.account.digit = store::CheckDigit::BancoDoBrasil;
    bank.account.policy = store::CheckPolicy::Refuse;
    bank.account.agencyRequired = true;
    bank.account.hasCheckDigit = true;
    bank.account.form = store::AccountForm::Significant;
    return bank;
}

inline qint64 addCompany(store::Database& db, const QString& nome, const QString& convenio,
                         const QString& sigla) {
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (?, ?, ?)"));
    st.bindAll(nome, convenio, sigla).exec();
    return db.lastInsertId();
}

inline void addClient(store::Database& db, const QString& account, const QString& nome,
                      const QString& id = QString()) {
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado) "
        "VALUES (?, ?, ?, 'NAO')"));
    st.bindAll(account, nome, id).exec();
}

inline void addDebit(store::Database& db, int company, int lot, const QString& account) {
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento) "
        "VALUES (?, ?, ?, 0)"));
    st.bindAll(company, lot, account).exec();
}

// A formatted account with a right check digit, from six leading digits.
inline QString validClientAccount(int six) {
    const QString prefix = QStringLiteral("%1").arg(six, 6, 10, QLatin1Char('0'));
    for (int d = 0; d < 10; ++d) {
        const QString account = Formata_Conta(prefix + QString::number(d));
        if (Valida_Conta(account)) return account;
    }
    return {};
}

// A register whose name order differs from its account order, with more clients than a page
// of the list holds, so that a search moves the list's window of rows.
inline void addNamedClients(store::Database& db) {
    store::Transaction tx(db);
    for (int i = 1; i <= 250; ++i)
        addClient(db, validClientAccount(i), QStringLiteral("MARCOS %1").arg(i));
    addClient(db, validClientAccount(900), QString::fromUtf8("ÁLVARO SOUZA"));
    addClient(db, validClientAccount(901), QStringLiteral("ALVARO SANTOS"));
    addClient(db, validClientAccount(902), QStringLiteral("BEATRIZ"));
    addClient(db, validClientAccount(903), QString::fromUtf8("ÉRICA"));
    addClient(db, validClientAccount(904), QString::fromUtf8("CONCEIÇÃO"));
    addClient(db, validClientAccount(905), QStringLiteral("ZULMIRA"));
    QVERIFY(tx.commit());
}

inline qint64 countOf(store::Database& db, const QString& sql, const QVariantList& values = {}) {
    return store::queryValue(db, sql, values).toLongLong();
}

// Runs `step` as soon as a modal window other than `below` is up (a form opened by a list);
// the step usually ends with closing that window.
inline void whenModalOpens(QWidget* below, std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, below, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == below) return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

}  // namespace zav::test
