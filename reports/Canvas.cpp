/*
 * Puts report text, rules, images and bars either on a painter or into a list of operations that
 * can be read back. drawFitted() chooses between plain and condensed text, and the canvas's own
 * overrides carry it out. The painter canvas remembers the last font it set, while the recording
 * canvas appends to m_ops in drawing order.
 */
#include "reports/Canvas.h"

#include <QPainter>
#include <QStringList>

namespace zav::reports {

void Canvas::drawFitted(const QRect& box, int flags, const QString& text, const QFont& font) {
    const qreal scaleX = condensation(font, text, box.width());
    if (scaleX < 1.0)
        drawCondensedText(box, text, font, scaleX);
    else
        drawText(box, flags, text, font);
}

void PainterCanvas::useFont(const QFont& font) {
    // The font is set again only when it changes, so nothing else may change the painter's font
    // while this canvas is in use. m_fontSet covers the first call, when m_font is still a default
    // that might equal the font asked for.
    if (!m_fontSet || !(font == m_font)) {
        m_painter.setFont(font);
        m_font = font;
        m_fontSet = true;
    }
    // Set on every call because drawLine() leaves its own wide pen on the painter.
    m_painter.setPen(Qt::black);
}

void PainterCanvas::drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) {
    useFont(font);
    // Condensed, the text fills its box from edge to edge whatever its alignment.
    drawCondensed(m_painter, QPointF(box.left(), box.top() + textAscent(font)), text, scaleX);
}

void PainterCanvas::drawText(const QRect& box, int flags, const QString& text, const QFont& font) {
    useFont(font);
    // A single line placed by its own advance: drawing at a baseline point lays the text out
    // once, where drawing in a box formats it first (a third of the cost of a PDF page).
    qreal x = box.left();
    if (flags & (Qt::AlignHCenter | Qt::AlignRight)) {
        // spare is negative for text wider than its box. With a box at 500, 1000 wide, and text
        // 1400 wide, spare is -400: right-aligned text starts at 100, centred text at 300.
        const qreal spare = box.width() - textAdvance(font, text);
        x += (flags & Qt::AlignRight) ? spare : spare / 2;
    }
    m_painter.drawText(QPointF(x, box.top() + textAscent(font)), text);
}

void PainterCanvas::drawLine(const QPoint& from, const QPoint& to) {
    // The flat cap ends the rule exactly at its end points; a square cap would lengthen it by half
    // its width.
    m_painter.setPen(QPen(Qt::black, kRuleWidth, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(from, to);
}

void PainterCanvas::drawImage(const QRect& box, const QImage& image) {
    m_painter.drawImage(box, image);
}

void PainterCanvas::fillRect(const QRect& box, const QColor& color) { m_painter.fillRect(box, color); }

void RecordingCanvas::fillRect(const QRect& box, const QColor& color) {
    m_ops.push_back({Kind::Rect, box, 0, {}, {}, 0, false, 1, color});
}

void RecordingCanvas::drawText(const QRect& box, int flags, const QString& text, const QFont& font) {
    // The font's pixel size is in twips, so 180 is recorded as 9 points; dividing by a double
    // keeps halves.
    m_ops.push_back({Kind::Text, box, flags, text, font.family(), font.pixelSize() / double(kTwipsPerPoint),
                     font.bold()});
}

void RecordingCanvas::drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) {
    drawText(box, Qt::AlignLeft, text, font);
    // Relies on drawText() having just appended exactly one operation.
    m_ops.back().scaleX = scaleX;
}

void RecordingCanvas::drawLine(const QPoint& from, const QPoint& to) {
    // Read the ends back with topLeft() and bottomRight(): QRect counts both ends, so a line from
    // 780 to 11000 has width() 10221.
    m_ops.push_back({Kind::Line, QRect(from, to), 0, {}, {}, 0, false});
}

void RecordingCanvas::drawImage(const QRect& box, const QImage& image) {
    (void)image;
    m_ops.push_back({Kind::Image, box, 0, {}, {}, 0, false});
}

const RecordingCanvas::Op* RecordingCanvas::find(const QString& text) const {
    // The pointer returned goes into m_ops, so it is valid only until the next drawing call or
    // clear().
    for (const Op& op : m_ops)
        if (op.kind == Kind::Text && op.text == text) return &op;
    return nullptr;
}

QStringList RecordingCanvas::texts() const {
    QStringList result;
    for (const Op& op : m_ops)
        if (op.kind == Kind::Text) result << op.text;
    return result;
}

}  // namespace zav::reports
