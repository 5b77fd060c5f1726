#include "bankfiles/ReturnCodes.h"

#include "bankfiles/BankProfile.h"

namespace zav::bankfiles {

void ReturnCodes::add(QStringView code) {
    if (code.size() == 2) m_codes.insert((quint32(code[0].unicode()) << 16) | code[1].unicode());
}

// Every bank's results are read against the one table the database holds.
bool readReturnCodes(store::Database& db, const BankProfile& /*profile*/, ReturnCodes* codes,
                     store::DbError* error) {
    store::Statement rows = db.prepare(QStringLiteral("SELECT CR_Codigo FROM ZAV_Cod_Retorno"));
    if (!rows.isValid()) {
        *error = db.lastError();
        return false;
    }
    while (rows.next()) codes->add(rows.text(0));
    if (rows.ok()) return true;
    *error = rows.error();
    return false;
}

}  // namespace zav::bankfiles
