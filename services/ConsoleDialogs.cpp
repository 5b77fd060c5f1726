/*
 * Stands in for message boxes on a console. show() prints a plain message to the stream isResult()
 * picks; it sorts a question with classify() and looks up the answer stored for that kind.
 * Whatever finds no answer sets m_unanswered, which is not reset here.
 */
#include "services/ConsoleDialogs.h"

namespace zav {

QString consoleText(QString text) {
    // CR LF goes first; otherwise its CR would become a second line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Matches the exact Portuguese wording of the messages, so a reworded title or text falls to
// Other.
ConsoleDialogs::Question ConsoleDialogs::classify(const Message& message) {
    if (message.title == QStringLiteral("Diretório não encontrado"))
        return Question::CreateFolder;
    if (message.text.contains(QStringLiteral("Deseja substitui-lo?")))
        return Question::Replace;
    if (message.title == QLatin1String("Remessa"))
        return Question::Confirm;
    return Question::Other;
}

bool ConsoleDialogs::isResult(const Message& message) {
    if (message.buttons != Buttons::Ok || message.icon == Icon::Critical || message.title == kNoticeTitle)
        return false;
    // The refusals given with no icon end the process they name: "... cancelado.",
    // "Geração da remessa foi cancelada!".
    return !message.text.contains(QStringLiteral("cancelad"));
}

Answer ConsoleDialogs::show(const Message& message) {
    const QString text = consoleText(message.text);
    if (message.buttons == Buttons::Ok) {
        (isResult(message) ? *m_out : m_err) << text << Qt::endl;
        return Answer::Ok;
    }
    const auto found = m_answers.constFind(int(classify(message)));
    // A stored answer serves only Yes/No questions; other button sets get Cancel even when their
    // kind has one.
    if (message.buttons != Buttons::YesNo || found == m_answers.constEnd()) {
        m_unanswered = true;
        m_err << text << "\n(sem resposta nas opções: não)" << Qt::endl;
        return message.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    // A question and its answer are the run's account of itself, not its result.
    m_err << text << (*found ? "\n(sim)" : "\n(não)") << Qt::endl;
    return *found ? Answer::Yes : Answer::No;
}

std::optional<QString> ConsoleDialogs::input(const InputRequest& request) {
    m_unanswered = true;
    m_err << consoleText(request.prompt) << "\n(sem resposta nas opções)" << Qt::endl;
    return std::nullopt;
}

}  // namespace zav
