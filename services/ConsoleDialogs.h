#pragma once

#include <QHash>
#include <QString>
#include <QTextStream>

#include "services/Dialogs.h"

namespace zav {

// The title of a notice about the installation itself, not about what the run did: the console
// prints it with the errors.
inline const QString kNoticeTitle = QStringLiteral("Aviso");

// Message boxes break lines at CR and CR LF; the console at LF.
QString consoleText(QString text);

// The dialog service of a run with no window: messages are printed, questions are answered from
// the command line's options. Results go to the standard output; refusals, errors, and every
// question with its answer, to the error stream. A question with no answer given is answered
// No and counts as a refusal.
class ConsoleDialogs : public Dialogs {
public:
    enum class Question { CreateFolder, Replace, Confirm, Other };

    ConsoleDialogs(QTextStream& out, QTextStream& err) : m_out(&out), m_err(err) {}

    // The run writes a file to the standard output (relatorio --csv -): its results are told on
    // the error stream, with everything else, and never mixed into the file.
    void resultsToErrorStream() { m_out = &m_err; }

    void setAnswer(Question question, bool yes) { m_answers.insert(int(question), yes); }
    // A question was asked that no option answered.
    bool unanswered() const { return m_unanswered; }

    static Question classify(const Message& message);
    // A message that tells what was done (printed on the standard output).
    static bool isResult(const Message& message);

    Answer show(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;

private:
    QTextStream* m_out;
    QTextStream& m_err;
    QHash<int, bool> m_answers;
    bool m_unanswered = false;
};

}  // namespace zav
