#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>

#include <string>
#include <vector>

#include "store/TableWriters.h"
#include "store/ShownText.h"

namespace zav::store {

namespace {

constexpr lxw_row_t kSheetRows = 1048576;  // the rows a sheet holds, its heading among them
constexpr int kWidestColumn = 60;
constexpr qint64 kProgressEvery = 4096;

// Characters of a UTF-8 text (what a cell's width is counted in).
int characters(QByteArrayView text) {
    int n = 0;
    for (char c : text)
        if ((uchar(c) & 0xC0) != 0x80) ++n;
    return n;
}

int digitsOf(quint64 v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

class Sheets {
public:
    Sheets(lxw_workbook* book, const QString& title, const QList<TableColumn>& columns)
        : m_book(book), m_title(sheetName(title)), m_columns(columns), m_widths(size_t(columns.size()), 0) {
        m_heading = workbook_add_format(book);
        format_set_bold(m_heading);
        m_text = workbook_add_format(book);
        format_set_num_format(m_text, "@");
        m_amount = workbook_add_format(book);
        format_set_num_format(m_amount, "#,##0.00");
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "dd/mm/yyyy");
        for (int c = 0; c < columns.size(); ++c) m_widths[size_t(c)] = characters(columns.at(c).caption.toUtf8());
    }

    // The worksheet and row the next data row goes to; a full sheet is closed and another begun.
    lxw_error nextRow(lxw_worksheet** sheet, lxw_row_t* row) {
        if (!m_sheet || m_row >= kSheetRows) {
            if (lxw_error e = newSheet()) return e;
        }
        *sheet = m_sheet;
        *row = m_row++;
        return LXW_NO_ERROR;
    }

    void widen(int column, int width) {
        int& w = m_widths[size_t(column)];
        if (width > w) w = width;
    }
    lxw_format* text() const { return m_text; }
    lxw_format* amount() const { return m_amount; }
    lxw_format* date() const { return m_date; }

    // The widths of every sheet, once all rows are in (the library writes them with the sheet).
    lxw_error finish() {
        if (!m_sheet) {
            if (lxw_error e = newSheet()) return e;
        }
        for (lxw_worksheet* sheet : m_sheets) {
            for (size_t c = 0; c < m_widths.size(); ++c) {
                const double width = qMin(m_widths[c], kWidestColumn) + 2;
                if (lxw_error e = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr)) return e;
            }
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_error newSheet() {
        QString name = m_title;
        if (!m_sheets.empty()) {
            const QString suffix = QStringLiteral(" (%1)").arg(m_sheets.size() + 1);
            name = m_title.left(31 - suffix.size()) + suffix;
        }
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!m_sheet) return LXW_ERROR_MEMORY_MALLOC_FAILED;
        m_sheets.push_back(m_sheet);
        for (int c = 0; c < m_columns.size(); ++c) {
            if (lxw_error e = worksheet_write_string(m_sheet, 0, lxw_col_t(c), m_columns.at(c).caption.toUtf8().constData(),
                                                     m_heading))
                return e;
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        m_row = 1;
        return LXW_NO_ERROR;
    }

    lxw_workbook* m_book;
    QString m_title;
    const QList<TableColumn>& m_columns;
    std::vector<int> m_widths;
    std::vector<lxw_worksheet*> m_sheets;
    lxw_worksheet* m_sheet = nullptr;
    lxw_row_t m_row = 0;
    lxw_format* m_heading = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_amount = nullptr;
    lxw_format* m_date = nullptr;
};

// Where a cell goes.
struct Cell {
    lxw_worksheet* sheet;
    lxw_row_t row;
    lxw_col_t col;
};

// One value of the cursor's row as its column's kind has it, the column widened to hold it;
// buffer is the text's room, kept from cell to cell.
lxw_error writeCell(Sheets& sheets, const Cell& cell, CellKind kind, TableCursor& cursor, std::string& buffer) {
    const int c = int(cell.col);
    switch (kind) {
    case CellKind::Integer: {
        const qint64 v = cursor.integer(c);
        sheets.widen(c, digitsOf(v < 0 ? quint64(0) - quint64(v) : quint64(v)) + (v < 0));
        return worksheet_write_number(cell.sheet, cell.row, cell.col, double(v), nullptr);
    }
    case CellKind::Amount: {
        const qint64 v = cursor.integer(c);
        const quint64 units = (v < 0 ? quint64(0) - quint64(v) : quint64(v)) / 100;
        const int digits = digitsOf(units);
        sheets.widen(c, digits + (digits - 1) / 3 + 3 + (v < 0));
        return worksheet_write_number(cell.sheet, cell.row, cell.col, double(v) / 100.0, sheets.amount());
    }
    case CellKind::Date: {
        const QDate d = storedDate(cursor.text(c));
        if (d.isValid()) {
            lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
            sheets.widen(c, 10);
            return worksheet_write_datetime(cell.sheet, cell.row, cell.col, &when, sheets.date());
        }
        [[fallthrough]];  // not a date: its text
    }
    case CellKind::Text:
        break;
    }
    const QByteArrayView t = shownText(cursor.text(c));
    buffer.assign(t.data(), size_t(t.size()));
    sheets.widen(c, characters(t));
    return worksheet_write_string(cell.sheet, cell.row, cell.col, buffer.c_str(), sheets.text());
}

// The library writes numbers with printf, in the process's locale: under pt_BR that is a decimal
// comma, which no spreadsheet reads back ("62,71" as a column width, "-12,34" as a value). The
// writing thread uses the C locale meanwhile; the rest of the process keeps its own.
class CNumbers {
public:
    CNumbers() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(nullptr))), m_previous(m_c ? uselocale(m_c) : nullptr) {}
    ~CNumbers() {
        if (!m_c) return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

}  // namespace

QString sheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char(' ');
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Planilha") : name;
}

WriteOutcome writeXlsx(Table& table, const QString& path, const RowProgress& progress) {
    WriteOutcome outcome;
    const CNumbers numbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The rows wait in the library's temporary files (unnamed) before the file is put together:
    // in the destination's folder, so they are no more exposed than the file itself, and not in
    // a /tmp that may be memory.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book) {
        outcome.status = WriteOutcome::Failed;
        outcome.error = QStringLiteral("não foi possível criar ") + path;
        return outcome;
    }
    auto fail = [&](const QString& error) {
        outcome.status = WriteOutcome::Failed;
        outcome.error = error;
        workbook_close(book);  // frees it; the caller removes the file
        return outcome;
    };
    auto failed = [&](lxw_error e) { return fail(QString::fromUtf8(lxw_strerror(e))); };

