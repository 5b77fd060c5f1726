#include "reports/PainterSurface.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

#include <cmath>

namespace zav::reports {

namespace {

void prepare(QPainter& painter) {
    // Rules stay one crisp pixel on the preview; text is smoothed.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(Qt::black, kLineWidth));
}
}  // namespace

QImage previewImage(QSize twips, double dpi, qreal devicePixelRatio) {
    const double scale = dpi / kTwipsPerInch * devicePixelRatio;
    QImage image(int(std::ceil(twips.width() * scale)), int(std::ceil(twips.height() * scale)),
                 QImage::Format_RGB32);
    // The painter takes its twips scale from the image's resolution.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    return image;
}

PainterSurface::PainterSurface(QImage& preview, int shownPage) : m_shownPage(shownPage) {
    if (!m_painter.begin(&preview)) return;
    // From the image's own resolution rather than its whole-dpi rounding, so the page fills the
    // image exactly at any size.
    m_painter.scale(preview.dotsPerMeterX() * 0.0254 / kTwipsPerInch,
                    preview.dotsPerMeterY() * 0.0254 / kTwipsPerInch);
    prepare(m_painter);
}

PainterSurface::PainterSurface(QPagedPaintDevice& printer) : m_printer(&printer) {
    if (!m_painter.begin(&printer)) return;
    beginTwips(m_painter, printer);
    prepare(m_painter);
}

PainterSurface::~PainterSurface() {
    if (m_painter.isActive()) m_painter.end();
}

void PainterSurface::drawText(Twips x, Twips y, const QString& text, qreal scaleX) {
    if (!drawing() || !m_painter.isActive()) return;
    const QFont f = font();
    m_painter.setFont(f);
    // The surface's position is the text's top-left corner; the painter takes the baseline.
    drawCondensed(m_painter, QPointF(x, y + QFontMetricsF(f).ascent()), text, scaleX);
}

void PainterSurface::drawLine(Twips x1, Twips y1, Twips x2, Twips y2) {
    if (!drawing() || !m_painter.isActive()) return;
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterSurface::paintPicture(const QImage& picture, Twips x, Twips y) {
    if (!drawing() || !m_painter.isActive() || picture.isNull()) return;
    m_painter.drawImage(QRectF(x, y, picture.width() * kTwipsPerPixel,
                               picture.height() * kTwipsPerPixel),
                        picture);
}

void PainterSurface::clear() {
    if (m_printer || !drawing() || !m_painter.isActive()) return;
    m_painter.save();
    m_painter.resetTransform();
    m_painter.fillRect(m_painter.window(), Qt::white);
    m_painter.restore();
}

void PainterSurface::pageStarted() {
    if (m_printer && m_painter.isActive()) m_printer->newPage();
}

void PainterSurface::endDocument() {
    if (m_painter.isActive()) m_painter.end();
}

}  // namespace zav::reports
