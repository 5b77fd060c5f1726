#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "reports/Canvas.h"
#include "reports/FontSubset.h"

class QIODevice;

// A PDF file written straight from a report's canvas calls: A4 pages in twips, each text one
// string of glyphs at its place, each font embedded as the subset of the glyphs the file draws
// (TrueType, the subset's glyph numbers, with the characters of every glyph used so that the text
// can be searched and copied), pictures once.
// A page of a list of a million clients is a few kilobytes of drawing, where a general PDF
// painter places every glyph by itself.
namespace zav::reports {

class PdfFile : public Canvas {
public:
    // Writes to `out`, which stays open and owned by the caller.
    PdfFile(QIODevice& out, const QString& title, const QString& creator);
    ~PdfFile() override;

    void beginPage();
    bool endPage();
    // Writes what the pages share (fonts, pictures, the page list) and the file's tables.
    bool finish();
    bool ok() const { return m_ok; }

    void drawText(const QRect& box, int flags, const QString& text, const QFont& font) override;
    void drawLine(const QPoint& from, const QPoint& to) override;
    void drawImage(const QRect& box, const QImage& image) override;
    void fillRect(const QRect& box, const QColor& color) override;

protected:
    void drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) override;

private:
    struct Font {
        explicit Font(const QRawFont& font) : raw(font), subset(font) {}
        QRawFont raw;
        FontSubset subset;               // the glyphs drawn, as the text names them
        int number = 0;                  // the resource name /F<number>
        int object = 0;                  // the Type0 font; its parts follow it
        std::map<quint16, char32_t> used;  // the subset's glyph -> character
    };
    struct Picture {
        int number = 0;
        int object = 0;
        QImage image;
    };

    int reserve();
    bool beginObject(int object);
    void write(const QByteArray& bytes);
    bool writeStream(int object, const QByteArray& dictionary, const QByteArray& data, bool compress);
    Font& fontFor(const QFont& font);
    void placeText(qreal x, qreal baseline, qreal scaleX, const QString& text, const QFont& font);
    bool writeFont(const Font& font);
    bool writePicture(const Picture& picture);

    QIODevice& m_out;
    QString m_title;
    QString m_creator;
    bool m_ok = true;
    qint64 m_position = 0;
    std::vector<qint64> m_offsets;  // per object, 0 while not written
    int m_pages = 0;                // the page tree
    int m_resources = 0;
    std::vector<int> m_pageObjects;
    QByteArray m_content;
    bool m_inPage = false;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, Font*> m_fontByKey;
    Font* m_lastFont = nullptr;
    QFont m_lastQFont;
    std::vector<Picture> m_pictures;
};

}  // namespace zav::reports
