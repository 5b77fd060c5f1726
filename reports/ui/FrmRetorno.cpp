#include "reports/ui/FrmRetorno.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

#include "reports/CritiquePage.h"
#include "reports/DebitCritique.h"
#include "reports/FileCritique.h"
#include "reports/PainterSurface.h"
#include "reports/ui/PrinterChoice.h"
#include "services/State.h"
#include "store/Connection.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// The window's layout is written in twips; on screen a twip is 1/15 of a pixel.
QRect fromTwips(int x, int y, int width, int height) {
    return QRect(x / reports::kTwipsPerPixel, y / reports::kTwipsPerPixel,
                 width / reports::kTwipsPerPixel, height / reports::kTwipsPerPixel);
}

// The preview's page: as wide as the picture area's scroll view, as tall as an A4 page.
constexpr int kPreviewTwipsWidth = reports::kA4Width;

}  // namespace

FrmRetorno::FrmRetorno(QWidget* parent) : ZavDialog(parent) {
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
    m_area->setWidget(m_picture);

    const char* captions[] = {"<<", ">>", "Imprimir", "&Sair"};
    const int lefts[] = {2760, 4080, 6240, 7560};
    for (int i = 0; i < 4; ++i) {
        m_cmd[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_cmd[i]->setObjectName(QStringLiteral("Cmd%1").arg(i));
        m_cmd[i]->setAutoDefault(false);
        m_cmd[i]->setGeometry(fromTwips(lefts[i], 8880, 1215, 375));
    }
    setFixedSize(fromTwips(0, 0, 12375, 9390).size());

    connect(m_cmd[0], &QPushButton::clicked, this, &FrmRetorno::previousPage);
    connect(m_cmd[1], &QPushButton::clicked, this, &FrmRetorno::nextPage);
    connect(m_cmd[2], &QPushButton::clicked, this, &FrmRetorno::printOrView);
    connect(m_cmd[3], &QPushButton::clicked, this, &QDialog::reject);
}

void FrmRetorno::activate() {
    const QString extension = state().nmArquivo.right(3).toLower();
    m_kind = extension == QLatin1String("dbt")   ? Kind::Dbt
             : extension == QLatin1String("rel") ? Kind::Rel
             : extension == QLatin1String("rap") ? Kind::Rap
                                                 : Kind::None;
    const bool dbt = m_kind == Kind::Dbt;
    setWindowTitle(dbt ? QStringLiteral("Visualizar Retorno") : QStringLiteral("Imprimir Retorno"));
    m_cmd[2]->setText(dbt ? QStringLiteral("Visualizar") : QStringLiteral("Imprimir"));
    m_cmd[0]->setEnabled(false);
    m_cmd[1]->setEnabled(false);
    m_Pagina_Atual = 1;
    m_Total_Paginas = 0;
    m_rows = reports::DebitReturnRows();
    if (m_kind == Kind::None) return;
    if (drawPage()) updateArrows();
}

bool FrmRetorno::drawPage() {
    const int width = m_area->viewport()->width();
    const double dpi = width * double(reports::kTwipsPerInch) / kPreviewTwipsWidth;
    m_image = reports::previewImage(QSize(kPreviewTwipsWidth, reports::kA4Height), dpi,
                                    devicePixelRatioF());
    {
        // A debit return's routine draws the page asked for as its only page; the file kinds
        // draw from the start of the file, and the surface keeps the page on show.
        reports::PainterSurface surface(m_image, m_kind == Kind::Dbt ? 1 : m_Pagina_Atual);
        switch (m_kind) {
        case Kind::Dbt: {
            if (!m_rows.isLoaded()) {
                // A return of many rows takes a moment to read once; pages are quick after it.
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                const bool read = m_rows.load(store::mainDb(), state().nrRemessa);
                QGuiApplication::restoreOverrideCursor();
                if (!read) break;
            }
            const auto page = reports::Imprimir_Retorno_aux(surface, state().nrRemessa,
                                                            state().nmArquivo, m_Pagina_Atual,
                                                            store::mainDb(), &m_rows);
            if (page.status == reports::DebitCritiquePage::NoRows) {
                state().semDados = 1;
                reject();
                return false;
            }
            m_Total_Paginas = page.Total_Paginas;
            break;
        }
        case Kind::Rel:
        case Kind::Rap: {
            const bool ok = m_kind == Kind::Rap
                                ? reports::Imprimir_Retorno_rap(surface, state().nmArquivo,
                                                                reports::Preview, state().sta)
                                : reports::Imprimir_Retorno_rel(surface, state().nmArquivo,
                                                                reports::Preview, state().sta);
            m_Total_Paginas = ok ? surface.pageCount() : 0;
            break;
        }
        case Kind::None:
            break;
        }
    }
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_picture->resize(m_picture->sizeHint());
    return true;
}

void FrmRetorno::updateArrows() {
    m_cmd[0]->setEnabled(m_Pagina_Atual > 1);
    m_cmd[1]->setEnabled(m_Pagina_Atual < m_Total_Paginas);
}

void FrmRetorno::previousPage() {
    if (m_Pagina_Atual <= 1) return;
    --m_Pagina_Atual;
    if (drawPage()) updateArrows();
    m_area->verticalScrollBar()->setValue(0);
}

void FrmRetorno::nextPage() {
    if (m_Pagina_Atual >= m_Total_Paginas) return;
    ++m_Pagina_Atual;
    if (drawPage()) updateArrows();
    m_area->verticalScrollBar()->setValue(0);
}

void FrmRetorno::printOrView() {
    if (m_kind == Kind::Dbt)
        view();
    else if (m_kind != Kind::None)
        print();
}

void FrmRetorno::print() {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, this)) return;
    reports::PainterSurface surface(printer);
    if (!surface.isActive()) return;
    if (m_kind == Kind::Rap)
        reports::Imprimir_Retorno_rap(surface, state().nmArquivo, reports::Printer, state().sta);
    else
        reports::Imprimir_Retorno_rel(surface, state().nmArquivo, reports::Printer, state().sta);
}

void FrmRetorno::view() {
    state().nrRemessa = m_rows.nrRemessa();  // the report's RemRet: the return on show
    std::unique_ptr<ZavDialog> report(WindowCatalog::create(QStringLiteral("DataReport3"), this));
    if (!report) return;
    report->exec();
    accept();
}

ZAV_REGISTER_WINDOW(frmRetorno, [](QWidget* parent) { return new FrmRetorno(parent); });

}  // namespace zav::ui
