/*
 * Records drawing calls as a flat list of entries instead of painting them, so a drawing can be
 * inspected afterwards. Each drawing call appends one entry stamped with the page current at that
 * moment; the queries then filter that list by page and kind and keep the drawing order.
 */
#include "reports/DrawingSurface.h"

#include <algorithm>

namespace zav::reports {

// The font is copied into the entry because the setters change it without recording anything; a
// later setBold() must not alter texts already drawn.
void RecordingSurface::drawText(Twips x, Twips y, const QString& text, qreal scaleX) {
    Drawn d;
    d.scaleX = scaleX;
    d.kind = Drawn::Text;
    d.page = pageCount();
    d.x = x;
    d.y = y;
    d.text = text;
    d.fontName = fontName();
    d.fontSize = fontSize();
    d.bold = bold();
    m_drawn.append(d);
}

void RecordingSurface::drawLine(Twips x1, Twips y1, Twips x2, Twips y2) {
    Drawn d;
    d.kind = Drawn::Line;
    d.page = pageCount();
    d.x = x1;
    d.y = y1;
    d.x2 = x2;
    d.y2 = y2;
    m_drawn.append(d);
}

void RecordingSurface::paintPicture(const QImage& picture, Twips x, Twips y) {
    Drawn d;
    d.kind = Drawn::Picture;
    d.page = pageCount();
    d.x = x;
    d.y = y;
    d.pictureSize = picture.size();
    m_drawn.append(d);
}

// Removes the current page's entries only; earlier pages stay, and the page number does not
// change.
void RecordingSurface::clear() {
    ++m_clears;
    m_drawn.erase(std::remove_if(m_drawn.begin(), m_drawn.end(),
                                 [page = pageCount()](const Drawn& d) { return d.page == page; }),
                  m_drawn.end());
}

namespace {
QList<RecordingSurface::Drawn> ofKind(const QList<RecordingSurface::Drawn>& all, int page,
                                      RecordingSurface::Drawn::Kind kind) {
    QList<RecordingSurface::Drawn> out;
    for (const auto& d : all)
        if (d.page == page && d.kind == kind) out.append(d);
    return out;
}
}  // namespace

QList<RecordingSurface::Drawn> RecordingSurface::texts(int page) const {
    return ofKind(m_drawn, page, Drawn::Text);
}

QList<RecordingSurface::Drawn> RecordingSurface::lines(int page) const {
    return ofKind(m_drawn, page, Drawn::Line);
}

QList<RecordingSurface::Drawn> RecordingSurface::pictures(int page) const {
    return ofKind(m_drawn, page, Drawn::Picture);
}

// The pointer leads into m_drawn, so use it before the next drawing call or clear().
const RecordingSurface::Drawn* RecordingSurface::findText(int page, const QString& text) const {
    for (const auto& d : m_drawn)
        if (d.page == page && d.kind == Drawn::Text && d.text == text) return &d;
    return nullptr;
}

}  // namespace zav::reports
