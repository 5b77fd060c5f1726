#pragma once

#include <QDate>
#include <QString>

#include <memory>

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

    // Draws page `page` (1-based) in twips.
    void paintPage(Canvas& canvas, int page) const;

    // The text a text item shows when cut to its box: whole characters only.
    static QString fitted(const QString& text, const QFont& font, Twips width);

private:
    QString itemText(const Item& item, int page, const QVariantList* row, const QStringList& rowColumns,
                     const GroupRun* run) const;

    ReportLayout m_layout;
    std::shared_ptr<RowSource> m_source;
    Pagination m_pagination;
    std::vector<std::vector<QFont>> m_fonts;  // by band and item
    QDate m_today = QDate::currentDate();
};

}  // namespace zav::reports
