#pragma once

#include <QCache>
#include <QImage>

#include <functional>
#include <memory>

#include "reports/ReportDocument.h"
#include "store/TableExport.h"
#include "widgets/ZavDialog.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The window every banded report opens in, modal. It runs the report's query when it is first
// shown (so it shows the database as it is), then draws only the page on screen: a report of
// tens of thousands of pages opens at once and any page appears at once.
//
//   new ReportViewer([&ctx] { return clientsListReport(ctx.db, ctx.bank()); }, parent);
//
// Keys: PgUp/PgDn previous/next page, Home/End first/last, Ctrl+G the page box, Ctrl++ / Ctrl+-
// zoom, Ctrl+P print (system dialog: printer, copies, pages), Ctrl+S "Salvar PDF", Esc closes. A
// report that has a table (reports/ReportTables.h) also has "Salvar CSV" (F7) and "Salvar XLSX"
// (F8), as the list windows have.
namespace zav::reports::ui {

class PageView;

class ReportViewer : public zav::ui::ZavDialog {
    Q_OBJECT
public:
    using Maker = std::function<std::unique_ptr<ReportDocument>()>;
    // The report's table, made when it is saved (so it reads the database as it is then).
    using TableMaker = std::function<std::unique_ptr<store::Table>()>;
    enum class Zoom { FitWidth, FitPage, Fixed };

    explicit ReportViewer(Maker maker, QWidget* parent = nullptr, TableMaker table = {});
    ~ReportViewer() override;

    // Runs the query and shows page 1; false (the failure shown, the window closing) when the
    // rows could not be read. Runs by itself when the window is first shown.
    bool load();
    const ReportDocument* document() const { return m_document.get(); }

    int currentPage() const { return m_page; }
    int pageCount() const;
    void showPage(int page);
    void setZoom(Zoom mode, double factor = 1.0);
    double zoomFactor() const { return m_zoom; }
    // The times the page on screen was painted (a benchmark waits for the first).
    int pagePaints() const;

    void print();
    QString savePdf();
    // "Salvar CSV" / "Salvar XLSX": the file written, or an empty text.
    QString saveTable(store::SheetFormat format);

protected:
    void activate() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildButtonBar();  // print, PDF, the table formats and exit, connected
    void buildPaging();         // the page buttons, the page box and the zoom box
    void placePaging(QHBoxLayout* barLayout);
    void connectPaging();
    void buildPageArea();       // the scrolled page
    void zoomBy(int steps);
    void refresh();
    double fittedZoom() const;
    const QImage& pageImage(int page);

    Maker m_maker;
    TableMaker m_tableMaker;
    std::unique_ptr<ReportDocument> m_document;
    bool m_loaded = false;
    int m_page = 0;
    Zoom m_mode = Zoom::FitWidth;
    double m_zoom = 1.0;
    double m_fixedZoom = 1.0;
    QCache<int, QImage> m_images{6};
    double m_imagesZoom = 0;

    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};

}  // namespace zav::reports::ui
