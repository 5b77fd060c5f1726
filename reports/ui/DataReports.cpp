// The banded reports in the window catalog, each opening the viewer on its report. The menu
// opens the clients list and the totals per client; the file chooser the borderô (for the lot
// and file in the shared state) and the critique window the printable critique (for the return
// number in the shared state).

#include "reports/DesignerReports.h"
#include "reports/ui/ReportViewer.h"
#include "services/State.h"
#include "store/Connection.h"
#include "widgets/WindowCatalog.h"

namespace zav::reports::ui {

namespace {

zav::ui::ZavDialog* viewer(QWidget* parent, ReportViewer::Maker maker) { return new ReportViewer(std::move(maker), parent); }

ZAV_REGISTER_WINDOW(DataReport10, [](QWidget* parent) {
    return viewer(parent, [] { return clientsListReport(store::mainDb()); });
});

ZAV_REGISTER_WINDOW(DataReport11, [](QWidget* parent) {
    return viewer(parent, [] { return totalsPerClientReport(store::mainDb()); });
});

// The values are read when the window opens, after the opener has set them.
ZAV_REGISTER_WINDOW(DataReport4, [](QWidget* parent) {
    return viewer(parent, [] { return borderoReport(store::mainDb(), state().borderoRemessa, state().nmArquivo); });
});

ZAV_REGISTER_WINDOW(DataReport3, [](QWidget* parent) {
    return viewer(parent, [] { return critiqueReport(store::mainDb(), state().nrRemessa); });
});

}  // namespace

}  // namespace zav::reports::ui
