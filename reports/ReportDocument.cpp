#include "reports/ReportDocument.h"


namespace zav::reports {

namespace {

int columnIndex(const QStringList& columns, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int alignFlags(Align align) {
    switch (align) {
        case Align::Left: return Qt::AlignLeft;
        case Align::Center: return Qt::AlignHCenter;
        case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

ReportDocument::ReportDocument(ReportLayout layout, std::shared_ptr<RowSource> source)
    : m_layout(std::move(layout)), m_source(std::move(source)) {
    // Each item's font once, rather than once per item drawn.
    for (const Band& band : m_layout.bands) {
        std::vector<QFont> fonts;
        for (const Item& item : band.items)
            fonts.push_back(item.isText() ? reportFont(item.style.family, item.style.points, item.style.bold) : QFont());
        m_fonts.push_back(std::move(fonts));
    }
}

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

QString ReportDocument::fitted(const QString& text, const QFont& font, Twips width) {
    if (textAdvance(font, text) <= width) return text;
    QString cut = text;
    while (!cut.isEmpty() && textAdvance(font, cut) > width) cut.chop(1);
    return cut;
}

QString ReportDocument::itemText(const Item& item, int page, const QVariantList* row, const QStringList& rowColumns,
                                 const GroupRun* run) const {
    switch (item.kind) {
        case ItemKind::Label:
            return item.text;
        case ItemKind::Field: {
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
        case ItemKind::Line:
        case ItemKind::Picture:
            return {};
    }
    return {};
}

void ReportDocument::releaseRows() const {
    m_onward.reset();
    m_onwardNext = -1;
}

void ReportDocument::paintPage(Canvas& canvas, int page, Reading reading) const {
    if (page < 1 || page > pageCount()) return;
    const Page& info = m_pagination.pages.at(page - 1);

    // This page's detail rows, read again from its first row.
    const QStringList rowColumns = m_layout.columns();
    std::vector<QVariantList> rows;
    if (info.rows > 0) {
        std::unique_ptr<RowCursor> own;
        RowCursor* cursor = nullptr;
        if (reading == Reading::Onward) {
            if (!m_onward || m_onwardNext != info.firstRow) {
                m_onward = m_source->open(rowColumns, &info.key);
                m_onwardNext = info.firstRow;
            }
            cursor = m_onward.get();
        } else {
            own = m_source->open(rowColumns, &info.key, info.rows);
            cursor = own.get();
        }
        while (qint32(rows.size()) < info.rows && cursor->next()) {
            QVariantList values;
            values.reserve(rowColumns.size());
            for (int i = 0; i < rowColumns.size(); ++i) values << cursor->value(i);
            rows.push_back(std::move(values));
        }
        if (reading == Reading::Onward) m_onwardNext += qint32(rows.size());
    }
    auto rowAt = [&](qint32 number) -> const QVariantList* {
        const qint32 at = number - info.firstRow;
        return at >= 0 && at < qint32(rows.size()) ? &rows[at] : nullptr;
    };

    const Twips left = m_layout.margins.left();
    const auto [begin, end] = m_pagination.placementsOf(page - 1);
    for (qint32 p = begin; p < end; ++p) {
        const Placement& placed = m_pagination.placements.at(p);
        const Band& band = m_layout.bands.at(placed.band);
        const QVariantList* row = nullptr;
        const GroupRun* run = nullptr;
        switch (band.kind) {
            case BandKind::Detail: row = rowAt(placed.ref); break;
            case BandKind::GroupHeader:
            case BandKind::GroupFooter:
                if (placed.ref >= 0) run = &m_pagination.groups.at(placed.ref);
                break;
            case BandKind::ReportHeader:
            case BandKind::ReportFooter: run = &m_pagination.report; break;
            case BandKind::PageHeader:
            case BandKind::PageFooter: row = rows.empty() ? nullptr : &rows.front(); break;
        }
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& item = band.items[i];
            const QRect box = item.rect.translated(left, placed.y);
            if (item.kind == ItemKind::Line) {
                canvas.drawLine(box.topLeft(), box.topLeft() + QPoint(item.rect.width(), item.rect.height()));
                continue;
            }
            if (item.kind == ItemKind::Picture) {
                if (!item.picture.isNull()) canvas.drawImage(box, item.picture);
                continue;
            }
            QString text = itemText(item, page, row, rowColumns, run);
            if (text.isEmpty()) continue;
            const QFont& font = m_fonts[placed.band][i];
            // A value is cut to its box; a caption or a page field may overflow it.
            if (item.kind == ItemKind::Field) text = fitted(text, font, item.rect.width());
            canvas.drawText(box, alignFlags(item.align), text, font);
        }
    }
}

}  // namespace zav::reports
