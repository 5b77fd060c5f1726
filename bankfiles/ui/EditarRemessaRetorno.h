#pragma once

#include "widgets/ZavDialog.h"

class QListWidget;
class QListWidgetItem;

namespace zav::ui {

// Editar_Remessa_Retorno: lists the files of one folder, newest first, and acts on the chosen one
// in the mode the menu set in its Tag (1 and 2 the record viewer, 3 the borderô, 4 the critique
// and the move into the reprint folder, 5 the critique again). The rules are
// bankfiles/FileChooser's; this window holds the list, the buttons and the keys, and opens each
// window on the request the rules give it (bankfiles/ui/ReportWindows.h for the reports'). Every
// activation (also after a window it opened closes) builds the list afresh.
class EditarRemessaRetorno : public ZavDialog {
    Q_OBJECT
public:
    explicit EditarRemessaRetorno(QWidget* parent = nullptr);

    // Bt(1) and F10: the mode's action on the chosen file.
    void performChosen();
    // The chosen file's name (empty when none is chosen).
    QString chosen() const { return m_chosen; }

protected:
    void activate() override;

private:
    void fillList();
    void choose(QListWidgetItem* item);

    QListWidget* m_list;   // List1: the entries
    QListWidget* m_files;  // File1 (hidden): the folder's files under the pattern
    QString m_chosen;
    bool m_busy = false;
};

}  // namespace zav::ui
