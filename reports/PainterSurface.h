#pragma once

#include <QPainter>

#include "reports/DrawingSurface.h"

class QPagedPaintDevice;

namespace zav::reports {

// The drawing surface over a painter, in two flavours:
// - the preview draws on an image (see previewImage()). It shows one page, shownPage: what the
//   routine draws on other pages is skipped, so a new page never fails and any page of a long
//   listing can be shown by running the routine again. clear() fills the image white.
// - the printer draws on a paged device (a printer or a PDF writer) set up beforehand (A4,
//   portrait, full page, grayscale): newPage() goes to the next sheet and endDocument() sends
//   the job. clear() does nothing there.
class PainterSurface : public DrawingSurface {
public:
    PainterSurface(QImage& preview, int shownPage = 1);
    explicit PainterSurface(QPagedPaintDevice& printer);
    ~PainterSurface() override;

    bool isActive() const { return m_painter.isActive(); }

    void drawLine(Twips x1, Twips y1, Twips x2, Twips y2) override;
    void paintPicture(const QImage& picture, Twips x, Twips y) override;
    void clear() override;
    void endDocument() override;

protected:
    void drawText(Twips x, Twips y, const QString& text, qreal scaleX) override;
    void pageStarted() override;

private:
    bool drawing() const { return m_printer || pageCount() == m_shownPage; }

    QPainter m_painter;
    QPagedPaintDevice* m_printer = nullptr;
    int m_shownPage = 1;
};

// A white image covering size (in twips) at dpi, with the device pixel ratio given so the
// preview stays sharp on scaled screens. At 96 dpi a page is at its natural size on screen.
QImage previewImage(QSize twips, double dpi = 96.0, qreal devicePixelRatio = 1.0);

// The line every critique draws: black, 15 twips wide (one screen pixel at natural size).
constexpr Twips kLineWidth = 15;

}  // namespace zav::reports
