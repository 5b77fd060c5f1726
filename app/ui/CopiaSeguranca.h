#pragma once

#include "app/WindowModes.h"
#include "widgets/ZavDialog.h"

class QLabel;
class QLineEdit;

namespace zav::ui {

// The backup window, reached from the menu's "Banco de Dados": Backup makes a backup copy into
// the folder typed or chosen (a dated folder is suggested), Restore restores one. Bt0 "Sair"
// (Esc), Bt1 "Gravar" / "Restaurar" (F10), Bt2 "Procurar" (F4) chooses the folder. A restore
// asks first; once it has replaced the database, the run context says so (databaseReplaced) and the window
// closes, so that the menu ends the program.
class CopiaSeguranca : public ZavDialog {
    Q_OBJECT
public:
    explicit CopiaSeguranca(BackupMode mode, QWidget* parent = nullptr);

    QString folderText() const;

protected:
    void activate() override;

private:
    bool isRestore() const { return m_mode == BackupMode::Restore; }
    void confirm();
    void backup();
    void restore();
    void browse();

    BackupMode m_mode;
    QLabel* m_label = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_note = nullptr;
    bool m_filled = false;
};

}  // namespace zav::ui
