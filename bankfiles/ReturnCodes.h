#pragma once

#include <QSet>
#include <QStringView>

#include "store/Database.h"

namespace zav::bankfiles {

struct BankProfile;

// The return codes a result of the folder's bank may carry: the codes its table describes
// (ZAV_Cod_Retorno, the table the critique and the record viewer name the codes by). A result
// whose code is not one of them says nothing the program can record: it is not stored.
class ReturnCodes {
public:
    bool contains(char16_t first, char16_t second) const {
        return m_codes.contains((quint32(first) << 16) | second);
    }
    bool contains(QStringView code) const {
        return code.size() == 2 && contains(code[0].unicode(), code[1].unicode());
    }
    void add(QStringView code);

private:
    QSet<quint32> m_codes;  // the two characters, the first in the high half
};

// The codes of the profile's bank, read once for a run; false on an engine failure (*error says
// why).
bool readReturnCodes(store::Database& db, const BankProfile& profile, ReturnCodes* codes,
                     store::DbError* error);

}  // namespace zav::bankfiles
