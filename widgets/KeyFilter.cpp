#include "widgets/KeyFilter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "store/Suporte.h"

namespace zav::ui {

namespace {

// Control characters (Tab, Backspace, Delete, Ctrl+C, ...) are editing and navigation keys,
// not typed characters: the filters leave them alone.
bool isTypedCharacter(char16_t c) { return c >= 32 && c != 127; }

// Runs a character filter over a key's text. Returns the filtered text.
template <typename Filter>
QString filterText(const QString& text, Filter filter) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        char16_t code = c.unicode();
        if (isTypedCharacter(code)) filter(code);
        if (code != 0) result.append(QChar(code));
    }
    return result;
}

// Lets the receiver see the key with the filtered text in place of the typed one. Returns true
// when the original event is consumed.
bool deliverFiltered(QObject* receiver, QKeyEvent* event, const QString& filtered) {
    if (filtered == event->text()) return false;
    if (filtered.isEmpty()) return true;  // discarded
    QKeyEvent replacement(event->type(), event->key(), event->modifiers(), filtered,
                          event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(receiver, &replacement);
    return true;
}

void selectWholeText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        spin->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->lineEdit()) combo->lineEdit()->selectAll();
    } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        text->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->selectAll();
    }
}

// The next control in tab order after `from` within `window` (wrapping round), or null.
QWidget* nextInTabOrder(QWidget* window, QWidget* from) {
    QWidget* candidate = from;
    for (;;) {
        candidate = candidate->nextInFocusChain();
        if (!candidate || candidate == from) return nullptr;
        if (candidate->window() != window) continue;
        if (candidate->focusProxy()) continue;
        if (!(candidate->focusPolicy() & Qt::TabFocus)) continue;
        if (!candidate->isEnabled() || !candidate->isVisibleTo(window)) continue;
        return candidate;
    }
}

class FormKeyFilter : public QObject {
public:
    explicit FormKeyFilter(QWidget* window) : QObject(window), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_window && !m_window->isAncestorOf(widget)) return false;
        auto* key = static_cast<QKeyEvent*>(event);

        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A focused button keeps Enter as its own press.
            if (qobject_cast<QAbstractButton*>(widget)) return false;
            if (key->modifiers() & ~Qt::KeypadModifier) return false;
            if (QWidget* next = nextInTabOrder(m_window, widget)) {
                next->setFocus(Qt::TabFocusReason);
                selectWholeText(next);
            }
            return true;
        }
        if (key->text().isEmpty()) return false;
        const QString composed = key->text().normalized(QString::NormalizationForm_C);
        const QString filtered = filterText(composed, [](char16_t& c) { Filtra_Tecla(c); });
        return deliverFiltered(watched, key, filtered);
    }

private:
    QPointer<QWidget> m_window;
};

class NumberFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().isEmpty()) return false;
        const QString filtered = filterText(key->text(), [](char16_t& c) { Filtra_Numero(c); });
        return deliverFiltered(watched, key, filtered);
    }
};

}  // namespace

void installFormKeyFilter(QWidget* window) {
    if (!window) return;
    // An application filter sees the key before the focused box does, also in boxes created
    // after this call; it ends with the window (the filter is the window's child).
    new FormKeyFilter(window);
}

void installNumberFilter(QLineEdit* box) {
    if (!box) return;
    box->installEventFilter(new NumberFilter(box));
}

}  // namespace zav::ui
