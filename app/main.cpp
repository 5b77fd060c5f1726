#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTextStream>
#include <QTranslator>

#include <memory>

#include "app/Tools.h"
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
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (zav::isToolRun(arguments)) return false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--create-database" || arg == "--create-demo" || arg == "--help" || arg == "-h" || arg == "--version" ||
            arg == "-v")
            return false;
    }
    return true;
}

QString installationUsage() {
    return QStringLiteral(
        "Instalação: --create-database e --create-demo criam o ZAV.mdb com uma senha (chave)\n"
        "aleatória desta instalação, gravada em ZAV.ini (só o dono lê). Guarde ZAV.ini com as\n"
        "cópias de segurança do ZAV.mdb: sem ele o banco de dados não abre.\n"
        "Saída do programa: 0 feito; 1 falhou; 4 pasta do programa em uso por outra execução.");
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
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (auto rc = zav::runTool(QCoreApplication::arguments(), out, err)) return *rc;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZAV - Débito Automático\n\n") +
                                     zav::bankfiles::batchUsage() + QStringLiteral("\n\n") +
                                     zav::reports::reportBatchUsage() + QStringLiteral("\n\n") +
                                     zav::toolUsage() + QStringLiteral("\n\n") +
                                     installationUsage());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("Pasta do programa (ZAV.mdb e pastas)."),
                                  QStringLiteral("pasta"));
    QCommandLineOption createOption(QStringLiteral("create-database"),
                                    QStringLiteral("Cria o ZAV.mdb e o Import.Mdb de instalação "
                                                   "na pasta do programa, se não existirem, e "
                                                   "termina."));
    QCommandLineOption demoOption(QStringLiteral("create-demo"),
                                  QStringLiteral("Prepara a pasta do programa como demonstração "
                                                 "(empresa, clientes, pastas e um EDI de teste), "
                                                 "se ainda não tiver ZAV.mdb, e termina."));
    parser.addOption(dataOption);
    parser.addOption(createOption);
    parser.addOption(demoOption);
    // A wrong command line ends with status 2, as the batch runs' does (see --help).
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "zav: " << parser.errorText() << '\n';
        return 2;
    }
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) parser.showHelp(0);
    if (parser.isSet(versionOption)) parser.showVersion();

    if (parser.isSet(dataOption))
        zav::store::setProgramFolder(parser.value(dataOption));

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(demoOption) || parser.isSet(createOption))
        return zav::createInstallation(parser.isSet(demoOption), out, err);

    // The windows' font, "Lucida Console", is not on every machine: a monospaced one stands in.
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    // Qt's own windows (choosing a file, printing) speak Portuguese too, where its translations
    // are installed.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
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
