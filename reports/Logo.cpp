/*
 * Paints two marks in code and keeps each in a function-local static: the first call draws, later
 * calls return the same image. Both are 420 x 164 pixels, so either fills the same box on a page.
 * Drawing text on a QImage needs Qt's fonts, so the first call must come after the QGuiApplication
 * is made.
 */
#include "reports/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zav::reports {

namespace {

QImage drawLogo() {
    // 2551 x 992 twips at about 240 dots an inch: sharp on paper, small in a PDF.
    QImage image(420, 164, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the white also is what the antialiased edges blend
    // into.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The emblem: a rounded square holding three rising bars under an arc.
    const QRectF emblem(6, 14, 136, 136);
    QLinearGradient shade(emblem.topLeft(), emblem.bottomRight());
    shade.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    shade.setColorAt(1, QColor(0x0b, 0x2a, 0x55));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(emblem, 22, 22);
    p.setBrush(QColor(0xf2, 0xb7, 0x05));
    for (int i = 0; i < 3; ++i) {
        // Heights are 34, 56 and 78 on a common foot at y 128; a step of 32 with a width of 22
        // leaves gaps of 10.
        const qreal h = 34 + i * 22;
        p.drawRect(QRectF(emblem.left() + 26 + i * 32, emblem.bottom() - 22 - h, 22, h));
    }
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    // Without this, drawPath() would fill the open arc with the bars' gold.
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(emblem.left() + 20, emblem.top() + 58);
    // The control point (74, 20) pulls the curve up without lying on it: halfway, the arc is at
    // (74, 41.5).
    arc.quadTo(emblem.center().x(), emblem.top() + 6, emblem.right() - 20, emblem.top() + 40);
    p.drawPath(arc);

    // The name and the service beside it.
    QFont name(QStringLiteral("Liberation Sans"));
    // Pixel sizes keep the text in its box whatever resolution the image reports.
    name.setPixelSize(47);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(name);
    p.setPen(QColor(0x0b, 0x2a, 0x55));
    p.drawText(QRectF(154, 20, 266, 80), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("CORVELTA"));
    p.fillRect(QRectF(156, 106, 258, 5), QColor(0xf2, 0xb7, 0x05));
    QFont service(QStringLiteral("Liberation Sans"));
    service.setPixelSize(25);
    p.setFont(service);
    p.drawText(QRectF(156, 116, 264, 40), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Débito Automático"));
    return image;
}

// programMarkNameArea() repeats this image's size and relies on the space right of x 136 staying
// white below the rule, which ends at y 106; change them together.
QImage drawProgramMark() {
    QImage image(420, 164, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x8c), deepBlue(0x0b, 0x2a, 0x55), gold(0xf2, 0xb7, 0x05);

    // A blue disc with a golden arc and the program's initials, as the main window shows it.
    const QRectF disc(8, 8, 112, 112);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(disc);
    p.setPen(QPen(gold, 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are sixteenths of a degree, counterclockwise from three o'clock: from 200 to 340
    // degrees, through the bottom of the disc.
    p.drawArc(disc.adjusted(11, 11, -11, -11), 200 * 16, 140 * 16);
    QFont initials(QStringLiteral("Liberation Sans"));
    initials.setBold(true);
    initials.setPixelSize(34);
    p.setFont(initials);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, QStringLiteral("ZAV"));

    QFont name(QStringLiteral("Liberation Sans"));
    name.setPixelSize(44);
    name.setBold(true);
    p.setFont(name);
    p.setPen(deepBlue);
    p.drawText(QRectF(134, 4, 286, 60), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("ZAV"));
    QFont service(QStringLiteral("Liberation Sans"));
    service.setPixelSize(25);
    p.setFont(service);
    p.drawText(QRectF(136, 64, 284, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Débito Automático"));
    p.fillRect(QRectF(136, 102, 278, 4), gold);
    return image;
}

}  // namespace

const QImage& programMark() {
    static const QImage mark = drawProgramMark();
    return mark;
}

QRectF programMarkNameArea(const QRectF& box) {
    // Each axis has its own scale, so a stretched box still works: 840 x 328 at (0, 0) gives a
    // name area at (272, 224), 568 x 100.
    const qreal x = box.width() / 420.0, y = box.height() / 164.0;
    return QRectF(box.left() + 136 * x, box.top() + 112 * y, 284 * x, 50 * y);
}

const QImage& bankLogo() {
    static const QImage logo = drawLogo();
    return logo;
}

}  // namespace zav::reports
