/*
 * Draws the program's pictures with QPainter instead of loading image files: the logo, the closing
 * picture and the banners. The kind given to the constructor selects both the size hint and the
 * painting routine, and kinds without a case of their own are treated as banners. Sizes are mostly
 * worked out from the widget's current rectangle, so the drawing follows a resize. The logo
 * routine also serves the closing picture.
 */
#include "app/ui/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zav::ui {

namespace {

const QColor kDeepBlue(0x0b, 0x3d, 0x91);
const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kSky(0xcf, 0xe3, 0xfb);
const QColor kGold(0xf2, 0xb7, 0x05);

// Both point to string literals in UTF-8, so they need no owner and go through fromUtf8 when
// drawn.
struct BannerText {
    const char* title;
    const char* subtitle;
};

BannerText bannerText(Picture::Kind kind) {
    switch (kind) {
        case Picture::Kind::BannerClients:
            return {"Empresas e Clientes", "cadastro das contas a debitar"};
        case Picture::Kind::BannerLots:
            return {"Lotes de Débito", "vencimentos e valores de cada cliente"};
        case Picture::Kind::BannerFiles:
            return {"Remessa e Retorno", "arquivos trocados com o banco"};
        default:
            return {"Relatórios", "borderô, crítica e totais"};
    }
}

// A small emblem per banner: a card, a stack of coins, two arrows, a sheet.
void paintMotif(QPainter& p, Picture::Kind kind, const QRectF& box) {
    // The cases change pen and brush; the restore at the end gives the banner its own state back.
    p.save();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    switch (kind) {
        case Picture::Kind::BannerClients: {
            p.drawEllipse(QPointF(c.x(), c.y() - box.height() * 0.15), box.width() * 0.14,
                          box.width() * 0.14);
            QPainterPath body;
            // The shoulders are one curve whose control point pulls it up without being touched.
            // In a box from 6 to 66 the ends lie at 62 and the control point at 34, so the top of
            // the curve is at 48, below the head, which ends at about 35.
            body.moveTo(c.x() - box.width() * 0.28, box.bottom() - 4);
            body.quadTo(c.x(), c.y() - 2, c.x() + box.width() * 0.28, box.bottom() - 4);
            p.drawPath(body);
            break;
        }
        case Picture::Kind::BannerLots:
            p.setBrush(kGold);
            p.setPen(QPen(kDeepBlue, 1.5));
            // Drawn from the bottom up. The coins are 10 high but 8 apart, so each later one
            // covers the upper edge of the one beneath, which makes the stack.
            for (int i = 0; i < 4; ++i)
                p.drawEllipse(QRectF(c.x() - 16, box.bottom() - 14 - i * 8, 32, 10));
            break;
        case Picture::Kind::BannerFiles: {
            // The white arrow above points right and the golden one below points left, 16 pixels
            // apart; each is a shaft and two strokes that meet at its tip.
            const qreal y1 = c.y() - 8, y2 = c.y() + 8;
            p.drawLine(QPointF(box.left() + 6, y1), QPointF(box.right() - 6, y1));
            p.drawLine(QPointF(box.right() - 12, y1 - 6), QPointF(box.right() - 6, y1));
            p.drawLine(QPointF(box.right() - 12, y1 + 6), QPointF(box.right() - 6, y1));
            p.setPen(QPen(kGold, 2));
            p.drawLine(QPointF(box.left() + 6, y2), QPointF(box.right() - 6, y2));
            p.drawLine(QPointF(box.left() + 12, y2 - 6), QPointF(box.left() + 6, y2));
            p.drawLine(QPointF(box.left() + 12, y2 + 6), QPointF(box.left() + 6, y2));
            break;
        }
        default: {
            const QRectF sheet(c.x() - 14, box.top() + 6, 28, box.height() - 12);
            p.setBrush(Qt::white);
            p.drawRect(sheet);
            p.setPen(QPen(kBlue, 1.5));
            // The ruled lines stop 4 pixels short of the sheet's end. A sheet from 12 to 60 gets
            // seven of them, at 19, 25 and so on to 55.
            for (qreal y = sheet.top() + 7; y < sheet.bottom() - 4; y += 6)
                p.drawLine(QPointF(sheet.left() + 5, y), QPointF(sheet.right() - 5, y));
            break;
        }
    }
    p.restore();
}

}  // namespace

