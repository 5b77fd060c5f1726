#pragma once

#include "bankfiles/Retorno.h"
#include "bankfiles/WindowModes.h"
#include "widgets/ZavDialog.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;

namespace zav::ui {

class FolderList;

// Processar_Retorno: chooses a file of the EDI's return folder and processes it (Return), or a
// client list file and imports it (ClientList); the menu gives the mode and sets the caption and
// the button captions. Drive, folder and file lists, a progress bar and a counter label; the work
// is ReturnProcessor's.
class ProcessarRetorno : public ZavDialog, private bankfiles::ReturnProgress {
    Q_OBJECT
public:
    explicit ProcessarRetorno(bankfiles::IncomingFile file, QWidget* parent = nullptr);

    static constexpr const char* kFilePattern = "*.Cad;*.Dbt;*.Rap;*.Rel";

    // Button 1 (and F10): processes the file chosen in the file list.
    void processChosen();

protected:
    void activate() override;

private:
    void started(qint64 lines) override;
    void advanced(qint64 counter, qint64 lines) override;

    void driveChosen(int index);
    void showDrive(const QString& folder);
    void refreshFiles();

    bool isReturn() const { return m_file == bankfiles::IncomingFile::Return; }

    bankfiles::IncomingFile m_file;
    QComboBox* m_drives;
    FolderList* m_folders;
    QListWidget* m_files;
    QProgressBar* m_progress;
    QLabel* m_counter;
    int m_driveIndex = -1;
    bool m_busy = false;
};

}  // namespace zav::ui
