#include "app/ui/WindowTexts.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zav::ui {

void prepareWindowTexts(QCoreApplication& app) {
    // The windows' font, "Lucida Console", is not on every machine: a monospaced one stands in.
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    // The toolkit's own controls and windows (a page number, a file's date) write numbers and
    // dates as the program does, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Qt's own windows (choosing a file, printing) speak Portuguese too, where its translations
    // are installed.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

}  // namespace zav::ui
