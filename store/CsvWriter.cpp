/*
 * Writes a table as semicolon-separated UTF-8 text: a caption line, then a line for each row the
 * cursor gives. The append helpers format cells into one byte buffer, chosen by the column's kind,
 * and flush() hands that buffer to the device once it reaches 1 MiB and again at the end. The
 * outcome carries the row count and, after a write error, a cursor error or a cancel, the status
 * that says so.
 */
#include <QIODevice>

#include <cstring>

#include "store/TableWriters.h"
#include "store/ShownText.h"

namespace zav::store {

namespace {

constexpr qsizetype kFlushAt = 1 << 20;
constexpr qint64 kProgressEvery = 4096;

void appendNumber(QByteArray& out, quint64 value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) out.append(digits[--n]);
}

void appendInteger(QByteArray& out, qint64 value) {
    if (value < 0) {
        out.append('-');
        // Unsigned subtraction gives the magnitude even for the lowest qint64, whose plain
        // negation would overflow.
        appendNumber(out, quint64(0) - quint64(value));
    } else {
        appendNumber(out, quint64(value));
    }
}

// The sign is written apart from the digits, so amounts under one unit keep it: -5 gives -0,05 and
// -1234 gives -12,34.
void appendAmount(QByteArray& out, qint64 centavos) {
    quint64 magnitude = quint64(centavos);
    if (centavos < 0) {
        out.append('-');
        magnitude = quint64(0) - quint64(centavos);
    }
    appendNumber(out, magnitude / 100);
    out.append(',');
    out.append(char('0' + magnitude % 100 / 10));
    out.append(char('0' + magnitude % 10));
}

void appendQuoted(QByteArray& out, QByteArrayView text) {
    out.append('"');
    if (!text.isEmpty()) {
        const char first = text.at(0);
        // A spreadsheet may take a cell that starts with one of these for a formula, quoted or
        // not; the apostrophe in front makes it text.
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r')
            out.append('\'');
    }
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* quote = std::memchr(p, '"', size_t(end - p));
        if (!quote) {
            out.append(p, end - p);
            break;
        }
        const char* q = static_cast<const char*>(quote);
        // The copy includes the quote itself and the next append doubles it: a"b comes out as
        // a""b.
        out.append(p, q - p + 1);
        out.append('"');
        p = q + 1;
    }
    out.append('"');
}

bool isDigits(QByteArrayView t, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        if (t.at(i) < '0' || t.at(i) > '9') return false;
    return true;
}

// "yyyy-MM-dd..." as dd/mm/yyyy; false when the text is no such date.
bool appendDate(QByteArray& out, QByteArrayView t) {
    if (t.size() < 10 || t.at(4) != '-' || t.at(7) != '-' || !isDigits(t, 0, 4) || !isDigits(t, 5, 2) ||
        !isDigits(t, 8, 2) || !storedDate(t).isValid())
        return false;
    out.append(t.data() + 8, 2);
    out.append('/');
    out.append(t.data() + 5, 2);
    out.append('/');
    out.append(t.data(), 4);
    return true;
}

}  // namespace

WriteOutcome writeCsv(Table& table, QIODevice& device, const RowProgress& progress) {
    WriteOutcome outcome;
    QByteArray out;
    out.reserve(kFlushAt + 4096);
    auto flush = [&]() {
        if (out.isEmpty()) return true;
        if (device.write(out) != out.size()) {
            outcome.status = WriteOutcome::Failed;
            outcome.error = device.errorString();
            return false;
        }
        out.clear();
        return true;
    };

    // Byte order mark, by which spreadsheet programs recognise UTF-8.
    out.append("\xEF\xBB\xBF");
    const QList<TableColumn>& columns = table.columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (c) out.append(';');
        appendQuoted(out, columns.at(c).caption.toUtf8());
    }
    out.append("\r\n");

    std::vector<CellKind> kinds;
    for (const TableColumn& c : columns) kinds.push_back(c.kind);
    const int count = int(kinds.size());
    std::unique_ptr<TableCursor> cursor = table.open();
    while (cursor->next()) {
        for (int c = 0; c < count; ++c) {
            if (c) out.append(';');
            // Null leaves nothing between the separators, while empty text is written as a pair of
            // quotes.
            if (cursor->isNull(c)) continue;
            switch (kinds[size_t(c)]) {
            case CellKind::Text: appendQuoted(out, shownText(cursor->text(c))); break;
            case CellKind::Integer: appendInteger(out, cursor->integer(c)); break;
            case CellKind::Amount: appendAmount(out, cursor->integer(c)); break;
            case CellKind::Date:
                // appendDate adds nothing when it returns false, so the stored text can follow as
                // a quoted cell.
                if (!appendDate(out, cursor->text(c))) appendQuoted(out, cursor->text(c));
                break;
            }
        }
        out.append("\r\n");
        ++outcome.rows;
        if (out.size() >= kFlushAt && !flush()) return outcome;
        // On a cancel, rows still in the buffer are not written, though outcome.rows counts them.
        if (progress && outcome.rows % kProgressEvery == 0 && !progress(outcome.rows)) {
            outcome.status = WriteOutcome::Cancelled;
            return outcome;
        }
    }
    if (cursor->error().isError()) {
        outcome.status = WriteOutcome::Failed;
        outcome.error = cursor->error().text();
        return outcome;
    }
    flush();
    return outcome;
}

}  // namespace zav::store