    const QList<TableColumn>& columns = table.columns();
    std::vector<CellKind> kinds;
    for (const TableColumn& c : columns) kinds.push_back(c.kind);
    Sheets sheets(book, table.title(), columns);
    std::string buffer;
    std::unique_ptr<TableCursor> cursor = table.open();
    while (cursor->next()) {
        lxw_worksheet* sheet = nullptr;
        lxw_row_t row = 0;
        if (lxw_error e = sheets.nextRow(&sheet, &row)) return failed(e);
        for (int c = 0; c < int(kinds.size()); ++c) {
            if (cursor->isNull(c)) continue;
            if (lxw_error e = writeCell(sheets, {sheet, row, lxw_col_t(c)}, kinds[size_t(c)], *cursor, buffer))
                return failed(e);
        }
        ++outcome.rows;
        if (progress && outcome.rows % kProgressEvery == 0 && !progress(outcome.rows)) {
            workbook_close(book);
            outcome.status = WriteOutcome::Cancelled;
            return outcome;
        }
    }
    if (cursor->error().isError()) return fail(cursor->error().text());
    if (lxw_error e = sheets.finish()) return failed(e);
    if (lxw_error e = workbook_close(book)) {
        outcome.status = WriteOutcome::Failed;
        outcome.error = QString::fromUtf8(lxw_strerror(e));
    }
    return outcome;
}

}  // namespace zav::store
