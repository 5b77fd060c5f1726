#pragma once

#include "settings/WindowModes.h"
#include "widgets/ZavDialog.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zav::ui {

// The folder picker: a drive list (the mounted volumes, the root first), a folder list and a
// file list. Its mode names the parameter it picks for (settings/WindowModes.h); it starts at
// that parameter of the run's context, and only for PR_Arquivo, a file, is the file list
// enabled. The opener reads answer() once it closes:
//
//   SelecionarCaminho picker(settings::PickedParameter::Remessa, this);
//   execChild(&picker);
//   box->setText(picker.answer());
class SelecionarCaminho : public ZavDialog {
    Q_OBJECT
public:
    explicit SelecionarCaminho(settings::PickedParameter parameter, QWidget* parent = nullptr);

    // The parameter it picks for.
    settings::PickedParameter parameter() const { return m_parameter; }
    // The folder the folder list shows.
    QString folder() const { return m_folder; }
    // What the picker answers: from its activation the parameter as it was (the root for a
    // parameter shorter than two characters), so that leaving with Esc answers that; then the
    // folder, or the folder and file, selected.
    QString answer() const { return m_answer; }

    // The volumes offered in the drive list: the file system's root first.
    static QStringList driveRoots();

protected:
    void activate() override;

private:
    // PR_Arquivo names a file; the others name a folder.
    bool picksFile() const { return m_parameter == settings::PickedParameter::Arquivo; }
    void selecionar();
    void driveChosen(int index);
    QString driveOf(const QString& path) const;
    // Moves the drive list to a volume and the folder list to its root; false when the volume
    // is not in the list.
    bool setDrive(const QString& root);
    // Moves the folder list to an existing folder on the current drive; false when there is none.
    bool setFolder(const QString& path);
    void populate(QTreeWidgetItem* item);
    void folderChosen(QTreeWidgetItem* item);
    void showFiles();

    const settings::PickedParameter m_parameter;
    QComboBox* m_drives = nullptr;
    QTreeWidget* m_folders = nullptr;
    QGroupBox* m_fileFrame = nullptr;
    QListWidget* m_files = nullptr;
    QString m_drive;
    QString m_folder;
    QString m_answer;
    bool m_moving = false;
};

}  // namespace zav::ui
