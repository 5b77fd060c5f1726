// The banded reports in the window catalog, each opening the viewer on its report. The menu
// opens the clients list and the totals per client; the file chooser the borderô (for the lot
// and file in the shared state) and the critique window the printable critique (for the return
// number in the shared state); the menu also opens the monthly summary.

#include "reports/DesignerReports.h"
#include "reports/ReportTables.h"
#include "services/Dialogs.h"
#include "reports/SummaryReport.h"
#include "reports/ui/ReportViewer.h"
#include "services/State.h"
#include "store/Connection.h"
#include "widgets/WindowCatalog.h"

namespace zav::reports::ui {

namespace {

zav::ui::ZavDialog* viewer(QWidget* parent, ReportViewer::Maker maker, ReportViewer::TableMaker table) {
    return new ReportViewer(std::move(maker), parent, std::move(table));
}

ZAV_REGISTER_WINDOW(DataReport10, [](QWidget* parent) {
    return viewer(parent, [] { return clientsListReport(store::mainDb()); }, [] { return clientsListTable(store::mainDb()); });
});

ZAV_REGISTER_WINDOW(DataReport11, [](QWidget* parent) {
    return viewer(parent, [] { return totalsPerClientReport(store::mainDb()); },
                  [] { return totalsPerClientTable(store::mainDb()); });
});

// The values are read when the window opens, after the opener has set them.
ZAV_REGISTER_WINDOW(DataReport4, [](QWidget* parent) {
    return viewer(parent, [] { return borderoReport(store::mainDb(), state().borderoRemessa, state().nmArquivo); },
                  [] { return borderoTable(store::mainDb(), state().borderoRemessa); });
});

ZAV_REGISTER_WINDOW(DataReport3, [](QWidget* parent) {
    return viewer(parent, [] { return critiqueReport(store::mainDb(), state().nrRemessa); },
                  [] { return critiqueTable(store::mainDb(), state().nrRemessa); });
});

// "Resumo de Débitos", every month of due date.
ZAV_REGISTER_WINDOW(Resumo_Debitos, [](QWidget* parent) {
    return viewer(parent, [] { return debitSummaryReport(store::mainDb()); }, [] {
        store::DbError error;
        std::unique_ptr<store::Table> table = debitSummaryTable(store::mainDb(), {}, {}, &error);
        if (error.isError()) {
            Dialogs::instance().critical(error.text());
            return std::unique_ptr<store::Table>();
        }
        return table;
    });
});

}  // namespace

}  // namespace zav::reports::ui
