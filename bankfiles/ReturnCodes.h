#pragma once

#include <QHash>
#include <QStringView>

namespace zav::bankfiles {

struct BankProfile;

// The return codes a result of the folder's bank may carry: a code stored is one of its bank's
// table (store::describeReturnCode, the one place a code's meaning is read). A result whose code
// is not says nothing the program can record: it is not stored. Each code is asked for once and
// kept, since a return of a million results has a handful of codes.
class ReturnCodes {
public:
    explicit ReturnCodes(const BankProfile& profile) : m_profile(profile) {}

    bool contains(char16_t first, char16_t second) const;
    bool contains(QStringView code) const {
        return code.size() == 2 && contains(code[0].unicode(), code[1].unicode());
    }

private:
    const BankProfile& m_profile;
    mutable QHash<quint32, bool> m_known;  // the two characters, the first in the high half
};

}  // namespace zav::bankfiles
