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

// Ctrl with a letter is a command (Ctrl+V pastes, Ctrl+C copies), whatever text the key carries;
// Ctrl+Alt is how some layouts type AltGr characters.
bool isCommandKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    return (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
}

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

using CharFilter = void (*)(char16_t&);

// Text that reaches a box other than by a typed key (pasted with Ctrl+V or the context menu,
// dropped, inserted by the selection's middle click) goes through the box's character filters
// too: the part of the text that arrived is filtered in place, the rest left as it stands, so
// text the program put there itself is never touched. Control characters never stay.
class ArrivalFilter : public QObject {
public:
    static void attach(QLineEdit* box, CharFilter filter) {
        ArrivalFilter* self = nullptr;
        for (QObject* child : box->children())
            if ((self = dynamic_cast<ArrivalFilter*>(child))) break;
        if (!self) self = new ArrivalFilter(box);
        if (!self->m_filters.contains(filter)) self->m_filters.append(filter);
    }

private:
    explicit ArrivalFilter(QLineEdit* box) : QObject(box), m_box(box), m_last(box->text()) {
        connect(box, &QLineEdit::textEdited, this, [this] { edited(); });
        // After textEdited; text() rather than the signal's text, which a filter may have changed.
        connect(box, &QLineEdit::textChanged, this, [this] { m_last = m_box->text(); });
    }

    void edited() {
        const QString now = m_box->text();
        const qsizetype shorter = qMin(now.size(), m_last.size());
        qsizetype prefix = 0;
        while (prefix < shorter && now.at(prefix) == m_last.at(prefix)) ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix &&
               now.at(now.size() - 1 - suffix) == m_last.at(m_last.size() - 1 - suffix))
            ++suffix;
        const QString arrived = now.mid(prefix, now.size() - prefix - suffix);
        if (arrived.isEmpty()) return;  // only removed
        QString kept;
        for (QChar c : arrived.normalized(QString::NormalizationForm_C)) {
            char16_t code = c.unicode();
            if (!isTypedCharacter(code)) continue;
            for (CharFilter filter : m_filters) {
                if (code != 0) filter(code);
            }
            if (code != 0) kept.append(QChar(code));
        }
        if (kept == arrived) return;
        m_box->setText(now.left(prefix) + kept + now.right(suffix));
        m_box->setCursorPosition(int(prefix + kept.size()));
    }

    QLineEdit* m_box;
    QString m_last;
    QList<CharFilter> m_filters;
};

void formFilterOn(QWidget* widget) {
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        ArrivalFilter::attach(box, [](char16_t& c) { Filtra_Tecla(c); });
}

class FormKeyFilter : public QObject {
public:
    explicit FormKeyFilter(QWidget* window) : QObject(window), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType() || !m_window) return false;
        if (type != QEvent::KeyPress && type != QEvent::Polish && type != QEvent::FocusIn &&
            type != QEvent::DragEnter)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_window && !m_window->isAncestorOf(widget)) return false;
        if (type != QEvent::KeyPress) {
            // Boxes made after the filter get the paste filter before text can reach them.
            formFilterOn(widget);
            return false;
        }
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
        if (key->text().isEmpty() || isCommandKey(key)) return false;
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
        if (key->text().isEmpty() || isCommandKey(key)) return false;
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
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) formFilterOn(box);
}

void installNumberFilter(QLineEdit* box) {
    if (!box) return;
    box->installEventFilter(new NumberFilter(box));
    ArrivalFilter::attach(box, [](char16_t& c) { Filtra_Numero(c); });
}

}  // namespace zav::ui
