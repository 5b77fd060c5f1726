#include "app/EdiRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "services/Dialogs.h"

namespace zav {

namespace {

// Long enough for a loaded machine to start a program; a program that has not started by then
// is told as one that cannot start.
constexpr int kStartWaitMs = 10000;

}  // namespace

QString ediFailureText(const QString& program, int exitCode, bool crashed) {
    const QString name = QStringLiteral("O programa EDI ") + QDir::toNativeSeparators(program);
    if (crashed) return name + QStringLiteral(" foi interrompido antes de terminar.");
    return name + QStringLiteral(" terminou com erro ( código %1 ).").arg(exitCode);
}

bool startEdiProgram(const QString& program) {
    const QString path = QFileInfo(program).absoluteFilePath();
    // No parent: the process object lives until the program it runs ends.
    auto* process = new QProcess;
    process->setProgram(path);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        delete process;
        return false;
    }
    QObject::connect(process, &QProcess::finished, process,
                     [process, path](int exitCode, QProcess::ExitStatus status) {
                         const bool crashed = status == QProcess::CrashExit;
                         if (crashed || exitCode != 0)
                             Dialogs::instance().critical(ediFailureText(path, exitCode, crashed));
                         process->deleteLater();
                     });
    return true;
}

}  // namespace zav
