#pragma once

#include <QProxyStyle>

namespace zav::ui {

// Draws a button caption of several lines ("&Salvar" CR LF "< F10 >") one line at a time with
// a gap between them, so that the underline of the first line's shortcut letter stays with
// that line instead of touching the key on the line below. One-line captions and buttons with
// an icon are drawn by the base style. The button's text is not changed.
class CaptionStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

// The program's caption style, built over the application's style (one instance for the run).
QStyle* captionStyle();

// Gives every push button inside `root` the caption style.
void applyCaptionStyle(QWidget* root);

}  // namespace zav::ui
