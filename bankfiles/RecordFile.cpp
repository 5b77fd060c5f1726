/*
 * Moves through a text file one line at a time, forwards or backwards, without loading it whole.
 * The state is the start of the current line and the start of the next; moving back searches the
 * file for the line end before the current line. All moves end in readAt(), which changes that
 * state only when it succeeds, so a failed move leaves the current line in place.
 */
#include "bankfiles/RecordFile.h"

#include <algorithm>

#include "bankfiles/TextFile.h"

namespace zav::bankfiles {

namespace {
constexpr qint64 kChunk = 4096;
}

bool RecordFile::open(const QString& path) {
    m_file.close();
    m_file.setFileName(path);
    // -1 means no line has been read yet: next() then goes to the first line and previous()
    // refuses.
    m_start = -1;
    m_next = 0;
    m_line.clear();
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

QString RecordFile::current() const { return fromWindows1252(m_line); }

bool RecordFile::readAt(qint64 start) {
    if (start < 0 || start >= m_size || !m_file.seek(start))
        return false;
    QByteArray line;
    for (;;) {
        const QByteArray chunk = m_file.read(kChunk);
        if (chunk.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                return false;
            // The last line may have no line end; the next start is then the end of the file,
            // where next() stops.
            m_next = start + line.size();
            break;
        }
        qsizetype end = 0;
        while (end < chunk.size() && chunk.at(end) != '\n' && chunk.at(end) != '\r') ++end;
        if (end < chunk.size()) {
            line.append(chunk.constData(), end);
            // In "AB", CR, LF read from 0, the CR is at 2, so the next start is 3, and the LF
            // found there moves it to 4.
            m_next = start + line.size() + 1;
            // CR LF is one line end, also when the LF comes in the next chunk.
            if (chunk.at(end) == '\r') {
                char after = 0;
                if (end + 1 < chunk.size() ? chunk.at(end + 1) == '\n'
                                           : (m_file.seek(m_next) && m_file.getChar(&after) && after == '\n'))
                    ++m_next;
            }
            break;
        }
        line.append(chunk);
    }
    m_start = start;
    m_line = line;
    return true;
}

// Needs `at` above 0, which both callers ensure. With "AB", CR, LF and `at` 4 it gives 2; where no
// line end precedes, or the read fails, it gives `at` back.
qint64 RecordFile::lineEndBefore(qint64 at) {
    // The line end that finishes just before `at`: LF, CR or CR LF.
    char bytes[2] = {0, 0};
    const qint64 from = std::max<qint64>(0, at - 2);
    if (!m_file.seek(from) || m_file.read(bytes, at - from) != at - from)
        return at;
    const char last = bytes[at - from - 1];
    if (last == '\n' && at - from == 2 && bytes[0] == '\r')
        return at - 2;
    return last == '\n' || last == '\r' ? at - 1 : at;
}

// Searches backwards chunk by chunk for the nearest line end before `end`; the line starts just
// after it, or at 0 when there is none. -1 is a reading failure.
qint64 RecordFile::startOfLineEndingAt(qint64 end) {
    qint64 to = end;  // search [.., to)
    while (to > 0) {
        const qint64 from = std::max<qint64>(0, to - kChunk);
        if (!m_file.seek(from))
            return -1;
        const QByteArray chunk = m_file.read(to - from);
        if (chunk.size() != to - from)
            return -1;
        const qsizetype lf = std::max(chunk.lastIndexOf('\n'), chunk.lastIndexOf('\r'));
        if (lf >= 0)
            return from + lf + 1;
        to = from;
    }
    return 0;
}

bool RecordFile::first() { return readAt(0); }

bool RecordFile::last() {
    if (m_size == 0)
        return false;
    // A line end closing the file ends the last line; it opens no empty one.
    const qint64 start = startOfLineEndingAt(lineEndBefore(m_size));
    return start >= 0 && readAt(start);
}

bool RecordFile::next() {
    if (m_start < 0)
        return first();
    if (m_next >= m_size)
        return false;
    return readAt(m_next);
}

bool RecordFile::previous() {
    if (m_start <= 0)
        return false;
    // The line end closing the previous line is stepped over first; otherwise the search would
    // stop at it and find the current line again.
    const qint64 start = startOfLineEndingAt(lineEndBefore(m_start));
    return start >= 0 && readAt(start);
}

}  // namespace zav::bankfiles
