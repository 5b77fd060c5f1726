/*
 * Shows a paginated report in a dialog, one page at a time, drawn as an image. load() takes the
 * document from the maker once and paginates it; page changes, zoom changes and resizes in a
 * fitted mode then end in refresh(), which settles m_zoom, gets the picture from pageImage() and
 * brings the page box and buttons into line with m_page. Keys arrive through an event filter on
 * the whole application. Printing and PDF draw from the loaded document, while saving a table
 * calls the table maker each time.
 */
#include "reports/ui/ReportViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/PageOutput.h"
#include "reports/ui/PrintOutput.h"
#include "services/Dialogs.h"
#include "widgets/TableSave.h"

namespace zav::reports::ui {

namespace {

constexpr int kGap = 16;  // grey around the page, in pixels
const QColor kGround(0x80, 0x80, 0x80);
// Must stay in ascending order: zoomBy() takes the first step above the current zoom, or the last
// one below it.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

struct ZoomChoice {
    const char* caption;
    ReportViewer::Zoom mode;
    double factor;
};
// The order is that of the entries in the zoom box, whose index looks up this table. The first
// entry matches the initial m_mode, as a filled box starts at index 0. The fitted modes ignore the
// factor.
const ZoomChoice kZoomChoices[] = {
    {"Largura da página", ReportViewer::Zoom::FitWidth, 0}, {"Página inteira", ReportViewer::Zoom::FitPage, 0},
    {"50%", ReportViewer::Zoom::Fixed, 0.5},   {"75%", ReportViewer::Zoom::Fixed, 0.75},
    {"100%", ReportViewer::Zoom::Fixed, 1.0},  {"150%", ReportViewer::Zoom::Fixed, 1.5},
    {"200%", ReportViewer::Zoom::Fixed, 2.0},
};

// A paging button of the bar; it takes no focus, which stays on the page.
QToolButton* newTool(QWidget* parent, const QString& text, const QString& tip, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(36, 36);
    return b;
}

}  // namespace

// The page on screen, on a grey ground, centred when the window is wider than the page.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }
    void setImage(const QImage& image) {
        m_image = image;
        // The image is in device pixels, the widget in logical ones: 1600 by 2000 at a ratio of 2
        // takes 800 by 1000, and the widget 832 by 1032 with the ground on both sides.
        const QSize size = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
        setFixedSize(size + QSize(2 * kGap, 2 * kGap));
        update();
    }
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kGround);
        // Leaves before the count, so m_paints counts only paints that showed a page.
        if (m_image.isNull()) return;
        const QRect page(QPoint(kGap, kGap), (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize());
        // A shadow, drawn first so that the page covers all but its right and bottom edges.
        p.fillRect(page.translated(4, 4), QColor(0x50, 0x50, 0x50));
        p.drawImage(page.topLeft(), m_image);
        ++m_paints;
    }

private:
    QImage m_image;
    int m_paints = 0;
};

ReportViewer::ReportViewer(Maker maker, QWidget* parent, TableMaker table)
    : ZavDialog(parent), m_maker(std::move(maker)), m_tableMaker(std::move(table)) {
    setResizable(true);  // a page wants room: the window can be resized and maximised
    setWindowTitle(QStringLiteral("Relatório"));
    buildWindow();
    // On the application, because a key press goes to whichever child has the focus; eventFilter()
    // narrows it to this window. Qt drops the filter when the viewer is destroyed.
    qApp->installEventFilter(this);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    QWidget* bar = buildButtonBar();
    // Paging and zoom, after the buttons.
    buildPaging();
    placePaging(static_cast<QHBoxLayout*>(bar->layout()));
    layout->addWidget(bar);
    connectPaging();
    buildPageArea();
    layout->addWidget(m_scroll, 1);
}

