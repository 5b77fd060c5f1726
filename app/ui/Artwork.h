#pragma once

#include <QWidget>

namespace zav::ui {

// The pictures of the main and closing windows: simple artwork drawn in code, so that no
// picture file has to travel with the program.
class Picture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Logo, BannerClients, BannerLots, BannerFiles, BannerReports, Closing };

    explicit Picture(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLogo(QPainter& p, const QRectF& area);
    void paintBanner(QPainter& p);
    void paintClosing(QPainter& p);

    Kind m_kind;
};

}  // namespace zav::ui
