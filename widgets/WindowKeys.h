#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>

#include <functional>

class QShortcut;
class QWidget;

namespace zav::ui {

// Keys of one window that act before its focused control sees them (F10 "Salvar" in a form
// whose boxes have the focus), only while that window is the active modal one. A held key acts
// once: its repeats are swallowed. Lives as the window's child:
//   auto* keys = new WindowKeys(this); keys->bind(Qt::Key_F10, [this] { ... });
class WindowKeys : public QObject {
public:
    explicit WindowKeys(QWidget* window);
    void bind(int key, std::function<void()> action);
    // The keys bound, for the window's help.
    QList<int> keys() const { return m_actions.keys(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QHash<int, std::function<void()>> m_actions;
};

// A key that acts wherever the focus is in the window (a window shortcut): F10 in a window of
// lists, whose lists would not pass it on to the window.
QShortcut* addWindowShortcut(QWidget* window, const QKeySequence& key,
                             std::function<void()> action);

}  // namespace zav::ui