// The order of the captions fixes the indexes used below: print 0, PDF 1, then CSV 2 and XLSX 3
// only with a table maker. Exit is reached with last(), which holds with three buttons or five.
QWidget* ReportViewer::buildButtonBar() {
    QStringList captions{zav::ui::twoLineCaption(QStringLiteral("&Imprimir"), QStringLiteral("< Ctrl+P >")),
                         zav::ui::twoLineCaption(QStringLiteral("Salvar &PDF"), QStringLiteral("< Ctrl+S >"))};
    if (m_tableMaker) captions << zav::ui::csvButtonCaption() << zav::ui::xlsxButtonCaption();
    captions << zav::ui::twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >"));
    const zav::ui::ButtonBar bar = zav::ui::newButtonBar(this, captions);
    connect(bar.buttons.at(0), &QPushButton::clicked, this, &ReportViewer::print);
    connect(bar.buttons.at(1), &QPushButton::clicked, this, [this] { savePdf(); });
    if (m_tableMaker) {
        connect(bar.buttons.at(2), &QPushButton::clicked, this, [this] { saveTable(store::SheetFormat::Csv); });
        connect(bar.buttons.at(3), &QPushButton::clicked, this, [this] { saveTable(store::SheetFormat::Xlsx); });
    }
    connect(bar.buttons.last(), &QPushButton::clicked, this, &QDialog::reject);
    return bar.widget;
}

void ReportViewer::buildPaging() {
    m_first = newTool(this, QStringLiteral("|<"),
                      QStringLiteral("Primeira página (Home)"), QStringLiteral("btnPrimeira"));
    m_previous = newTool(this, QStringLiteral("<"),
                         QStringLiteral("Página anterior (PgUp)"), QStringLiteral("btnAnterior"));
    m_next = newTool(this, QStringLiteral(">"),
                     QStringLiteral("Próxima página (PgDn)"), QStringLiteral("btnProxima"));
    m_last = newTool(this, QStringLiteral(">|"),
                     QStringLiteral("Última página (End)"), QStringLiteral("btnUltima"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("txtPagina"));
    m_pageBox->setToolTip(QStringLiteral("Ir para a página (Ctrl+G)"));
    m_pageBox->setRange(0, 0);
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The value is reported when the entry is finished, not at each digit: typing 125 does not
    // draw pages 1 and 12 on the way.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setMinimumWidth(80);
    m_pageTotal = new QLabel(QStringLiteral("de 0"), this);
    m_pageTotal->setObjectName(QStringLiteral("lblPaginas"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setFocusPolicy(Qt::ClickFocus);
    for (const ZoomChoice& z : kZoomChoices) m_zoomBox->addItem(QString::fromUtf8(z.caption));
}

void ReportViewer::placePaging(QHBoxLayout* barLayout) {
    // Each insertion goes before the stretch and pushes it along, so it stays last. With 4 items
    // the first goes in at index 3.
    const int stretch = barLayout->count() - 1;  // the bar ends in a stretch
    int at = stretch;
    barLayout->insertSpacing(at++, 24);
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_previous, m_pageBox, m_pageTotal, m_next, m_last})
        barLayout->insertWidget(at++, w);
    barLayout->insertSpacing(at++, 24);
    barLayout->insertWidget(at++, new QLabel(QStringLiteral("Zoom:"), this));
    barLayout->insertWidget(at++, m_zoomBox);
}

void ReportViewer::connectPaging() {
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount()); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != m_page) showPage(page);
    });
    // activated comes only from the user's choice, so the setCurrentIndex() in setZoom() does not
    // come back here.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        setZoom(kZoomChoices[index].mode, kZoomChoices[index].factor);
        m_scroll->setFocus();
    });
}

