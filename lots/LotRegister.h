#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "lots/Money.h"
#include "store/Database.h"

namespace zav::lots {

// One line of the lot register: a lot and one creation date of its rows.
struct RegisterLine {
    qint32 lot = 0;
    QDate created;  // invalid when the rows carry none
    qint16 company = 0;
    qint16 movement = 0;
    std::optional<Money> total;  // empty when no row of the line has an amount
};

// The query behind the register's grid: ?1 the company code. Columns: RM_NSA_Rem,
// RM_Dta_Criacao, RM_Cod_Emp, RM_Cod_Movimento, Total; highest lot first, a lot's older
// creation date first.
QString registerQuery();
QList<RegisterLine> registerLines(store::Database& db, qint16 company);

// "Excluir um Lote": removes the lot's remittance files from the company folder ("DA" + acronym
// + "0000" + ".txt" and "DA" + "000000" + ".txt", any letter case), then the line's rows (lot
// number and creation date). Rows of the lot created on other days stay. The transfer folder's
// copy is left alone.
bool deleteRegisterLine(store::Database& db, const RegisterLine& line, const QString& companyFolder,
                        const QString& sigla, store::DbError* error);

}  // namespace zav::lots
