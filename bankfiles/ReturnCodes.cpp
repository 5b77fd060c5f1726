#include "bankfiles/ReturnCodes.h"

#include "bankfiles/BankProfile.h"
#include "store/ReturnCodes.h"

namespace zav::bankfiles {

bool ReturnCodes::contains(char16_t first, char16_t second) const {
    const quint32 key = (quint32(first) << 16) | second;
    const auto found = m_known.constFind(key);
    if (found != m_known.constEnd()) return *found;
    const char16_t code[2] = {first, second};
    // Blanks are no code's characters, though the table's reader sets them aside.
    const bool known = first != u' ' && second != u' ' &&
                       store::describeReturnCode(m_profile, QStringView(code, 2)) != nullptr;
    m_known.insert(key, known);
    return known;
}

}  // namespace zav::bankfiles