void ReportViewer::buildPageArea() {
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("areaPagina"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette ground = m_scroll->palette();
    ground.setColor(QPalette::Dark, kGround);
    m_scroll->setPalette(ground);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
}

int ReportViewer::pageCount() const { return m_document ? m_document->pageCount() : 0; }

int ReportViewer::pagePaints() const { return m_view->paints(); }

void ReportViewer::showEvent(QShowEvent* event) {
    ZavDialog::showEvent(event);
    // Most of the screen.
    setMinimumSize(480, 360);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QScreen* screen = this->screen();
    // The fallback size serves when no screen is known. On an area of 1920 by 1040 the window
    // becomes 1000 by 980; on one 1024 wide it becomes 984 wide.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(qMin(area.width() - 40, 1000), area.height() - 60);
    centre();
    m_scroll->setFocus();
}

void ReportViewer::activate() {
    if (!m_loaded) load();
}

bool ReportViewer::load() {
    if (m_loaded) return m_document != nullptr;
    // Set before the maker runs, so the query is tried once even if it fails; a later call only
    // tells whether there is a document.
    m_loaded = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<ReportDocument> document = m_maker();
    const bool ok = document && document->paginate();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A maker that returns null closes the window without a message; only a document that
        // failed to paginate has an error to show. The wait cursor is already gone by then.
        if (document) Dialogs::instance().critical(document->error().text());
        // Deferred to the event loop, so load() returns to its caller before the window closes.
        QTimer::singleShot(0, this, &QDialog::reject);
        return false;
    }
    m_document = std::move(document);
    setWindowTitle(m_document->layout().title);
    // Raising the minimum from 0 moves the box to 1, and that change already calls showPage(1).
    // m_document must therefore be set before this line.
    m_pageBox->setRange(1, pageCount());
    m_pageTotal->setText(QStringLiteral("de %1").arg(pageCount()));
    showPage(1);
    return true;
}

// Needs a loaded document. For a page of 800 by 1100 at zoom 1 and a viewport of 1000 by 700, the
// room is 968 by 668. With a scroll bar 16 wide, FitWidth gives 952 / 800 = 1.19; FitPage takes
// the smaller of 1.21 and 0.607. FitWidth leaves space for the bar because a page fitted to the
// width is often taller than the viewport.
double ReportViewer::fittedZoom() const {
    const QSize natural = renderedSize(m_document->pageSize(), 1.0);
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    const double width = double(room.width() - (m_mode == Zoom::FitWidth ? scrollBar : 0)) / natural.width();
    const double height = double(room.height()) / natural.height();
    const double z = m_mode == Zoom::FitWidth ? width : qMin(width, height);
    return qBound(0.2, z, 4.0);
}

// The reference points into the cache and lasts only until the image is evicted or cleared, so use
// it at once, as refresh() does.
const QImage& ReportViewer::pageImage(int page) {
    // The cache is keyed by page number alone, so images of another zoom must go before the
    // lookup.
    if (m_imagesZoom != m_zoom) {
        m_images.clear();
        m_imagesZoom = m_zoom;
    }
    if (QImage* cached = m_images.object(page)) return *cached;
    const ReportDocument& document = *m_document;
    const PagePainter alone = [&document](QPainter& painter, int p) {
        PainterCanvas canvas(painter);
        document.paintPage(canvas, p);
    };
    auto* image = new QImage(renderPage(document.pageSize(), alone, page, m_zoom, devicePixelRatioF()));
    // The cache owns the image from here on. Each costs 1 by default, so six pages are kept and
    // the least recently used goes first.
    m_images.insert(page, image);
    return *image;
}

void ReportViewer::refresh() {
    // Resizes and setZoom() can come before the document is loaded; the mode they leave is used at
    // the first showPage().
    if (!m_document || m_page < 1) return;
    m_zoom = m_mode == Zoom::Fixed ? m_fixedZoom : fittedZoom();
    m_view->setImage(pageImage(m_page));
    // Without the block, setValue() would report a change and lead back into showPage().
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page);
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
}

void ReportViewer::showPage(int page) {
    if (!m_document) return;
    // Callers pass m_page - 1 or m_page + 1 unchecked: on page 1 of 10, 0 becomes 1, and on page
    // 10, 11 becomes 10.
    page = qBound(1, page, pageCount());
    const bool moved = page != m_page;
    m_page = page;
    refresh();
    // Only a real page change returns to the top; PgDn on the last page leaves the scroll position
    // alone.
    if (moved) m_scroll->verticalScrollBar()->setValue(0);
}

