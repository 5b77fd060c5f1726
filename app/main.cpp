#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <memory>

#include "app/Version.h"
#include "app/ui/Menu.h"
#include "bankfiles/Batch.h"
#include "bankfiles/Demo.h"
#include "reports/ReportBatch.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "widgets/QtDialogs.h"

namespace {

// Runs that open no window (tools, batch runs, help) need no window system.
bool needsWindows(int argc, char* argv[]) {
    if (zav::bankfiles::isBatchRun(argc, argv)) return false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--create-database" || arg == "--create-demo" || arg == "--help" || arg == "-h" || arg == "--version" ||
            arg == "-v")
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Reports written to PDF need fonts but no window system.
    if (zav::reports::isReportBatch(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ZAV"));
        return *zav::reports::runReportBatch(QCoreApplication::arguments());
    }
    std::unique_ptr<QCoreApplication> application(
        needsWindows(argc, argv) ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("ZAV"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(zav::kVersionMajor)
                                                .arg(zav::kVersionMinor)
                                                .arg(zav::kVersionRevision));

    if (auto rc = zav::bankfiles::runBatch(QCoreApplication::arguments())) return *rc;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZAV - Débito Automático\n\n") +
                                     zav::bankfiles::batchUsage() + QStringLiteral("\n\n") +
                                     zav::reports::reportBatchUsage());
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("Pasta do programa (ZAV.mdb e pastas)."),
                                  QStringLiteral("pasta"));
    QCommandLineOption createOption(QStringLiteral("create-database"),
                                    QStringLiteral("Cria o ZAV.mdb de instalação na pasta do "
                                                   "programa, se não existir, e termina."));
    QCommandLineOption demoOption(QStringLiteral("create-demo"),
                                  QStringLiteral("Prepara a pasta do programa como demonstração "
                                                 "(empresa, clientes, pastas e um EDI de teste), "
                                                 "se ainda não tiver ZAV.mdb, e termina."));
    parser.addOption(dataOption);
    parser.addOption(createOption);
    parser.addOption(demoOption);
    parser.process(app);

    if (parser.isSet(dataOption))
        zav::store::setProgramFolder(parser.value(dataOption));

    QTextStream out(stdout);
    if (parser.isSet(demoOption)) {
        const auto demo = zav::bankfiles::createDemoFolder(zav::store::programFolder(),
                                                           zav::store::databasePassword());
        if (demo.status == zav::bankfiles::DemoOutcome::Status::Failed) {
            QTextStream(stderr) << demo.error.code << " - " << demo.error.message << '\n';
            return 1;
        }
        out << QDir::toNativeSeparators(demo.databasePath) << '\n';
        return 0;
    }
    if (parser.isSet(createOption)) {
        const QString path =
            zav::store::programPath(QString::fromLatin1(zav::store::kDatabaseFile));
        if (QFile::exists(path)) {
            out << QDir::toNativeSeparators(path) << '\n';
            return 0;
        }
        QDir().mkpath(zav::store::programFolder());
        zav::store::DbError error;
        if (!zav::store::createDeliveredDatabase(path, zav::store::databasePassword(), &error)) {
            QTextStream(stderr) << error.code << " - " << error.message << '\n';
            return 1;
        }
        out << QDir::toNativeSeparators(path) << '\n';
        return 0;
    }

    // The windows' font, "Lucida Console", is not on every machine: a monospaced one stands in.
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    zav::ui::QtDialogs dialogs;
    zav::Dialogs::setInstance(&dialogs);
    zav::ui::Menu menu;
    if (!menu.load())
        return 0;
    // Without a window manager "maximised" alone does not size the window.
    if (const QScreen* screen = menu.screen())
        menu.setGeometry(screen->availableGeometry());
    menu.showMaximized();
    return app.exec();
}
