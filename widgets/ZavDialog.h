#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

#include "widgets/WindowContext.h"

class QPushButton;

namespace zav::ui {

// Base of every modal window: fixed, centred, font "Lucida Console" 9; a window with a mode is
// given it when it is made (widgets/WindowCatalog.h). activate() runs when the window is first shown and again
// each time a window it opened with execChild() closes (the window "becomes active again").
//
// Size and frame, the rule every window follows: a window opens at least as large as its layout
// asks for once its first activation has filled it (every grid column and every button whole),
// never larger than the screen's free area, and centred at that size. It has a title and a close
// box and no minimise box; a fixed window (the default) keeps its size and has no maximise box, a
// resizable one (setResizable(true), only where the window's description says it is resizable)
// has a maximise box and can grow but not shrink below its layout's minimum. A window that is
// minimised anyway (a window manager that always offers the box) comes straight back. So a new
// window needs nothing of its own: lay it out with a layout, fill it in activate(), and call
// setResizable(true) only if it is meant to be resizable.
class ZavDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZavDialog(QWidget* parent = nullptr);

    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }

    // The run's context: the one the main window (or a test) gave to this window or to one of
    // the windows that opened it (widgets/WindowContext.h).
    RunContext& context() const { return runContext(this); }

    // The button Bt(index) of the button bar (object name "Bt<index>"), if any.
    QPushButton* button(int index) const;
    void setButtonCaption(int index, const QString& caption);

    // Shows a child window modally, then activates this window again.
    int execChild(QDialog* child);

    // The form keys bound (bindFormKey), for the window's help.
    QList<int> formKeys() const { return m_formKeys.keys(); }

protected:
    virtual void activate() {}
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Fixes the size at the layout's size and centres the window over its parent or screen.
    void fixAndCentre();
    // Centres the window, at its present size, over its parent or the screen.
    void centre();

    // A form's own keys: the action runs when the key reaches the window unmodified (the
    // keypad's keys too) because the focused control did not take it: F10 "Salvar", F4 a
    // folder's "Procurar", Esc a window's own leaving. Keys that must act whatever the focused
    // control does are WindowKeys (widgets/WindowKeys.h).
    void bindFormKey(int key, std::function<void()> action);
    // Return and Enter move the focus to the next control, as in a paper form, instead of
    // pressing the default button.
    void moveOnEnter() { m_enterMovesOn = true; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The first activation fills in captions and rows: a fixed window grows to show them whole,
    // and a window whose size changed is centred again.
    void settle();

    QHash<int, std::function<void()>> m_formKeys;
    bool m_enterMovesOn = false;
    bool m_resizable = false;
    bool m_shownOnce = false;
    QSize m_centredSize;
};

// The program's window font.
QFont windowFont();

// A two-line button caption: "&Salvar" over "< F10 >", the two joined by CR LF (a button
// draws CR LF as one line break).
QString twoLineCaption(const QString& caption, const QString& key);

// A window's button bar "picButtons" (no margins): Bt0, Bt1, ... with these captions, left to
// right, none of them an auto-default button, then a stretch.
struct ButtonBar {
    QWidget* widget = nullptr;
    QList<QPushButton*> buttons;  // Bt0, Bt1, ...
};
ButtonBar newButtonBar(QWidget* parent, const QStringList& captions);

}  // namespace zav::ui
