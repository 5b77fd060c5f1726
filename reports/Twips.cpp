#include "reports/Twips.h"

#include <QPaintDevice>
#include <QPainter>

namespace zav::reports {

void installFontSubstitutions() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}

QFont reportFont(const QString& family, double points, bool bold) {
    installFontSubstitutions();
    QFont font(family);
    font.setPixelSize(qRound(points * kTwipsPerPoint));
    font.setBold(bold);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}

void beginTwips(QPainter& painter, const QPaintDevice& device) {
    painter.scale(device.logicalDpiX() / double(kTwipsPerInch), device.logicalDpiY() / double(kTwipsPerInch));
}

}  // namespace zav::reports
