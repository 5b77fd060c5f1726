/*
 * Shows a return's critique page by page and sends it on to the printer or the report viewer.
 * activate() works out the file kind and draws page 1; the arrow slots change m_Pagina_Atual and
 * call drawPage(), which renders into m_image, copies it to the label and updates the page total,
 * after which updateArrows() follows. For a debit return the rows are kept in m_rows between
 * pages, while the file kinds are drawn again from the file each time. Two registrations at the
 * end let the file chooser open this window and the borderô viewer.
 */
#include "reports/ui/FrmRetorno.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

#include "bankfiles/ui/ReportWindows.h"
#include "reports/CritiquePage.h"
#include "reports/DebitCritique.h"
#include "reports/FileCritique.h"
#include "reports/PainterSurface.h"
#include "reports/ui/DataReports.h"
#include "reports/ui/PrinterChoice.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

using bankfiles::FileKind;

namespace {

// The window's layout is written in twips; on screen a twip is 1/15 of a pixel.
QRect fromTwips(int x, int y, int width, int height) {
    // Integer division drops any remainder, so a size that is not a multiple of the divisor comes
    // out slightly smaller.
    return QRect(x / reports::kTwipsPerPixel, y / reports::kTwipsPerPixel,
                 width / reports::kTwipsPerPixel, height / reports::kTwipsPerPixel);
}

// The preview's page: as wide as the picture area's scroll view, as tall as an A4 page.
constexpr int kPreviewTwipsWidth = reports::kA4Width;

}  // namespace

// Only the widgets are built here. The request is merely stored; its file kind is worked out in
// activate(), which sets the final title and button text.
FrmRetorno::FrmRetorno(bankfiles::CritiqueRequest request, QWidget* parent)
    : ZavDialog(parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("frmRetorno"));
    setWindowTitle(QStringLiteral("Imprimir Retorno"));

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pic_saida_impressao"));
    m_area->setGeometry(fromTwips(120, 120, 12015, 8655));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_area->setBackgroundRole(QPalette::Base);
    QPalette white = m_area->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_area->setPalette(white);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    m_area->setWidget(m_picture);

    // The order is fixed: the connections below and activate() address the buttons by index, 0 and
    // 1 for the arrows, 2 for print or view, 3 to leave.
    const char* captions[] = {"<<", ">>", "Imprimir", "&Sair"};
    const int lefts[] = {2760, 4080, 6240, 7560};
    for (int i = 0; i < 4; ++i) {
        m_cmd[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_cmd[i]->setObjectName(QStringLiteral("Cmd%1").arg(i));
        // Without this, Enter in the dialog could press one of the buttons.
        m_cmd[i]->setAutoDefault(false);
        m_cmd[i]->setGeometry(fromTwips(lefts[i], 8880, 1215, 375));
    }
    setFixedSize(fromTwips(0, 0, 12375, 9390).size());

    connect(m_cmd[0], &QPushButton::clicked, this, &FrmRetorno::previousPage);
    connect(m_cmd[1], &QPushButton::clicked, this, &FrmRetorno::nextPage);
    connect(m_cmd[2], &QPushButton::clicked, this, &FrmRetorno::printOrView);
    connect(m_cmd[3], &QPushButton::clicked, this, &QDialog::reject);
}

// Resets all paging state before drawing, so nothing of an earlier activation remains. A kind that
// is neither a debit return nor a bank report stops before drawPage(), leaving both arrows
// disabled.
void FrmRetorno::activate() {
    m_kind = bankfiles::fileKind(m_request.fileName);
    const bool dbt = m_kind == FileKind::Dbt;
    setWindowTitle(dbt ? QStringLiteral("Visualizar Retorno") : QStringLiteral("Imprimir Retorno"));
    m_cmd[2]->setText(dbt ? QStringLiteral("Visualizar") : QStringLiteral("Imprimir"));
    m_cmd[0]->setEnabled(false);
    m_cmd[1]->setEnabled(false);
    m_Pagina_Atual = 1;
    m_Total_Paginas = 0;
    m_rows = reports::DebitReturnRows();
    if (!dbt && !bankfiles::isBankReport(m_kind)) return;
    if (drawPage()) updateArrows();
}

