#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;

namespace zav::bankfiles {

// Bank files are Windows-1252 text, one byte per character, so that positions counted in
// characters are positions counted in bytes.
//
// Encoding: every character becomes exactly one byte. A character that Windows-1252 cannot
// encode becomes "?" (a character outside the 16-bit range, written as a surrogate pair, is one
// character and becomes one "?"). The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same value, so decoding and encoding
// give back the bytes read.
inline constexpr char kUnencodable = '?';

QByteArray toWindows1252(QStringView text);
// Writes text into exactly `width` bytes at out: the first `width` characters, blank-padded;
// control characters (line ends, tabs) become blanks.
void writeWindows1252(char* out, int width, QStringView text);
// Decoding never fails: ISO-8859-1 text decodes to the same letters (the two agree outside
// 0x80-0x9F, where ISO-8859-1 has only control characters).
QString fromWindows1252(QByteArrayView bytes);
// One byte of it.
char16_t fromWindows1252(char byte);

// Reads a text file line by line without holding it whole (a return of a million lines streams
// through a 64 KB buffer). A line ends at CR LF, at LF alone or at CR alone, so files written
// with any of the three read the same. The last line needs no line end. Nothing is trimmed and
// no length is imposed: short and long lines come as they are.
class LineReader {
public:
    explicit LineReader(QIODevice& device);

    // The next line's bytes, without its line end. False at the end of the device (or on a read
    // error: see hasError()).
    bool readLine(QByteArray& line);
    // The same without a copy: the view is valid until the next call.
    bool readLine(QByteArrayView& line);
    // The next line decoded from Windows-1252.
    bool readLine(QString& line);

    // Lines read so far.
    qint64 lineNumber() const { return m_lineNumber; }
    bool hasError() const { return m_error; }
    QString errorString() const;

private:
    bool fill();

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    qint64 m_lineNumber = 0;
    bool m_atEnd = false;
    bool m_error = false;
};

// Number of lines the device holds from its current position, counted as LineReader reads them
// (a last line without line end counts; an empty device has none). -1 on a read error.
qint64 countLines(QIODevice& device);

}  // namespace zav::bankfiles
