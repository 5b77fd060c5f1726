#include "app/Display.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zav {

namespace {

// A Unix socket someone listens on; `abstract` for Linux's abstract names (X servers listen on
// both).
bool answers(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    if (path.isEmpty() || path.size() + offset >= qsizetype(sizeof(address.sun_path))) return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

bool waylandAnswers(const QProcessEnvironment& environment) {
    const QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty()) return false;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (display.startsWith(QLatin1Char('/'))) return answers(QFile::encodeName(display), false);
    return !runtime.isEmpty() && answers(QFile::encodeName(runtime + QLatin1Char('/') + display), false);
}

bool x11Answers(const QProcessEnvironment& environment) {
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    // [host]:number[.screen]; no host (or "unix") is this machine's socket.
    static const QRegularExpression form(QStringLiteral("^(.*):(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = form.match(display);
    if (!m.hasMatch()) return false;
    const QString host = m.captured(1);
    if (!host.isEmpty() && host != QLatin1String("unix")) return true;
    const QByteArray socket = "/tmp/.X11-unix/X" + m.captured(2).toLatin1();
    return answers(socket, false) || answers(socket, true);
}

// The platform the user chose ("xcb", "wayland;xcb", "offscreen"), from -platform or
// QT_QPA_PLATFORM; empty when none was.
QString chosenPlatform(const QStringList& arguments, const QProcessEnvironment& environment) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1String("-platform="))) return arguments.at(i).mid(10);
        if (arguments.at(i) == QLatin1String("-platform")) return arguments.value(i + 1);
    }
    return environment.value(QStringLiteral("QT_QPA_PLATFORM"));
}

}  // namespace

bool displayAvailable(const QStringList& arguments, const QProcessEnvironment& environment) {
    const QString chosen = chosenPlatform(arguments, environment);
    if (chosen.isEmpty()) return waylandAnswers(environment) || x11Answers(environment);
    // Each platform of the list in turn, as the toolkit tries them; one that needs no display
    // server (offscreen, vnc, eglfs) is taken as it is.
    for (const QString& entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (x11Answers(environment)) return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (waylandAnswers(environment)) return true;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace zav
