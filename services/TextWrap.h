#pragma once

#include <QString>
#include <QStringList>

namespace zav {

// A text for the console broken into lines of at most `width` characters, at blanks: its own line
// breaks are kept as paragraph breaks when `keepBreaks`, otherwise read as blanks (a text broken
// for an older width is filled again). A word longer than the width stands on a line of its own.
QStringList wrapText(const QString& text, qsizetype width, bool keepBreaks = false);

// The lines of wrapText() with `indent` blanks before the first and `hanging` before the others.
QString indentedText(const QString& text, qsizetype width, qsizetype indent, qsizetype hanging);

}  // namespace zav
