/*
 * Splits a commitment agreement code into its fixed-width parts, ignoring separators.
 */
#include "store/FolderBank.h"

namespace zav::store {

std::optional<CommitmentAgreement> commitmentAgreement(QStringView agreement) {
    QString digits;
    for (QChar c : agreement) {
        // A letter refuses the whole code; other non-digits drop out, so 432109.11-0001 becomes
        // 432109110001.
        if (c.isLetter()) return std::nullopt;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    if (digits.size() != 12 || digits.mid(6, 2) != QLatin1String("11")) return std::nullopt;
    return CommitmentAgreement{digits.left(6), digits.mid(6, 2), digits.mid(8, 4)};
}

}  // namespace zav::store
