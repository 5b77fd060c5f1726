/*
 * Keeps a run context's address as a dynamic property of a widget and finds it again by climbing
 * the parents, the nearest one first.
 */
#include "widgets/WindowContext.h"

#include <QVariant>
#include <QWidget>

namespace zav::ui {

namespace {

const char* const kProperty = "zavRunContext";

RunContext* find(const QWidget* window) {
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        // A null context set on a window is still a valid value: it ends the climb and hides the
        // parents' context.
        if (v.isValid()) return static_cast<RunContext*>(v.value<void*>());
    }
    return nullptr;
}

}  // namespace

void setRunContext(QWidget* window, RunContext* context) {
    window->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(context)));
}

RunContext& runContext(const QWidget* window) {
    RunContext* context = find(window);
    if (!context)
        qFatal("%s: a window without a run context", window ? window->metaObject()->className() : "?");
    return *context;
}

bool hasRunContext(const QWidget* window) { return find(window) != nullptr; }

}  // namespace zav::ui
