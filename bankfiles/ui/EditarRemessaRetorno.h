#pragma once

#include "bankfiles/WindowModes.h"
#include "widgets/ZavDialog.h"

class QListWidget;
class QListWidgetItem;

namespace zav::ui {

// Editar_Remessa_Retorno: lists the files of one folder, newest first, and acts on the chosen one
// in the mode its opener gives it (the record viewer of a remittance or a return, the borderô,
// the critique and the move into the reprint folder, the critique again). The rules are
// bankfiles/FileChooser's; this window holds the list, the buttons and the keys, and opens each
// window on the request the rules give it (bankfiles/ui/ReportWindows.h for the reports'). Every
// activation (also after a window it opened closes) builds the list afresh.
class EditarRemessaRetorno : public ZavDialog {
    Q_OBJECT
public:
    explicit EditarRemessaRetorno(bankfiles::ChooserMode mode, QWidget* parent = nullptr);

    // Bt(1) and F10: the mode's action on the chosen file.
    void performChosen();
    // The chosen file's name (empty when none is chosen).
    QString chosen() const { return m_chosen; }

protected:
    void activate() override;

private:
    void fillList();
    void choose(QListWidgetItem* item);

    bankfiles::ChooserMode m_mode;
    QListWidget* m_list;   // List1: the entries
    QListWidget* m_files;  // File1 (hidden): the folder's files under the pattern
    QString m_chosen;
    bool m_busy = false;
};

}  // namespace zav::ui
