#pragma once

#include <QString>

class QWidget;

namespace zav::ui {
class ZavDialog;
}

// The banded reports in the report viewer. The clients list, the totals per client and the
// monthly summary are in the window catalog ("DataReport10", "DataReport11", "Resumo_Debitos"),
// which the menu opens by name. The two below report on one lot or one return, which their
// opener hands over:
//
//   std::unique_ptr<ZavDialog> report(borderoViewer(this, lot, fileName));
//   report->exec();
//
// Each reads the register of the run's context (ZavDialog::context()) when it is first shown.
namespace zav::reports::ui {

// The borderô of a remittance lot, with the remittance file's name in its company header (the
// file chooser's "BORDERÔ" for the file chosen).
zav::ui::ZavDialog* borderoViewer(QWidget* parent, qint32 lot, const QString& fileName);
// The printable critique of a debit return, by its sequence number (the critique window's
// "Visualizar").
zav::ui::ZavDialog* critiqueViewer(QWidget* parent, qint32 returnNumber);

}  // namespace zav::reports::ui