Picture::Picture(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    // The rounded banner and the round logo leave corners unpainted, so Qt must go on filling the
    // background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize Picture::sizeHint() const {
    // These are preferred sizes; the painting uses whatever rectangle the layout gives.
    switch (m_kind) {
        case Kind::Logo:
            return {96, 96};
        case Kind::Closing:
            return {440, 240};
        default:
            return {583, 72};
    }
}

void Picture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (m_kind) {
        case Kind::Logo:
            paintLogo(p, QRectF(rect()).adjusted(2, 2, -2, -2));
            break;
        case Kind::Closing:
            paintClosing(p);
            break;
        default:
            paintBanner(p);
            break;
    }
}

// A blue disc with a golden arc and the initials of the program.
void Picture::paintLogo(QPainter& p, const QRectF& area) {
    // The disc takes the largest square that fits, centred, so an oblong area doesn't turn it into
    // an ellipse.
    const qreal side = qMin(area.width(), area.height());
    const QRectF disc(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    // The light centre sits up and to the left of the middle, which makes the disc look rounded.
    QRadialGradient fill(disc.center() - QPointF(side * 0.15, side * 0.15), side * 0.7);
    fill.setColorAt(0, kBlue);
    fill.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setPen(QPen(kGold, side * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 200 to 340 degrees, through the bottom at 270, and so passes under the initials.
    p.drawArc(disc.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1), 200 * 16, 140 * 16);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // A side of 92 gives 27 pixels; the lower bound keeps the size positive in a tiny widget, as
    // setPixelSize requires.
    font.setPixelSize(qMax(8, int(side * 0.3)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, QStringLiteral("ZAV"));
}

void Picture::paintBanner(QPainter& p) {
    const QRectF r = rect();
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, kDeepBlue);
    fill.setColorAt(0.7, kBlue);
    fill.setColorAt(1, kSky);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    // The emblem is a square with 6 pixels free above and below: 60 in a banner 72 high.
    const qreal motifSide = r.height() - 12;
    paintMotif(p, m_kind, QRectF(r.left() + 12, r.top() + 6, motifSide, motifSide));

    const BannerText text = bannerText(m_kind);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setBold(true);
    title.setPixelSize(qMax(10, int(r.height() * 0.34)));
    p.setFont(title);
    p.setPen(Qt::white);
    // The text starts 16 pixels after the emblem and ends 12 before the right edge. At 583 by 72
    // that is from 88 to 571.
    const QRectF textArea(r.left() + motifSide + 28, r.top() + 4, r.width() - motifSide - 40,
                          r.height() * 0.56);
    // The title sits on the bottom of its area and the subtitle hangs from the top of the next, so
    // the two stay close together at any banner height.
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8(text.title));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(qMax(8, int(r.height() * 0.2)));
    p.setFont(sub);
    p.setPen(QColor(0xe8, 0xf1, 0xff));
    p.drawText(QRectF(textArea.left(), textArea.bottom() + 2, textArea.width(), r.height() * 0.35),
               Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(text.subtitle));
}

void Picture::paintClosing(QPainter& p) {
    const QRectF r = rect();
    p.fillRect(r, QColor(0xff, 0xff, 0xe1));
    // Half the height, at most 120, so that a tall window leaves room for the texts below.
    const qreal side = qMin(r.height() * 0.5, 120.0);
    // paintLogo leaves its own pen, brush and font in the painter, so the font and pen are set
    // again before the texts.
    paintLogo(p, QRectF(r.center().x() - side / 2, r.top() + 16, side, side));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(kDeepBlue);
    // The texts and the line hang from the logo's lower edge. At a height of 240 the side is 120
    // and y is 144: the title takes 144 to 174, the line lies at 180 and the farewell takes 186 to
    // 208.
    const qreal y = r.top() + 24 + side;
    p.drawText(QRectF(r.left(), y, r.width(), 30), Qt::AlignCenter,
               QStringLiteral("Débito Automático"));
    font.setBold(false);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(kBlue);
    p.drawText(QRectF(r.left(), y + 42, r.width(), 22), Qt::AlignCenter,
               QStringLiteral("Até a próxima!"));
    p.setPen(QPen(kBlue, 2));
    p.drawLine(QPointF(r.left() + 40, y + 36), QPointF(r.right() - 40, y + 36));
}

}  // namespace zav::ui