void ReportViewer::setZoom(Zoom mode, double factor) {
    m_mode = mode;
    if (mode == Zoom::Fixed) m_fixedZoom = qBound(0.2, factor, 4.0);
    for (int i = 0; i < int(std::size(kZoomChoices)); ++i) {
        const ZoomChoice& z = kZoomChoices[i];
        // The fitted modes match on the mode alone, a fixed zoom also on its factor.
        if (z.mode == mode && (mode != Zoom::Fixed || qFuzzyCompare(z.factor, m_fixedZoom))) {
            m_zoomBox->setCurrentIndex(i);
            break;
        }
    }
    refresh();
}

// Only the sign of steps counts. From a fitted zoom of 1.19, up gives 1.25 and down gives 1.0. The
// margin of 0.01 keeps a zoom that is practically on a step from choosing that same step. Past
// either end the zoom stays as it is, but the mode still becomes Fixed.
void ReportViewer::zoomBy(int steps) {
    double next = m_zoom;
    if (steps > 0) {
        for (double z : kZoomSteps)
            if (z > m_zoom + 0.01) { next = z; break; }
    } else {
        for (double z : kZoomSteps)
            if (z < m_zoom - 0.01) next = z;
    }
    setZoom(Zoom::Fixed, next);
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    ZavDialog::resizeEvent(event);
    if (m_mode != Zoom::Fixed) refresh();
}

// Returning true keeps the key from the focused widget, so Home and End turn pages even while the
// page box has the focus.
bool ReportViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // An open zoom list is a window of its own, so its keys pass through untouched.
    if (static_cast<QWidget*>(watched)->window() != this || !isVisible()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys of the numeric keypad carry an extra modifier; without this mask they would be turned
    // away below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    if (mods != Qt::NoModifier && !ctrl) return false;
    switch (key->key()) {
        case Qt::Key_PageUp: showPage(m_page - 1); return true;
        case Qt::Key_PageDown: showPage(m_page + 1); return true;
        case Qt::Key_Home: showPage(1); return true;
        case Qt::Key_End: showPage(pageCount()); return true;
        case Qt::Key_F7:
        case Qt::Key_F8:
            if (ctrl || !m_tableMaker) return false;
            // A held key saves once; its repeats are still swallowed.
            if (!key->isAutoRepeat()) saveTable(key->key() == Qt::Key_F7 ? store::SheetFormat::Csv : store::SheetFormat::Xlsx);
            return true;
        default: break;
    }
    if (!ctrl) return false;
    switch (key->key()) {
        case Qt::Key_P:
            if (!key->isAutoRepeat()) print();
            return true;
        case Qt::Key_S:
            if (!key->isAutoRepeat()) savePdf();
            return true;
        case Qt::Key_G:
            m_pageBox->setFocus();
            m_pageBox->selectAll();
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal: zoomBy(1); return true;
        case Qt::Key_Minus: zoomBy(-1); return true;
        case Qt::Key_0: setZoom(Zoom::Fixed, 1.0); return true;
        default: return false;
    }
}

void ReportViewer::print() {
    if (!m_document) return;
    printPages(this, pageCount(), m_page, pagesOf(*m_document), m_document->layout().title);
    m_document->releaseRows();
}

QString ReportViewer::savePdf() {
    if (!m_document) return {};
    QString name = m_document->layout().title;
    // A title "Lista de clientes" proposes "Lista_de_clientes.pdf".
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The qualifier is needed: a plain savePdf would find this member function first.
    const QString file =
        ui::savePdf(this, context().db, pageCount(), pagesOf(*m_document),
                    m_document->layout().title, name + QStringLiteral(".pdf"));
    m_document->releaseRows();
    return file;
}

QString ReportViewer::saveTable(store::SheetFormat format) {
    if (!m_tableMaker || !m_document) return {};
    std::unique_ptr<store::Table> table = m_tableMaker();
    // A maker that gives no table ends here quietly, with the same empty text as a viewer that has
    // no maker.
    if (!table) return {};
    const QString file = zav::ui::saveTable(this, *table, format);
    m_scroll->setFocus();
    return file;
}

}  // namespace zav::reports::ui
