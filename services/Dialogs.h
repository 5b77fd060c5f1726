#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zav {

// Every message, question and input box of the program goes through this service. On screen it
// is a real message box (widgets/QtDialogs); in tests a script answers and keeps every text; in
// batch runs the console prints and options answer.
enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// The application's title, shown by boxes given no title of their own.
inline const QString kAppTitle = QStringLiteral("ZAV");
inline const QString kMessageTitle = QStringLiteral("Mensagem");

struct Message {
    QString text;
    QString title = kAppTitle;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1;  // 1 = first button, 2 = second, ...
};

struct InputRequest {
    QString prompt;
    QString title = kAppTitle;
    QString defaultText;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual Answer show(const Message& message) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;

    // Shorthands for the common boxes.
    void inform(const QString& text, const QString& title = kMessageTitle);
    void critical(const QString& text, const QString& title = kMessageTitle);
    void exclaim(const QString& text, const QString& title = kAppTitle);
    void plain(const QString& text, const QString& title = kAppTitle);
    // A Yes/No question; No is the default unless yesIsDefault.
    bool ask(const QString& text, const QString& title = kMessageTitle, bool yesIsDefault = false,
             Icon icon = Icon::Question);

    static Dialogs& instance();
    // Installs the service for the whole run; the caller keeps ownership.
    static void setInstance(Dialogs* dialogs);
};

inline Dialogs& dialogs() { return Dialogs::instance(); }

// Answers from a script and records every box shown.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        Message message;
        bool isInput = false;
        InputRequest request;
    };

    Answer show(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;

    // Next answers, in order. Without a scripted answer a box takes its default button and an
    // input box is cancelled.
    void answer(Answer next) { m_answers.append(next); }
    void answerInput(std::optional<QString> next) { m_inputs.append(next); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const;
    void clear();

private:
    QList<Answer> m_answers;
    QList<std::optional<QString>> m_inputs;
    QList<Shown> m_shown;
};

// The answer a box gives for its n-th button (1-based).
Answer answerForButton(Buttons buttons, int button);

}  // namespace zav
