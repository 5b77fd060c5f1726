#pragma once

#include <QIODevice>
#include <QTextStream>

namespace zav {

// The program's name before each of its messages on the console, as the command-line tools
// write it.
inline constexpr char kConsolePrefix[] = "zav: ";

// The error stream of a batch run: the one place that puts "zav: " before its messages. A
// message is what one flush of the stream carries (a line ended with Qt::endl, a message box's
// text with its answer); it gets the prefix once, also when its writer put it there already.
// Write through a QTextStream over it and flush after each message.
class ConsoleMessages : public QIODevice {
public:
    explicit ConsoleMessages(QTextStream& target);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QTextStream& m_target;
    bool m_atMessageStart = true;
};

// The toolkit's own notes (QStandardPaths' "XDG_RUNTIME_DIR not set", a font or plugin warning)
// are left off the console: they tell a user nothing they can act on. Its critical and fatal
// messages still go through, and a developer who sets ZAV_TOOLKIT_MESSAGES=1 sees them all.
void quietToolkitMessages();

}  // namespace zav
