/*
 * Drives a real client list window through opening, sorting and searching, and times each up to
 * the repaint. Input is sent straight to the widgets, then settle() runs pending events and
 * paints, so each time includes the visible result. Results are checked after the clock is read.
 */
#include "ClientList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "BenchSupport.h"
#include "registers/ui/ListaClientes.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "widgets/WindowContext.h"

namespace zav::bench {

namespace {

// grab() renders at once, even where no paint event would come.
void settle(QWidget* window) {
    QCoreApplication::processEvents();
    window->grab();  // paints the first screen of rows
}

}  // namespace

ClientListTimes measureClientList(RunContext& run, const QString& middle, ScriptedDialogs& dialogs,
                                  const QString& prefix, qint64 clients) {
    ClientListTimes t;
    resetState();
    QWidget opener;
    ui::setRunContext(&opener, &run);
    QElapsedTimer timer;
    timer.start();
    ui::ListaClientes list(&opener);
    list.show();
    // Waits for both the rows and the count text; the register must hold at least one client, or
    // the loop does not end.
    while (list.model()->rowCount() == 0 || list.countLabel()->text().isEmpty())
        QCoreApplication::processEvents();
    settle(&list);
    t.openMs = timer.nsecsElapsed() / 1e6;

    QHeaderView* header = list.grid()->horizontalHeader();
    // Five pixels inside the second column, at mid-height.
    const QPoint nameHeading(header->sectionViewportPosition(1) + 5, header->height() / 2);
    timer.restart();
    click(header->viewport(), nameHeading);
    settle(&list);
    t.sortMs = timer.nsecsElapsed() / 1e6;
    if (state().sortColumn != QLatin1String("CL_Nome"))
        print(prefix + QStringLiteral(".error.sort"), double(clients), QStringLiteral("rows"));

    // The answer must be queued before F4, which asks for the account during the key press.
    dialogs.answerInput(middle);
    timer.restart();
    press(list.grid(), Qt::Key_F4);
    settle(&list);
    t.searchMs = timer.nsecsElapsed() / 1e6;
    if (list.currentKey().toString() != middle)
        print(prefix + QStringLiteral(".error.search"), double(clients), QStringLiteral("rows"));
    list.reject();
    return t;
}

}  // namespace zav::bench
