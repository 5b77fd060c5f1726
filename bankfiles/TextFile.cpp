#include "bankfiles/TextFile.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace zav::bankfiles {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr qsizetype kChunk = 64 * 1024;

char encodeOne(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80] == 0 ? char(c) : kUnencodable;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) return char(0x80 + i);
    }
    return kUnencodable;
}

// Calls sink(byte) once per character of text, stopping after `limit` characters.
template <typename Sink>
qsizetype encodeInto(QStringView text, qsizetype limit, Sink sink) {
    qsizetype written = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && written < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;  // one character, one byte
            sink(kUnencodable);
        } else {
            sink(encodeOne(c));
        }
        ++written;
    }
    return written;
}

}  // namespace

QByteArray toWindows1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    encodeInto(text, text.size(), [&out](char b) { out.append(b); });
    return out;
}

void writeWindows1252(char* out, int width, QStringView text) {
    char* p = out;
    // A control character in a stored value (a line end pasted into a name, a tab from a script)
    // would split or shift the record: it is written as a blank.
    const qsizetype written = encodeInto(text, width, [&p](char b) {
        const auto u = static_cast<unsigned char>(b);
        *p++ = u < 0x20 || u == 0x7F ? ' ' : b;
    });
    std::memset(out + written, ' ', size_t(width - written));
}

char16_t fromWindows1252(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : char16_t(b);
}

QString fromWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) dst[i] = fromWindows1252(bytes[i]);
    return out;
}

LineReader::LineReader(QIODevice& device) : m_device(device) { m_buffer.resize(kChunk); }

QString LineReader::errorString() const { return m_device.errorString(); }

bool LineReader::fill() {
    if (m_start > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_start, size_t(m_end - m_start));
        m_end -= m_start;
        m_start = 0;
    }
    if (m_end == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);  // a very long line
    const qint64 n = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (n < 0) {
        m_error = true;
        m_atEnd = true;
        return false;
    }
    if (n == 0) {
        m_atEnd = true;
        return false;
    }
    m_end += n;
    return true;
}

// The first line end (CR or LF) in [from, to), or nullptr. Looked for a window at a time, so
// that a file without one of the two never has the rest of the buffer searched for it per line.
static const char* findLineEnd(const char* from, const char* to) {
    constexpr std::ptrdiff_t kWindow = 512;
    while (from < to) {
        const std::size_t n = std::size_t(std::min(to - from, kWindow));
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', n));
        const auto* cr = static_cast<const char*>(
            std::memchr(from, '\r', std::size_t((lf ? lf : from + n) - from)));
        if (cr) return cr;
        if (lf) return lf;
        from += n;
    }
    return nullptr;
}

bool LineReader::readLine(QByteArray& line) {
    QByteArrayView view;
    if (!readLine(view)) return false;
    line = view.toByteArray();
    return true;
}

bool LineReader::readLine(QByteArrayView& line) {
    qsizetype searchFrom = m_start;
    for (;;) {
        const char* base = m_buffer.constData();
        const char* found = findLineEnd(base + searchFrom, base + m_end);
        // A CR at the end of what was read may be the first half of CR LF: read on to know.
        const bool undecided = found && *found == '\r' && found + 1 == base + m_end && !m_atEnd;
        if ((found && !undecided) || m_atEnd) {
            const qsizetype stop = found ? found - base : m_end;
            if (!found && stop == m_start) return false;
            qsizetype next = stop;
            if (found) {
                next = stop + 1;
                if (*found == '\r' && next < m_end && base[next] == '\n') ++next;
            }
            line = QByteArrayView(base + m_start, stop - m_start);
            m_start = next;
            ++m_lineNumber;
            return true;
        }
        const qsizetype scanned = (found ? found - base : m_end) - m_start;
        fill();
        searchFrom = m_start + scanned;
    }
}

bool LineReader::readLine(QString& line) {
    QByteArray bytes;
    if (!readLine(bytes)) return false;
    line = fromWindows1252(bytes);
    return true;
}

qint64 countLines(QIODevice& device) {
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 lines = 0;
    bool pending = false;    // bytes after the last line end
    bool afterCr = false;    // the last byte read was a CR: an LF first in the next chunk is its pair
    for (;;) {
        const qint64 n = device.read(buffer.data(), buffer.size());
        if (n < 0) return -1;
        if (n == 0) break;
        const char* p = buffer.constData();
        const char* end = p + n;
        if (afterCr && *p == '\n') ++p;
        afterCr = false;
        while (p < end) {
            const char* found = findLineEnd(p, end);
            if (!found) {
                pending = true;
                break;
            }
            ++lines;
            pending = false;
            p = found + 1;
            if (*found == '\r') {
                if (p == end)
                    afterCr = true;
                else if (*p == '\n')
                    ++p;
            }
        }
    }
    return lines + (pending ? 1 : 0);
}

}  // namespace zav::bankfiles
