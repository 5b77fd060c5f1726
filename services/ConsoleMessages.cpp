#include "services/ConsoleMessages.h"

#include <QtGlobal>

namespace zav {

ConsoleMessages::ConsoleMessages(QTextStream& target) : m_target(target) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ConsoleMessages::writeData(const char* data, qint64 size) {
    const QByteArray message(data, size);
    // A stream that passed its buffer's size flushes in the middle of a message: only what
    // follows a line's end starts one.
    if (m_atMessageStart && !message.startsWith(kConsolePrefix)) m_target << kConsolePrefix;
    if (size > 0) m_atMessageStart = message.endsWith('\n');
    m_target << QString::fromUtf8(message);
    m_target.flush();
    return size;
}

namespace {

QtMessageHandler g_toolkitHandler = nullptr;

void toolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    if (g_toolkitHandler) g_toolkitHandler(type, context, text);
}

}  // namespace

void quietToolkitMessages() {
    if (!qEnvironmentVariableIsEmpty("ZAV_TOOLKIT_MESSAGES")) return;
    g_toolkitHandler = qInstallMessageHandler(toolkitMessage);
}

}  // namespace zav
