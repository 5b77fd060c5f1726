#include "lots/ui/RegisterModes.h"

#include <QHash>

namespace zav::ui {

namespace {
QHash<int, LotRegisterMode>& modes() {
    static QHash<int, LotRegisterMode> m;
    return m;
}
}  // namespace

bool registerLotRegisterMode(int mode, LotRegisterMode settings) {
    modes().insert(mode, std::move(settings));
    return true;
}

std::optional<LotRegisterMode> lotRegisterMode(const QString& tag) {
    bool ok = false;
    const int mode = tag.trimmed().toInt(&ok);
    if (!ok || !modes().contains(mode)) return std::nullopt;
    return modes().value(mode);
}

}  // namespace zav::ui
