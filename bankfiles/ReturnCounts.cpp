/*
 * Builds the closing message in one pass over the per-code counts, using the bank's table to
 * decide whether a count joins the single debited total or gets a refusal line of its own.
 */
#include "bankfiles/ReturnCounts.h"

#include "bankfiles/TextFile.h"
#include "lots/Money.h"
#include "store/ReturnCodes.h"

namespace zav::bankfiles {

QString ReturnCounts::text(const store::FolderBank& bank, qint64 notMatched) const {
    qint64 debited = 0;
    QString refused;
    // The map is ordered by key, so refusal lines come out in ascending byte order of their codes.
    for (const auto& [key, count] : m_byCode) {
        // Undoes the packing in answered(): key 0x3031 gives '0', then '1'.
        const char bytes[2] = {char(key >> 8), char(key & 0xFF)};
        const QString code = fromWindows1252(QByteArrayView(bytes, 2));
        const store::ReturnCode* row = store::describeReturnCode(bank, code);
        if (row && row->debited) {
            debited += count;
            continue;
        }
        // A code without a row in the table also lands here, counted as refused and shown without
        // a description.
        refused += lots::groupThousands(count) + QStringLiteral(" recusado(s) com o código ") + code +
                   (row ? QStringLiteral(" - ") + row->description.trimmed() : QString()) +
                   QStringLiteral(";\r");
    }
    return lots::groupThousands(debited) + QStringLiteral(" débito(s) efetuado(s);\r") + refused +
           lots::groupThousands(notMatched) + QStringLiteral(" registro(s) não aplicado(s).");
}

}  // namespace zav::bankfiles
