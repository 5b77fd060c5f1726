#pragma once

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "store/Database.h"
#include "support/TestEnv.h"

namespace zav::test {

// The database as a first start leaves it (upgraded, folders made).
inline store::Database& upgradedDatabase(TestEnv& env) { return env.withDatabase(); }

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
