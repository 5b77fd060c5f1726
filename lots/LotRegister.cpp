/*
 * Groups the rows of ZAV_Remessas into register lines and deletes the rows behind one line. Both
 * sides cut RM_Dta_Criacao down to its day with date(), so a line read by registerLines finds its
 * own rows again in deleteRegisterLine. Files go before rows.
 */
#include "lots/LotRegister.h"


#include "lots/LotFiles.h"

namespace zav::lots {

using store::Statement;

QString registerQuery() {
    return QStringLiteral(
        "SELECT RM_NSA_Rem, date(RM_Dta_Criacao) AS RM_Dta_Criacao, RM_Cod_Emp, RM_Cod_Movimento,"
        " sum(RM_Vlr_Debito) AS Total"
        " FROM ZAV_Remessas WHERE RM_Cod_Emp = ?1"
        " GROUP BY RM_NSA_Rem, date(RM_Dta_Criacao), RM_Cod_Emp, RM_Cod_Movimento"
        " ORDER BY RM_NSA_Rem DESC, date(RM_Dta_Criacao)");
}

QList<RegisterLine> registerLines(store::Database& db, qint16 company) {
    QList<RegisterLine> lines;
    Statement st = db.prepare(registerQuery());
    // The fields are read by position, so the loop below depends on the column order of
    // registerQuery.
    st.bind(1, company);
    while (st.next()) {
        RegisterLine line;
        line.lot = qint32(st.integer(0));
        line.created = QDate::fromString(st.text(1), Qt::ISODate);
        line.company = qint16(st.integer(2));
        line.movement = qint16(st.integer(3));
        // sum() gives NULL when all amounts are NULL; amounts that add up to 0 still give a total.
        if (!st.isNull(4)) line.total = Money::fromCentavos(st.integer(4));
        lines << line;
    }
    return lines;
}

bool deleteRegisterLine(store::Database& db, const RegisterLine& line, const QString& folder,
                        const QString& sigla, store::DbError* error) {
    // A file that is not there is no error; one that cannot be removed does not keep the rows.
    removeFilesNamedNoCase(folder, remittanceFileName(sigla, line.lot));
    removeFilesNamedNoCase(folder, plainRemittanceFileName(line.lot));

    // IS also matches NULL with NULL, so a line without a date deletes the undated rows; "=" would
    // match none of them.
    Statement st = db.prepare(QStringLiteral(
        "DELETE FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 AND date(RM_Dta_Criacao) IS date(?2)"));
    st.bind(1, line.lot).bind(2, line.created.isValid() ? QVariant(line.created) : QVariant());
    const bool ok = st.exec();
    if (error) *error = ok ? store::DbError{} : (st.error().isError() ? st.error() : db.lastError());
    return ok;
}

}  // namespace zav::lots
