/*
 * Lists a window's keys by reading its button captions first and its bindings after them. The
 * order matters because addOnce keeps the first entry for a key: a caption brings the action's
 * name, a binding brings none. The bindings come from shortcuts, WindowKeys objects and, for a
 * ZavDialog, its form keys.
 */
#include "widgets/KeyHelp.h"

#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>

#include <optional>

#include "widgets/WindowKeys.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {

QString plain(QString text) {
    text.remove(QLatin1Char('&'));
    return text.simplified();
}

QString keyName(int key) { return QKeySequence(key).toString(QKeySequence::NativeText); }

// Keys are compared as text without regard to case, so "f10" in a caption hides a bound F10.
void addOnce(QList<KeyHelp>& keys, const KeyHelp& key) {
    for (const KeyHelp& k : keys)
        if (k.key.compare(key.key, Qt::CaseInsensitive) == 0) return;
    keys.append(key);
}

}  // namespace

std::optional<KeyHelp> captionKey(const QString& caption) {
    // Two lines, the key in "< >" on the second; or one line with the key in parentheses.
    static const QRegularExpression twoLines(QStringLiteral("^(.*?)\\s*[\\r\\n]+\\s*<\\s*(.+?)\\s*>\\s*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // The key part takes letters, digits and plus signs without spaces, so a remark such as "(em
    // tela)" is not read as a key.
    static const QRegularExpression oneLine(QStringLiteral("^(.*?)\\s*\\(\\s*([A-Za-z0-9+]+)\\s*\\)\\s*$"));
    for (const QRegularExpression* form : {&twoLines, &oneLine}) {
        const QRegularExpressionMatch m = form->match(caption);
        // A caption with a key but no action text is passed over, leaving its key to be listed
        // from the bindings.
        if (m.hasMatch() && !plain(m.captured(1)).isEmpty())
            return KeyHelp{plain(m.captured(2)), plain(m.captured(1))};
    }
    return std::nullopt;
}

QList<KeyHelp> windowKeyHelp(const QWidget* window) {
    QList<KeyHelp> keys;
    if (!window) return keys;
    // In a window not yet shown no button is visible, so there all of them count; in a shown
    // window the hidden ones are left out.
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisible() || !window->isVisible())
            if (const std::optional<KeyHelp> key = captionKey(button->text())) addOnce(keys, *key);
    QList<int> bound;
    // Of a shortcut with several strokes, the first is listed.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->isEnabled() && !shortcut->key().isEmpty()) bound << shortcut->key()[0].toCombined();
    // WindowKeys has no meta-object of its own: found by its C++ type.
    for (const QObject* child : window->findChildren<QObject*>())
        if (const auto* windowKeys = dynamic_cast<const WindowKeys*>(child)) bound << windowKeys->keys();
    if (const auto* dialog = qobject_cast<const ZavDialog*>(window)) bound << dialog->formKeys();
    for (int key : bound) addOnce(keys, KeyHelp{keyName(key), {}});
    // Added last, so a button that names Esc keeps its own text.
    addOnce(keys, KeyHelp{keyName(Qt::Key_Escape), QStringLiteral("Sair")});
    return keys;
}

}  // namespace zav::ui
