#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace zav::ui {

// One key of a window as its help lists it: "F10" and what it does ("Salvar").
struct KeyHelp {
    QString key;
    QString what;  // empty: a key the window binds that no button names
};

// The keys of a window, read from the window itself, so that the help says what the window
// does: each button whose caption names a key ("&Salvar" over "< F10 >", "&Seleciona(F2)"), then
// every key the window binds with no button to name it (its window shortcuts, its form keys,
// its WindowKeys), in that order, each key once. Esc, which closes every window, is always there.
QList<KeyHelp> windowKeyHelp(const QWidget* window);

// A button's caption read as its key and its action; nothing when the caption names no key.
// "&Salvar\r\n< F10 >" -> {"F10", "Salvar"}; "&Seleciona(F2)" -> {"F2", "Seleciona"}.
std::optional<KeyHelp> captionKey(const QString& caption);

}  // namespace zav::ui
