/*
 * Filters the whole application's events, so a bound key runs its action before the focused
 * control gets the press, while addWindowShortcut() leaves the key to Qt's shortcut handling.
 */
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace zav::ui {

WindowKeys::WindowKeys(QWidget* window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

void WindowKeys::bind(int key, std::function<void()> action) {
    m_actions.insert(key, std::move(action));
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window || !m_window->isVisible()) return false;
    // With no modal window open the keys still act; a different modal one on top silences them.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter passes as a plain key; Ctrl+F10 goes on to the control.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const auto found = m_actions.constFind(key->key());
    if (found == m_actions.constEnd()) return false;
    // A key held down repeats: one press, one action (F10 must not save again at once).
    if (key->isAutoRepeat()) return true;
    // A copy, since closing may delete this filter and its map while the action still runs.
    const std::function<void()> action = found.value();  // the action may close the window
    action();
    return true;
}

QShortcut* addWindowShortcut(QWidget* window, const QKeySequence& key,
                             std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // With the window as receiver, the action is dropped when the window is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
    return shortcut;
}

}  // namespace zav::ui
