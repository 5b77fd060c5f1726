// The banded reports in the report viewer: those the menu opens by name in the window catalog,
// and the borderô and the printable critique, opened for the lot or return their opener gives.

#include "reports/ui/DataReports.h"

#include "reports/DesignerReports.h"
#include "reports/ReportTables.h"
#include "reports/SummaryReport.h"
#include "reports/ui/ReportViewer.h"
#include "services/Dialogs.h"
#include "widgets/WindowCatalog.h"

namespace zav::reports::ui {

namespace {

using ContextReport = std::function<std::unique_ptr<ReportDocument>(RunContext&)>;
using ContextTable = std::function<std::unique_ptr<store::Table>(RunContext&)>;

// The viewer asks for its report when it is first shown and for its table when it is saved: by
// then the window has its place in the window tree, so the context is the one it finds there
// (a test gives it to a window without a parent after building it).
zav::ui::ZavDialog* viewer(QWidget* parent, ContextReport report, ContextTable table) {
    auto window = std::make_shared<ReportViewer*>(nullptr);
    auto* made = new ReportViewer(
        [window, report = std::move(report)] { return report((*window)->context()); }, parent,
        [window, table = std::move(table)] { return table((*window)->context()); });
    *window = made;
    return made;
}

ZAV_REGISTER_WINDOW(DataReport10, [](QWidget* parent) {
    return viewer(
        parent, [](RunContext& ctx) { return clientsListReport(ctx.db, ctx.bank()); },
        [](RunContext& ctx) { return clientsListTable(ctx.db); });
});

ZAV_REGISTER_WINDOW(DataReport11, [](QWidget* parent) {
    return viewer(
        parent, [](RunContext& ctx) { return totalsPerClientReport(ctx.db, ctx.bank()); },
        [](RunContext& ctx) { return totalsPerClientTable(ctx.db); });
});

// "Resumo de Débitos", every month of due date.
ZAV_REGISTER_WINDOW(Resumo_Debitos, [](QWidget* parent) {
    return viewer(
        parent, [](RunContext& ctx) { return debitSummaryReport(ctx.db, ctx.bank()); },
        [](RunContext& ctx) {
            store::DbError error;
            std::unique_ptr<store::Table> table = debitSummaryTable(ctx.db, {}, {}, &error);
            if (error.isError()) {
                Dialogs::instance().critical(error.text());
                return std::unique_ptr<store::Table>();
            }
            return table;
        });
});

}  // namespace

zav::ui::ZavDialog* borderoViewer(QWidget* parent, qint32 lot, const QString& fileName) {
    return viewer(
        parent, [lot, fileName](RunContext& ctx) { return borderoReport(ctx.db, ctx.bank(), lot, fileName); },
        [lot](RunContext& ctx) { return borderoTable(ctx.db, lot); });
}

zav::ui::ZavDialog* critiqueViewer(QWidget* parent, qint32 returnNumber) {
    return viewer(
        parent, [returnNumber](RunContext& ctx) { return critiqueReport(ctx.db, ctx.bank(), returnNumber); },
        [returnNumber](RunContext& ctx) { return critiqueTable(ctx.db, returnNumber); });
}

}  // namespace zav::reports::ui
