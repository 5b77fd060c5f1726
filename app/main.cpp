#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTextStream>

#include <memory>

#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/Tools.h"
#include "app/Version.h"
#include "app/ui/Menu.h"
#include "app/ui/WindowTexts.h"
#include "services/ConsoleMessages.h"
#include "services/CrashImage.h"
#include "services/ExitStatus.h"
#include "store/FileModes.h"
#include "store/Installation.h"
#include "widgets/QtDialogs.h"

namespace {

// The application object the run needs: none of the window system for a console command, its
// fonts for a report written to PDF, all of it for the windows. It keeps `argc` by reference.
std::unique_ptr<QCoreApplication> makeApplication(zav::cli::WindowSystem needs, int& argc, char* argv[]) {
    // Reports written to PDF need fonts but no window system.
    if (needs == zav::cli::WindowSystem::Fonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    switch (needs) {
        case zav::cli::WindowSystem::None:
            application = std::make_unique<QCoreApplication>(argc, argv);
            break;
        case zav::cli::WindowSystem::Fonts:
            application = std::make_unique<QGuiApplication>(argc, argv);
            break;
        case zav::cli::WindowSystem::Windows:
            application = std::make_unique<QApplication>(argc, argv);
            break;
    }
    QCoreApplication::setApplicationName(QStringLiteral("ZAV"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(zav::kVersionMajor)
                                                .arg(zav::kVersionMinor)
                                                .arg(zav::kVersionRevision));
    return application;
}

// The windows' data folder; false when the first start could not make it.
bool prepareDataFolder() {
    const zav::cli::ParsedLine line = zav::cli::parse(QCoreApplication::arguments());
    if (!line.dataFolder.isEmpty()) zav::store::setProgramFolder(line.dataFolder);
    // An installed program keeps its data in the user's data folder: the first start makes it,
    // with a new database under a key of its own, as an installation came with one.
    if (line.dataFolder.isEmpty() && zav::store::programFolderIsUserData() &&
        !QFileInfo::exists(zav::store::programPath(QString::fromLatin1(zav::store::kDatabaseFile)))) {
        QString path;
        QTextStream quiet(&path);
        QTextStream err(stderr);
        if (zav::createInstallation(false, quiet, err) != zav::kExitDone) return false;
    }
    return true;
}

QStringList arguments(int argc, char* argv[]) {
    QStringList list;
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int runMenu(QCoreApplication& app) {
    zav::ui::QtDialogs dialogs;
    zav::Dialogs::setInstance(&dialogs);
    zav::ui::Menu menu;
    if (!menu.load())
        return menu.exitStatus();
    // Without a window manager "maximised" alone does not size the window.
    if (const QScreen* screen = menu.screen())
        menu.setGeometry(screen->availableGeometry());
    menu.showMaximized();
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before anything reads a key or a client: no crash image of this run.
    zav::forbidCrashImages();
    // Before anything is written: what the program makes is its owner's only.
    zav::store::makeFilesOwnerOnly();
    zav::quietToolkitMessages();
    const zav::cli::WindowSystem needs = zav::cli::windowSystem(argc, argv);
    if (needs == zav::cli::WindowSystem::Windows && !zav::displayAvailable(arguments(argc, argv),
                                                                          QProcessEnvironment::systemEnvironment())) {
        QTextStream(stderr) << zav::cli::noDisplayText();
        return zav::kExitRefused;
    }
    const std::unique_ptr<QCoreApplication> application = makeApplication(needs, argc, argv);
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const std::optional<int> code = zav::cli::run(QCoreApplication::arguments(), out, err)) return *code;
    }
    if (needs != zav::cli::WindowSystem::Windows) return zav::kExitUsage;
    if (!prepareDataFolder()) return zav::kExitRefused;
    zav::ui::prepareWindowTexts(*application);
    return runMenu(*application);
}
