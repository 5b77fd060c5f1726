/*
 * Turns a report's layout and rows into drawing calls on a canvas, one page at a time. paginate()
 * runs through the source and keeps the page list, group runs and sums that all later drawing
 * relies on, so it must succeed before paintPage(). paintPage() reads the page's rows again, lets
 * layoutPage() place the bands, and hands each band the row or run its items take their values
 * from. The onward cursor and its row buffer are mutable state shared between const calls, so
 * pages painted one after another continue a single query until releaseRows().
 */
#include "reports/ReportDocument.h"


namespace zav::reports {

namespace {

const QColor kBarTrack(0xEE, 0xEE, 0xEE);

// Position of the first column with that name, ignoring case, or -1. Callers test for -1 before
// indexing, because a layout may name a column that the row or the pagination does not carry.
int columnIndex(const QStringList& columns, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Gives the horizontal flag alone. The return after the switch serves a value outside the enum,
// which falls back to left.
int alignFlags(Align align) {
    switch (align) {
        case Align::Left: return Qt::AlignLeft;
        case Align::Center: return Qt::AlignHCenter;
        case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Copies the cursor's current row, since the next call to next() moves it on. Values keep the
// order of the columns the cursor was opened with, so an index found in m_rowColumns is also an
// index into the row.
QVariantList readRow(RowCursor& cursor, int columns) {
    QVariantList values;
    values.reserve(columns);
    for (int i = 0; i < columns; ++i) values << cursor.value(i);
    return values;
}

}  // namespace

ReportDocument::ReportDocument(ReportLayout layout, std::shared_ptr<RowSource> source)
    : m_layout(std::move(layout)), m_source(std::move(source)) {
    // Each item's font once, rather than once per item drawn.
    for (const Band& band : m_layout.bands) {
        std::vector<QFont> fonts;
        // An item without text still gets a default QFont: paintBand() looks fonts up by band and
        // item index, and skipping one would shift every font after it.
        for (const Item& item : band.items)
            fonts.push_back(item.isText() ? reportFont(item.style.family, item.style.points, item.style.bold) : QFont());
        m_fonts.push_back(std::move(fonts));
    }
    // Group keys that no item shows are appended, because layoutPage() is given these rows and
    // names to place the group bands. The test ignores case, so a key already among the layout's
    // columns is not read twice.
    m_rowColumns = m_layout.columns();
    for (const QString& key : groupKeyColumns(m_layout))
        if (columnIndex(m_rowColumns, key) < 0) m_rowColumns << key;
}

// Changes the text of labels and nothing else, so the fonts prepared in the constructor still
// match their items.
void ReportDocument::setCaption(const QString& labelName, const QString& text) {
    for (Band& band : m_layout.bands)
        for (Item& item : band.items)
            if (item.kind == ItemKind::Label && item.name.compare(labelName, Qt::CaseInsensitive) == 0)
                item.text = text;
}

bool ReportDocument::paginate() {
    m_pagination = reports::paginate(m_layout, *m_source);
    return !m_pagination.error.isError();
}

// Resolves an item to its printed text; an empty result draws nothing. A null `run` makes counts,
// sums and shares cover the whole report, which is what a detail or page band gets.
QString ReportDocument::itemText(const Item& item, int page, const QVariantList* row, const QStringList& rowColumns,
                                 const GroupRun* run) const {
    switch (item.kind) {
        case ItemKind::Label:
            return item.text;
        case ItemKind::Field: {
            // A group's own key value comes first; a column that is not a group column falls
            // through to the row. Group and report bands are painted without a row, so there such
            // a field stays empty.
            if (run) {
                const int at = columnIndex(m_pagination.groupColumns, item.column);
                if (at >= 0) return formatValue(run->values.value(at), item.format);
            }
            if (row) {
                const int at = columnIndex(rowColumns, item.column);
                if (at >= 0) return formatValue(row->value(at), item.format);
            }
            return {};
        }
        case ItemKind::Count:
            return formatValue(qlonglong(run ? run->rows : m_pagination.report.rows), item.format);
        case ItemKind::Sum: {
            const GroupRun& of = run ? *run : m_pagination.report;
            const int at = columnIndex(m_pagination.sumColumns, item.column);
            return at < 0 ? QString() : formatValue(qlonglong(of.sums.at(at)), item.format);
        }
        case ItemKind::PageNumber:
            return QString::number(page);
        case ItemKind::PageCount:
            return QString::number(pageCount());
        case ItemKind::Today:
            return m_today.toString(QStringLiteral("dd/MM/yyyy"));
        case ItemKind::Share: {
            // With a part of 1 and a whole of 8 the ratio is 0.125, printed as "12,5 %".
            // QString::number writes a point whatever the locale, hence the replacement by a
            // comma.
            const std::optional<double> ratio = shareOf(item, run);
            if (!ratio) return {};
            return QString::number(*ratio * 100.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
                   QStringLiteral(" %");
        }
        case ItemKind::Line:
        case ItemKind::Picture:
        case ItemKind::Bar:
            return {};
    }
    return {};
}

// Divides two sums of the same run: 50 of 200 gives 0.25, and 300 of 200 is held at 1, so a bar
// cannot pass its box. A whole of zero or less gives nothing, which also keeps the division from
// meeting zero.
std::optional<double> ReportDocument::shareOf(const Item& item, const GroupRun* run) const {
    const GroupRun& of = run ? *run : m_pagination.report;
    const int part = columnIndex(m_pagination.sumColumns, item.column);
    const int whole = columnIndex(m_pagination.sumColumns, item.scale);
    if (part < 0 || whole < 0 || of.sums.at(whole) <= 0) return std::nullopt;
    return qBound(0.0, double(of.sums.at(part)) / double(of.sums.at(whole)), 1.0);
}

// The three members change together: without a cursor, the buffered rows and their first number
// mean nothing, and the next onward page opens the query again.
void ReportDocument::releaseRows() const {
    m_onward.reset();
    m_onwardRows.clear();
    m_onwardFirst = -1;
}

std::vector<QVariantList> ReportDocument::pageRows(int page, Reading reading) const {
    // The rows the page's steps read, again from the first of them: its detail rows and the one
    // after them, which says whether their groups end on the page.
    const Page& info = m_pagination.pages.at(page - 1);
    // `page` is 1-based, so pages.at(page) is the following page. If this page starts at step 0,
    // the next at 40 and there are 100 rows, end is 41 and rows 0 to 40 are read, the last being
    // the look-ahead. The last page stops at the total, and one holding no further rows needs no
    // query.
    const qint32 total = m_pagination.rows;
    const qint32 end = page < pageCount() ? qMin(m_pagination.pages.at(page).step + 1, total) : total;
    const qint32 need = qMax(0, end - info.step);
    if (need <= 0) return {};
    // A null key opens the source at its first row; otherwise the page's stored key says where to
    // resume.
    const RowKey* from = info.fresh ? nullptr : &info.key;
    if (reading == Reading::Onward) return readOnward(info.step, from, need);
    std::vector<QVariantList> rows;
    std::unique_ptr<RowCursor> cursor = m_source->open(m_rowColumns, from, need);
    while (qint32(rows.size()) < need && cursor->next()) rows.push_back(readRow(*cursor, m_rowColumns.size()));
    return rows;
}

std::vector<QVariantList> ReportDocument::readOnward(qint32 step, const RowKey* from, qint32 need) const {
    // The kept cursor serves a page that starts within or just after what it has read; any other
    // page opens it again from its own first row.
    const qint32 buffered = m_onwardFirst + qint32(m_onwardRows.size());
    // After page one has read rows 0 to 40, a page starting at step 40 is still buffered, and step
    // 41 would be the cursor's next row. Step 42 or an earlier page than the buffer's first row
    // forces a reopening, as the cursor moves forward only.
    if (!m_onward || step < m_onwardFirst || step > buffered) {
        m_onward = m_source->open(m_rowColumns, from);
        m_onwardRows.clear();
        m_onwardFirst = step;
    }
    // Rows before the page are dropped, but the look-ahead row of the page before stays, since it
    // is this page's first. The check above ensures step is at most the buffer's end, so the deque
    // cannot run empty here.
    while (m_onwardFirst < step) {
        m_onwardRows.pop_front();
        ++m_onwardFirst;
    }
    while (qint32(m_onwardRows.size()) < need && m_onward->next())
        m_onwardRows.push_back(readRow(*m_onward, m_rowColumns.size()));
    // The source may end before `need` rows, so the copy is cut to what the buffer holds.
    return {m_onwardRows.begin(), m_onwardRows.begin() + qMin(need, qint32(m_onwardRows.size()))};
}

void ReportDocument::paintPage(Canvas& canvas, int page, Reading reading) const {
    if (page < 1 || page > pageCount()) return;
    const Page& info = m_pagination.pages.at(page - 1);
    const std::vector<QVariantList> rows = pageRows(page, reading);
    // Converts a report-wide row number to an index in this page's rows, with null for a row that
    // was not read.
    auto rowAt = [&](qint32 number) -> const QVariantList* {
        const qint32 at = number - info.step;
        return at >= 0 && at < qint32(rows.size()) ? &rows[at] : nullptr;
    };
    // Page headers and footers show the page's first detail row; a page without details leaves
    // their fields empty.
    const QVariantList* firstRow = info.rows > 0 ? rowAt(info.firstRow) : nullptr;
    // What placed.ref means depends on the band: a row number for a detail, an index into the
    // group runs for a group band.
    for (const Placement& placed : layoutPage(m_layout, m_pagination, page - 1, rows, m_rowColumns)) {
        const QVariantList* row = nullptr;
        const GroupRun* run = nullptr;
        switch (m_layout.bands.at(placed.band).kind) {
            case BandKind::Detail: row = rowAt(placed.ref); break;
            case BandKind::GroupHeader:
            case BandKind::GroupFooter:
                if (placed.ref >= 0) run = &m_pagination.groups.at(placed.ref);
                break;
            case BandKind::ReportHeader:
            case BandKind::ReportFooter: run = &m_pagination.report; break;
            case BandKind::PageHeader:
            case BandKind::PageFooter: row = firstRow; break;
        }
        paintBand(canvas, placed, page, row, run);
    }
}

void ReportDocument::paintBand(Canvas& canvas, const Placement& placed, int page, const QVariantList* row,
                               const GroupRun* run) const {
    const Band& band = m_layout.bands.at(placed.band);
    const Twips left = m_layout.margins.left();
    for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& item = band.items[i];
        const QRect box = item.rect.translated(left, placed.y);
        switch (item.kind) {
            case ItemKind::Line:
                // The far end is computed from width and height because QRect::bottomRight() lies
                // one unit short of them.
                canvas.drawLine(box.topLeft(), box.topLeft() + QPoint(item.rect.width(), item.rect.height()));
                break;
            case ItemKind::Picture:
                if (!item.picture.isNull()) canvas.drawImage(box, item.picture);
                break;
            case ItemKind::Bar: paintBar(canvas, item, box, run); break;
            default:
                paintText(canvas, item, box, m_fonts[placed.band][i], itemText(item, page, row, m_rowColumns, run));
        }
    }
}

void ReportDocument::paintBar(Canvas& canvas, const Item& item, const QRect& box, const GroupRun* run) const {
    // The whole width pale, the share of it in the bar's colour.
    canvas.fillRect(box, kBarTrack);
    const std::optional<double> ratio = shareOf(item, run);
    // A ratio of 0.25 on a box 1000 twips wide fills 250. Without a ratio, or when it rounds to
    // zero, the pale track stands alone.
    const Twips length = ratio ? Twips(qRound(*ratio * box.width())) : 0;
    if (length > 0) canvas.fillRect(QRect(box.topLeft(), QSize(length, box.height())), item.color);
}

void ReportDocument::paintText(Canvas& canvas, const Item& item, const QRect& box, const QFont& font,
                               const QString& text) {
    if (text.isEmpty()) return;
    // A caption may overflow its box (a centred title both ways); a value, a count, a
    // sum, a date or a page field is condensed to its box, never cut.
    if (item.kind == ItemKind::Label)
        canvas.drawText(box, alignFlags(item.align), text, font);
    else
        canvas.drawFitted(box, alignFlags(item.align), text, font);
}

}  // namespace zav::reports
