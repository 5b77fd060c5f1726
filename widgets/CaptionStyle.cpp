/*
 * Paints push button captions that hold a line break and no icon one line at a time, and makes
 * room for the gaps between the lines. Drawing and sizing share one test, one way of splitting and
 * one gap, so the height asked for fits the height painted; other cases go to the base style.
 * Buttons share a single style object, made on first use, and a button created after
 * applyCaptionStyle ran needs another call.
 */
#include "widgets/CaptionStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace zav::ui {

namespace {

QStringList captionLines(const QString& text) {
    // CR LF stands first among the choices so that it counts as one break; tried after a lone CR
    // it would leave an empty line between the two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// A true result also proves the option's type, which the static_casts in the callers rely on.
bool drawsItself(const QStyleOption* option) {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    return button && button->icon.isNull() &&
           (button->text.contains(QLatin1Char('\n')) || button->text.contains(QLatin1Char('\r')));
}

// Room between two caption lines: more than the font's underline lies below its baseline.
int lineGap(const QFontMetrics& metrics) { return qMax(3, metrics.height() / 3); }

}  // namespace

void CaptionStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element != CE_PushButtonLabel || !drawsItself(option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* button = static_cast<const QStyleOptionButton*>(option);
    QRect area = button->rect;
    if (button->state & (State_On | State_Sunken))
        area.translate(proxy()->pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                       proxy()->pixelMetric(PM_ButtonShiftVertical, option, widget));
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    // The hide flag drops the underline but still takes the ampersand out of the text.
    if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget)) flags |= Qt::TextHideMnemonic;

    const QStringList lines = captionLines(button->text);
    const QFontMetrics& metrics = button->fontMetrics;
    const int lineHeight = metrics.height();
    const int gap = lineGap(metrics);
    // One gap fewer than lines: three lines of height 15 with gap 5 take 55, so in an area 75 high
    // the first starts 10 down.
    const int total = int(lines.size()) * lineHeight + int(lines.size() - 1) * gap;
    int top = area.top() + (area.height() - total) / 2;
    for (const QString& line : lines) {
        const QRect lineRect(area.left(), top, area.width(), lineHeight);
        proxy()->drawItemText(painter, lineRect, flags, button->palette,
                              button->state & State_Enabled, line, QPalette::ButtonText);
        top += lineHeight + gap;
    }
}

QSize CaptionStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const {
    QSize contents = size;
    if (type == CT_PushButton && drawsItself(option)) {
        const auto* button = static_cast<const QStyleOptionButton*>(option);
        const int lines = int(captionLines(button->text).size());
        // The size passed in already covers the lines themselves, so just the gaps are added.
        contents.rheight() += (lines - 1) * lineGap(button->fontMetrics);
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QStyle* captionStyle() {
    static CaptionStyle* style = [] {
        // A QProxyStyle owns its base, so it gets a fresh style of the same name and the
        // application's own object is left where it is.
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        auto* made = new CaptionStyle(base);  // takes the base style
        made->setParent(qApp);
        return made;
    }();
    return style;
}

void applyCaptionStyle(QWidget* root) {
    if (!root) return;
    QStyle* style = captionStyle();
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->style() != style) button->setStyle(style);
}

}  // namespace zav::ui
