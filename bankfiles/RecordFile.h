#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zav::bankfiles {

// A read-only cursor over the lines of a text file that reads only the line it stands on, so
// that moving to the first, next, previous or last line of a file of any size costs the length
// of a line, not of the file. Lines end at LF, CR LF or a CR alone; the last line needs no line
// end (as LineReader reads them). The file is never written.
class RecordFile {
public:
    bool open(const QString& path);
    QString errorString() const { return m_file.errorString(); }
    bool isEmpty() const { return m_size == 0; }

    // Each moves the cursor and returns true when it stands on a line afterwards; at either end
    // next() and previous() stay where they are and return false.
    bool first();
    bool last();
    bool next();
    bool previous();

    bool atFirst() const { return m_start == 0; }
    bool atLast() const { return m_start >= 0 && m_next >= m_size; }
    // The current line decoded from Windows-1252 (empty before the first move).
    QString current() const;

private:
    // Reads the line that starts at `start`; false when there is none.
    bool readAt(qint64 start);
    // Where the line end (LF, CR or CR LF) that finishes just before `at` begins; `at` when none.
    qint64 lineEndBefore(qint64 at);
    // The start of the line that ends just before `end` (end is a line's end or the file's end).
    qint64 startOfLineEndingAt(qint64 end);

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_start = -1;  // current line's first byte
    qint64 m_next = 0;    // first byte after its line end
    QByteArray m_line;
};

}  // namespace zav::bankfiles
