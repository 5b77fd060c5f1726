#pragma once

#include <functional>
#include <optional>

#include "bankfiles/FileChooser.h"

namespace zav::ui {

class ZavDialog;

// The report windows the file chooser hands a file to, the borderô and the critique, belong to
// the reports (reports/ui), above the bank files, so the chooser cannot name them. The reports'
// windows register each here from their own .cpp, as a window registers in the window catalog,
// and the chooser opens it on its typed request as a child of the window that asks (shown with
// ZavDialog::execChild, so that window is activated again when it closes):
//
//   const bool registered = setCritiqueWindow(
//       [](const bankfiles::CritiqueRequest& request, ZavDialog& opener) {
//           FrmRetorno window(request, &opener);
//           opener.execChild(&window);
//           return window.result();
//       });
using BorderoWindow = std::function<void(const bankfiles::BorderoRequest&, ZavDialog& opener)>;
using CritiqueWindow =
    std::function<bankfiles::CritiqueResult(const bankfiles::CritiqueRequest&, ZavDialog& opener)>;
// Each replaces the one registered before (a test puts a stand-in in place of the real one).
bool setBorderoWindow(BorderoWindow window);
bool setCritiqueWindow(CritiqueWindow window);

// Shows the registered window; false, or nothing, when there is none (then nothing was shown).
bool showBordero(const bankfiles::BorderoRequest& request, ZavDialog& opener);
std::optional<bankfiles::CritiqueResult> showCritique(const bankfiles::CritiqueRequest& request,
                                                      ZavDialog& opener);

}  // namespace zav::ui
