#pragma once

#include <QByteArrayView>
#include <QString>

namespace zav::store {

// A stored text as the program shows it: in a list, on a report's page, in a saved spreadsheet.
// Names and addresses read from a bank's or a client file keep the blanks that filled their
// fixed-width fields; they stay stored so, and only what is shown drops the trailing ones.
inline QString shownText(const QString& stored) {
    qsizetype end = stored.size();
    while (end > 0 && stored.at(end - 1) == QLatin1Char(' ')) --end;
    return stored.left(end);
}

inline QByteArrayView shownText(QByteArrayView stored) {
    qsizetype end = stored.size();
    while (end > 0 && stored.at(end - 1) == ' ') --end;
    return stored.first(end);
}

}  // namespace zav::store
