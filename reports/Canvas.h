#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

#include "reports/Twips.h"

class QPainter;

// The one drawing interface the report renderer sees. Coordinates are twips on the page.
namespace zav::reports {

class Canvas {
public:
    virtual ~Canvas() = default;
    // A single line of text in the box, aligned by `flags` (Qt::AlignLeft/HCenter/Right); text
    // that is wider than its box overflows it (centred text both ways, right-aligned leftwards).
    virtual void drawText(const QRect& box, int flags, const QString& text, const QFont& font) = 0;
    virtual void drawLine(const QPoint& from, const QPoint& to) = 0;
    virtual void drawImage(const QRect& box, const QImage& image) = 0;
    // A filled rectangle (a chart's bar), without an outline.
    virtual void fillRect(const QRect& box, const QColor& color) = 0;

    // A value in its box: as drawText when it fits, else condensed to the box's width (every
    // character kept, see condensation()). Every field of a report is drawn through this.
    void drawFitted(const QRect& box, int flags, const QString& text, const QFont& font);

protected:
    // The text condensed horizontally by scaleX (< 1) to fill the box. A canvas that cannot
    // condense draws it as it is.
    virtual void drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) {
        drawText(box, Qt::AlignLeft, text, font);
        (void)scaleX;
    }
};

// Draws on a painter already scaled to twips (beginTwips): screen images, printers and PDF files.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}
    void drawText(const QRect& box, int flags, const QString& text, const QFont& font) override;
    void drawLine(const QPoint& from, const QPoint& to) override;
    void drawImage(const QRect& box, const QImage& image) override;
    void fillRect(const QRect& box, const QColor& color) override;

    // Rules are 15 twips wide: three quarters of a point, one screen pixel at 100 %.
    static constexpr Twips kRuleWidth = 15;

protected:
    void drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) override;

private:
    void useFont(const QFont& font);

    QPainter& m_painter;
    QFont m_font;
    bool m_fontSet = false;
};

// Keeps what was drawn, for tests to read without pixels.
class RecordingCanvas : public Canvas {
public:
    enum class Kind { Text, Line, Image, Rect };
    struct Op {
        Kind kind;
        QRect box;      // a line: from its start to its end
        int flags = 0;
        QString text;
        QString family;
        double points = 0;
        bool bold = false;
        qreal scaleX = 1;  // below 1: condensed to its box
        QColor color;      // a filled rectangle's
    };

    void drawText(const QRect& box, int flags, const QString& text, const QFont& font) override;
    void drawLine(const QPoint& from, const QPoint& to) override;
    void drawImage(const QRect& box, const QImage& image) override;
    void fillRect(const QRect& box, const QColor& color) override;

    const std::vector<Op>& ops() const { return m_ops; }
    // The first text op with exactly this text, or null.
    const Op* find(const QString& text) const;
    // Every text drawn, in order.
    QStringList texts() const;
    void clear() { m_ops.clear(); }

protected:
    void drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) override;

private:
    std::vector<Op> m_ops;
};

}  // namespace zav::reports
