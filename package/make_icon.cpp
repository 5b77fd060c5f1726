// Draws the program's icon from its own artwork (the logo of the main window) as PNG files of
// the usual sizes, for the desktop's menu: make_icon FOLDER writes FOLDER/<n>x<n>/zav.png.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "app/ui/Artwork.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "uso: make_icon PASTA\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int side : {32, 48, 64, 128, 256}) {
        zav::ui::Picture logo(zav::ui::Picture::Kind::Logo);
        logo.resize(side, side);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Without the window's background: only the disc is drawn.
        logo.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QString path = QStringLiteral("%1/%2x%2/zav.png").arg(folder).arg(side);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path)) {
            QTextStream(stderr) << "make_icon: não foi possível gravar " << path << '\n';
            return 1;
        }
    }
    return 0;
}
