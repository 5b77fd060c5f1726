#include "bankfiles/FileKind.h"

namespace zav::bankfiles {

FileKind fileKind(const QString& name) {
    // The last three characters of a path are its file name's, or hold a separator and so are
    // no kind.
    const QString ending = name.right(3).toLower();
    if (ending == QLatin1String("cad")) return FileKind::Cad;
    if (ending == QLatin1String("dbt")) return FileKind::Dbt;
    if (ending == QLatin1String("rap")) return FileKind::Rap;
    if (ending == QLatin1String("rel")) return FileKind::Rel;
    return FileKind::Other;
}

}  // namespace zav::bankfiles
