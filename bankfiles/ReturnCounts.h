#pragma once

#include <QString>

#include <map>

namespace zav::store {
struct FolderBank;
}

namespace zav::bankfiles {

// The results a return run stored, by their code, for its closing message: how many debits
// the bank made, how many it refused and for which code, and how many records found no debit.
class ReturnCounts {
public:
    // A result stored on its debit row, with its code (F 68-69 as read).
    void answered(const char (&code)[2]) {
        ++m_byCode[quint16(quint16(static_cast<unsigned char>(code[0])) << 8 |
                           static_cast<unsigned char>(code[1]))];
    }
    // "3 débito(s) efetuado(s);\r1 recusado(s) com o código 01 - ...;\r0 registro(s) não
    // aplicado(s)." The codes read in the bank's table; notMatched the records that
    // changed nothing.
    QString text(const store::FolderBank& bank, qint64 notMatched) const;

private:
    std::map<quint16, qint64> m_byCode;  // the two bytes, the first in the high half
};

}  // namespace zav::bankfiles
