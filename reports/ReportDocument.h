#pragma once

#include <QDate>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

#include "reports/Canvas.h"
#include "reports/Layout.h"
#include "reports/Paginator.h"
#include "reports/RowSource.h"

// A report ready to draw: its layout, its rows and their pagination. paginate() reads the rows
// once; paintPage() then draws any page alone, reading only that page's rows again, and resolves
// the page number, the page count and the date as it draws.
//
//   ReportDocument doc(layout, source);
//   doc.setCaption("Titulo", "BORDERÔ DE REMESSA PARA DÉBITO NORMAL");
//   if (doc.paginate()) doc.paintPage(canvas, 1);
namespace zav::reports {

class ReportDocument {
public:
    ReportDocument(ReportLayout layout, std::shared_ptr<RowSource> source);

    // Replaces the caption of the label of that name (case-insensitive) in every band.
    void setCaption(const QString& labelName, const QString& text);
    // The date the report shows; today's unless set.
    void setToday(const QDate& date) { m_today = date; }

    // Reads the rows and lays out the pages: false, with error(), when the rows could not be read.
    bool paginate();
    store::DbError error() const { return m_pagination.error; }

    const ReportLayout& layout() const { return m_layout; }
    const Pagination& pagination() const { return m_pagination; }
    int pageCount() const { return m_pagination.pageCount(); }
    qint32 rowCount() const { return m_pagination.rows; }
    QSize pageSize() const { return m_layout.paper; }

    // How a page's rows are read. Page: that page's rows alone, the cheapest way to show any page.
    // Onward: from the page on to the end, kept open, so the pages that follow it (a print, a
    // PDF) read on without a new query; a sorted report is then sorted once, not once a page.
    enum class Reading { Page, Onward };

    // Draws page `page` (1-based) in twips.
    void paintPage(Canvas& canvas, int page, Reading reading = Reading::Page) const;
    // Ends an onward reading (the query it keeps open).
    void releaseRows() const;

private:
    // A bar's or a share's part of its whole over the band's rows, within 0..1; nothing without a whole.
    std::optional<double> shareOf(const Item& item, const GroupRun* run) const;
    QString itemText(const Item& item, int page, const QVariantList* row, const QStringList& rowColumns,
                     const GroupRun* run) const;
    // A page's detail rows and the one after them, read as `reading` says.
    std::vector<QVariantList> pageRows(int page, Reading reading) const;
    // `need` rows from row number `step` on, through the kept onward cursor.
    std::vector<QVariantList> readOnward(qint32 step, const RowKey* from, qint32 need) const;
    void paintBand(Canvas& canvas, const Placement& placed, int page, const QVariantList* row,
                   const GroupRun* run) const;
    void paintBar(Canvas& canvas, const Item& item, const QRect& box, const GroupRun* run) const;
    static void paintText(Canvas& canvas, const Item& item, const QRect& box, const QFont& font, const QString& text);

    ReportLayout m_layout;
    std::shared_ptr<RowSource> m_source;
    Pagination m_pagination;
    std::vector<std::vector<QFont>> m_fonts;  // by band and item
    QStringList m_rowColumns;  // what a page's rows are read with: the layout's columns and the group keys
    mutable std::unique_ptr<RowCursor> m_onward;
    mutable std::deque<QVariantList> m_onwardRows;  // read by the onward cursor, not yet passed
    mutable qint32 m_onwardFirst = -1;              // the row number of the first of them
    QDate m_today = QDate::currentDate();
};

}  // namespace zav::reports
