// Draws the main window of a demo data folder as a PNG file, for the software centres' page of
// the package: make_screenshot FOLDER FILE (FOLDER made by `zav --data FOLDER --create-demo`).
// The window is drawn off screen at a fixed size, on a fixed date, with the demo's company
// chosen, as a user sees it after choosing the company, so that two builds draw the same picture.
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include "app/ui/Menu.h"
#include "app/ui/WindowTexts.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Installation.h"
#include "store/Store.h"

namespace {

// The first company of the folder, as the company list would choose it.
zav::Company firstCompany(zav::store::Database& db) {
    zav::store::Statement row = db.prepare(QStringLiteral(
        "SELECT EM_Codigo, EM_Sigla, EM_Cod_Convenio, EM_Nome FROM ZAV_Empresa ORDER BY EM_Codigo LIMIT 1"));
    if (!row.next()) return {};
    return zav::Company{qint16(row.integer(0)), row.text(1), row.text(2), row.text(3)};
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "uso: make_screenshot PASTA ARQUIVO\n";
        return 2;
    }
    zav::ui::prepareWindowTexts(app);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    zav::ScriptedDialogs dialogs;  // each box takes its default: no compaction at the start
    zav::Dialogs::setInstance(&dialogs);
    zav::store::setProgramFolder(folder);
    // A folder that has run before: no first-run message over the window.
    QFile(folder + QStringLiteral("/Init.log")).open(QIODevice::WriteOnly);
    zav::ui::Menu menu(zav::ui::Menu::Options{QStringLiteral("14/11/2013"), folder + QStringLiteral("/captura.lck")});
    if (!menu.load()) {
        err << "make_screenshot: a janela principal não abriu: " << dialogs.lastText() << '\n';
        return 1;
    }
    menu.context().selectCompany(firstCompany(menu.context().db));
    const qsizetype loaded = dialogs.shown().size();
    menu.resize(1024, 640);
    menu.show();
    // The activation steps run from the event loop; then the window is drawn.
    QTimer::singleShot(200, &app, [&] {
        if (dialogs.shown().size() > loaded) {
            err << "make_screenshot: " << dialogs.lastText() << '\n';
            app.exit(1);
        } else {
            app.exit(menu.grab().save(file, "PNG") ? 0 : 1);
        }
    });
    return app.exec();
}
