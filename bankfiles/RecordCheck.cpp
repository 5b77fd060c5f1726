/*
 * Decides whether a return's record can be read, and turns raw bytes into text fit for a message.
 * The tests run from the general to the particular: type, control bytes, length, date, and the
 * first that fails gives the reason. The reasons quote the record through the printable functions,
 * so damaged bytes show as codes.
 */
#include "bankfiles/RecordCheck.h"

#include "bankfiles/RowAppliers.h"
#include "bankfiles/TextFile.h"

namespace zav::bankfiles {

namespace {

bool isLayoutType(char c) {
    return (c >= 'A' && c <= 'L') || c == 'T' || c == 'X' || c == 'Z';
}

// The first control byte's position (1-based); 0 when there is none. Written as one pass the
// compiler can widen, since every record of a return goes through it.
qsizetype controlByte(QByteArrayView record) {
    // The first loop has no early exit and only gathers a yes or no; the position is searched for
    // only in a record that has a control byte.
    bool any = false;
    for (const char c : record) any |= isControlByte(static_cast<unsigned char>(c));
    if (!any) return 0;
    for (qsizetype i = 0; i < record.size(); ++i)
        if (isControlByte(static_cast<unsigned char>(record[i]))) return i + 1;
    return 0;
}

QString quoted(QByteArrayView bytes) {
    return QLatin1Char('"') + printableRecord(bytes) + QLatin1Char('"');
}

}  // namespace

// The record must not be empty, since its first byte is read at once.
QString malformedRecord(QByteArrayView record) {
    const char type = record.front();
    if (!isLayoutType(type))
        return QStringLiteral("o tipo de registro ") + quoted(record.first(1)) +
               QStringLiteral(" não é do leiaute");
    // The other layout types pass on their type alone.
    if (type != 'A' && type != 'B' && type != 'C' && type != 'F') return {};
    if (const qsizetype at = controlByte(record))
        return QStringLiteral("byte de controle ") + printableRecord(record.sliced(at - 1, 1)) +
               QStringLiteral(" na posição ") + QString::number(at);
    // An F of 60 characters is refused because it ends before position 69; for A and C the 0 sets
    // no minimum.
    const int needed = type == 'F' ? 69 : type == 'B' ? 52 : 0;
    if (record.size() < needed)
        return QStringLiteral("o registro tem ") + QString::number(record.size()) +
               QStringLiteral(" caracteres e acaba antes da posição ") + QString::number(needed);
    // Offset 44 is position 45. The length test above guarantees the 52 characters this slice
    // needs.
    if ((type == 'F' || type == 'B') && !recordDate(record.sliced(44, 8)).isValid())
        return QStringLiteral("a data (45-52) ") + quoted(record.sliced(44, 8)) +
               QStringLiteral(" não é uma data");
    return {};
}

QString printableRecord(QByteArrayView record) {
    while (!record.isEmpty() && record.back() == ' ') record.chop(1);
    return printableBytes(record);
}

QString printableBytes(QByteArrayView bytes) {
    return printableText(fromWindows1252(bytes));
}

QString printableText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The limit of 0x100 comes before the cast, which keeps only the low byte: U+0107 would
        // otherwise become 07 and be written as a control. A tab comes out as "<09>".
        const char16_t u = c.unicode();
        // C1 controls (U+0080-U+009F) too: a terminal takes U+009B as the start of an escape.
        if ((u < 0x100 && isControlByte(static_cast<unsigned char>(u))) || (u >= 0x80 && u < 0xA0))
            out += QLatin1Char('<') +
                   QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper() +
                   QLatin1Char('>');
        else
            out += c;
    }
    return out;
}

}  // namespace zav::bankfiles
