/*
 * Routes message and input boxes to whichever Dialogs object is installed, or to a scripted one
 * when none is. The shorthands build a Message and hand it to the virtual show(), so an
 * implementation supplies just show() and input(). ScriptedDialogs records each box first, then
 * takes the next queued answer; with none queued it falls back to the default button or a
 * cancelled input.
 */
#include "services/Dialogs.h"

#include <QStringList>

namespace zav {

namespace {
ScriptedDialogs& fallback() {
    static ScriptedDialogs dialogs;
    return dialogs;
}
// Not owned: the object must outlive its use here, or be replaced by null, which brings the
// fallback back.
Dialogs* g_instance = nullptr;
}  // namespace

Dialogs& Dialogs::instance() { return g_instance ? *g_instance : fallback(); }
void Dialogs::setInstance(Dialogs* dialogs) { g_instance = dialogs; }

void Dialogs::inform(const QString& text, const QString& title) {
    show(Message{text, title, Icon::Information});
}

void Dialogs::critical(const QString& text, const QString& title) {
    show(Message{text, title, Icon::Critical});
}

void Dialogs::exclaim(const QString& text, const QString& title) {
    show(Message{text, title, Icon::Exclamation});
}

void Dialogs::plain(const QString& text, const QString& title) {
    show(Message{text, title, Icon::None});
}

bool Dialogs::ask(const QString& text, const QString& title, bool yesIsDefault, Icon icon) {
    // Unanswered by a script and with No as the default, button 2 of YesNo gives Answer::No, so
    // the result is false.
    return show(Message{text, title, icon, Buttons::YesNo, yesIsDefault ? 1 : 2}) == Answer::Yes;
}

// A number that matches no case takes the first button's answer: button 7 of YesNo gives Yes.
Answer answerForButton(Buttons buttons, int button) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return button == 2 ? Answer::Cancel : Answer::Ok;
    case Buttons::YesNo:
        return button == 2 ? Answer::No : Answer::Yes;
    case Buttons::YesNoCancel:
        return button == 3 ? Answer::Cancel : button == 2 ? Answer::No : Answer::Yes;
    case Buttons::RetryCancel:
        return button == 2 ? Answer::Cancel : Answer::Retry;
    }
    return Answer::Ok;
}

Answer ScriptedDialogs::show(const Message& message) {
    m_shown.append(Shown{message, false, {}});
    if (!m_answers.isEmpty()) return m_answers.takeFirst();
    return answerForButton(message.buttons, message.defaultButton);
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& request) {
    Shown shown;
    shown.isInput = true;
    shown.request = request;
    shown.message.text = request.prompt;
    shown.message.title = request.title;
    m_shown.append(shown);
    if (!m_inputs.isEmpty()) return m_inputs.takeFirst();
    return std::nullopt;
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown& s : m_shown) out << s.message.text;
    return out;
}

QString ScriptedDialogs::lastText() const {
    return m_shown.isEmpty() ? QString() : m_shown.last().message.text;
}

void ScriptedDialogs::clear() {
    m_answers.clear();
    m_inputs.clear();
    m_shown.clear();
}

}  // namespace zav
