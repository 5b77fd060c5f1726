#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include "reports/Twips.h"

namespace zav::reports {

// The surface the code-drawn critique pages are drawn on, point by point, in twips from the
// top-left corner of the page. It keeps the font state (name, size, bold) and the current
// position; a text is drawn with its top-left corner at the current position. The same drawing
// routine runs on the preview (an image) and on the printer; tests draw on a recording.
//
//   surface.setFontName("Courier New"); surface.setFontSize(9);
//   surface.setPosition(9000, 100); surface.printText("Emissão: 31/12/2026");
//   surface.drawLine(780, 2100, 11000, 2100);
//   surface.newPage();   // printer: next sheet; preview: never fails
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    void setFontName(const QString& name) { m_fontName = name; }
    void setFontSize(double points) { m_fontSize = points; }
    void setBold(bool bold) { m_bold = bold; }
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool bold() const { return m_bold; }
    // The current font state as a twips-sized font.
    QFont font() const { return reportFont(m_fontName, m_fontSize, m_bold); }

    void setPosition(Twips x, Twips y) { m_x = x; m_y = y; }
    Twips currentX() const { return m_x; }
    Twips currentY() const { return m_y; }

    // Draws the text at the current position in the current font.
    void printText(const QString& text) { drawText(m_x, m_y, text, 1.0); }
    // The same, condensed to end by x `right` when it would run past it (condensation()).
    void printTextWithin(const QString& text, Twips right) {
        drawText(m_x, m_y, text, condensation(font(), text, right - m_x));
    }
    // A thin black line.
    virtual void drawLine(Twips x1, Twips y1, Twips x2, Twips y2) = 0;
    // Draws the picture unscaled (15 twips per pixel) with its top-left corner at x, y.
    virtual void paintPicture(const QImage& picture, Twips x, Twips y) = 0;
    // Erases what was drawn (the preview's picture area).
    virtual void clear() = 0;
    // Ends the page and starts the next one.
    void newPage() { ++m_page; pageStarted(); }
    // Sends the job (the printer) or finishes the drawing.
    virtual void endDocument() = 0;

    // Pages started so far: 1 before the first newPage().
    int pageCount() const { return m_page; }

protected:
    // scaleX below 1: condensed horizontally by that much.
    virtual void drawText(Twips x, Twips y, const QString& text, qreal scaleX) = 0;
    virtual void pageStarted() {}

private:
    QString m_fontName = QStringLiteral("Courier New");
    double m_fontSize = 9;
    bool m_bold = false;
    Twips m_x = 0;
    Twips m_y = 0;
    int m_page = 1;
};

// Natural size of a picture on the page: pictures carry no resolution of their own, so a pixel
// is taken as one screen pixel at 96 dpi, 15 twips.
constexpr Twips kTwipsPerPixel = 15;

// Keeps every operation with its page and the font state it was drawn in. Tests read it; the
// preview can replay a page of it.
class RecordingSurface : public DrawingSurface {
public:
    struct Drawn {
        enum Kind { Text, Line, Picture };
        Kind kind = Text;
        int page = 1;
        Twips x = 0, y = 0;    // a text's or picture's top-left corner; a line's first end
        Twips x2 = 0, y2 = 0;  // a line's second end
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        qreal scaleX = 1;   // a text condensed to fit: below 1
        QSize pictureSize;  // in pixels
    };

    void drawLine(Twips x1, Twips y1, Twips x2, Twips y2) override;
    void paintPicture(const QImage& picture, Twips x, Twips y) override;
    void clear() override;
    void endDocument() override { ++m_endings; }

    const QList<Drawn>& drawn() const { return m_drawn; }
    // The texts of one page, in drawing order.
    QList<Drawn> texts(int page) const;
    // The first text of the page that equals text, or nullptr.
    const Drawn* findText(int page, const QString& text) const;
    QList<Drawn> lines(int page) const;
    QList<Drawn> pictures(int page) const;
    int clears() const { return m_clears; }
    int endings() const { return m_endings; }

protected:
    void drawText(Twips x, Twips y, const QString& text, qreal scaleX) override;

private:
    QList<Drawn> m_drawn;
    int m_clears = 0;
    int m_endings = 0;
};

}  // namespace zav::reports
