#pragma once

#include <QByteArrayView>
#include <QString>

namespace zav::bankfiles {

// Whether a return's record can be read as the layout writes it: empty when it can, else why
// not. A record that breaks its own layout was damaged on its way or is not the bank's, and a
// file that holds one is refused whole, nothing applied: applied, it would be recorded, and the
// copy the bank sends again (another file, since its records differ) would apply every record a
// second time. The rules, each a fault no bank's program writes:
// - the record type (position 1) is one of the layout's, in capitals: A to L, T, X, Z;
// - a record the run applies (A, B, C, F) holds no control byte (a NUL, a tab, the five bytes
//   Windows-1252 leaves undefined);
// - an F reaches its return code (68-69), a B its date (45-52);
// - the date of an F or a B (45-52) is a date: eight digits naming a day of the calendar.
QString malformedRecord(QByteArrayView record);

// A record as a message shows it: decoded from Windows-1252, each control byte written as
// "<hh>" (its value in hexadecimal), trailing blanks dropped.
QString printableRecord(QByteArrayView record);
// The same with every blank kept.
QString printableBytes(QByteArrayView bytes);
// Decoded text the same way: each control character (as isControlByte() names them, after
// decoding) written as "<hh>".
QString printableText(QStringView text);

// Whether a byte is one no text of a bank file holds: below the blank, DEL, or undefined in
// Windows-1252.
constexpr bool isControlByte(unsigned char b) {
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 ||
           b == 0x9D;
}

}  // namespace zav::bankfiles