// Returns false only when a debit return has no rows and the window has been rejected; callers
// then leave the arrows alone.
bool FrmRetorno::drawPage() {
    const int width = m_area->viewport()->width();
    // The resolution at which the A4 width exactly fills the viewport: 794 pixels give 794 x 1440
    // / 11906, about 96 dpi.
    const double dpi = width * double(reports::kTwipsPerInch) / kPreviewTwipsWidth;
    m_image = reports::previewImage(QSize(kPreviewTwipsWidth, reports::kA4Height), dpi,
                                    devicePixelRatioF());
    {
        // A debit return's routine draws the page asked for as its only page; the file kinds
        // draw from the start of the file, and the surface keeps the page on show.
        reports::PainterSurface surface(m_image, m_kind == FileKind::Dbt ? 1 : m_Pagina_Atual);
        switch (m_kind) {
        case FileKind::Dbt: {
            // Rows already held are reused, so the database is read only when the page asked for
            // is not among them.
            if (!m_rows.hasPage(m_request.returnNumber, m_Pagina_Atual)) {
                // The first page is read alone and shown at once; a return of many rows takes a
                // moment to read whole, on the first turn of a page; pages are quick after it.
                const bool first = m_Pagina_Atual == 1;
                if (!first) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                const bool read = first ? m_rows.loadFirstPage(context().db, m_request.returnNumber)
                                        : m_rows.load(context().db, m_request.returnNumber);
                if (!first) QGuiApplication::restoreOverrideCursor();
                if (!read) break;
            }
            const auto page = reports::Imprimir_Retorno_aux(surface, m_request.returnNumber,
                                                            m_request.fileName, m_Pagina_Atual,
                                                            context().db, &m_rows);
            if (page.status == reports::DebitCritiquePage::NoRows) {
                // Set before reject(), because the opener reads the result as soon as the window
                // has closed.
                m_result.hadRows = false;
                reject();
                return false;
            }
            m_Total_Paginas = page.Total_Paginas;
            break;
        }
        case FileKind::Rel:
        case FileKind::Rap: {
            const bool ok = drawFile(surface, reports::Preview);
            // The total comes from the surface after drawing, so it is known from the first page
            // on. A failed drawing sets it to 0, which disables the forward arrow.
            m_Total_Paginas = ok ? surface.pageCount() : 0;
            break;
        }
        case FileKind::Cad:
        case FileKind::Other:
            break;
        }
    }
    // The inner block has ended, so the surface drawing on m_image is gone before the image is
    // copied.
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    // The scroll area does not resize its widget by default, so the label must take the pixmap's
    // size itself for the page to scroll.
    m_picture->resize(m_picture->sizeHint());
    return true;
}

// With only the first page of rows loaded the total may still be 0, and 1 < 0 would end the
// paging; morePages() covers that case.
bool FrmRetorno::hasNextPage() const {
    return m_Pagina_Atual < m_Total_Paginas || m_rows.morePages();
}

void FrmRetorno::updateArrows() {
    m_cmd[0]->setEnabled(m_Pagina_Atual > 1);
    m_cmd[1]->setEnabled(hasNextPage());
}

void FrmRetorno::previousPage() {
    // The page number is checked before it changes, so it stays at 1 or above even if the slot
    // runs without an enabled button.
    if (m_Pagina_Atual <= 1) return;
    --m_Pagina_Atual;
    if (drawPage()) updateArrows();
    m_area->verticalScrollBar()->setValue(0);
}

void FrmRetorno::nextPage() {
    if (!hasNextPage()) return;
    // Moves on before drawing, since drawPage() takes its page from m_Pagina_Atual; the view then
    // returns to the top of the new sheet.
    ++m_Pagina_Atual;
    if (drawPage()) updateArrows();
    m_area->verticalScrollBar()->setValue(0);
}

void FrmRetorno::printOrView() {
    if (m_kind == FileKind::Dbt)
        view();
    else if (bankfiles::isBankReport(m_kind))
        print();
}

// The surface is made only after the printer has been chosen, because the page layout cannot be
// changed once printing has begun. Cancelling the dialog or an inactive surface ends it with
// nothing drawn.
void FrmRetorno::print() {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, this)) return;
    reports::PainterSurface surface(printer);
    if (!surface.isActive()) return;
    drawFile(surface, reports::Printer);
}

// Shared by preview and printing, so both draw from the same file name, Sta and reprint parameter;
// only `opc` and the surface differ.
bool FrmRetorno::drawFile(reports::DrawingSurface& surface, int opc) {
    const QString& reprint = context().params.reimpressao;
    return m_kind == FileKind::Rap ? reports::Imprimir_Retorno_rap(surface, m_request.fileName, opc,
                                                               m_request.sta, reprint)
                               : reports::Imprimir_Retorno_rel(surface, m_request.fileName, opc,
                                                               m_request.sta, reprint);
}

void FrmRetorno::view() {
    // The report's RemRet: the return on show.
    std::unique_ptr<ZavDialog> report(reports::ui::critiqueViewer(this, m_rows.nrRemessa()));
    // exec() blocks until the viewer is closed, and this window then accepts whatever the viewer
    // returned.
    report->exec();
    accept();
}

// By name, as every window: a critique of no file (the file chooser opens it on its request).
ZAV_REGISTER_WINDOW(frmRetorno, [](QWidget* parent) { return new FrmRetorno({}, parent); });

// The file chooser's report windows (bankfiles/ui/ReportWindows.h): this critique, and the
// borderô of the chosen remittance's lot.
const bool kCritiqueRegistered =
    setCritiqueWindow([](const bankfiles::CritiqueRequest& request, ZavDialog& opener) {
        // The window lives on the stack: execChild() has to finish before result() is read, and
        // the result is returned before the window is destroyed.
        FrmRetorno window(request, &opener);
        opener.execChild(&window);
        return window.result();
    });

// Initialising this constant performs the registration during static initialisation. The viewer is
// owned by the unique_ptr and deleted once execChild() returns.
const bool kBorderoRegistered =
    setBorderoWindow([](const bankfiles::BorderoRequest& request, ZavDialog& opener) {
        std::unique_ptr<ZavDialog> report(
            reports::ui::borderoViewer(&opener, request.lot, request.fileName));
        opener.execChild(report.get());
    });

}  // namespace zav::ui
