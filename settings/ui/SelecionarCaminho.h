#pragma once

#include "widgets/ZavDialog.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zav::ui {

// The folder picker: a drive list (the mounted volumes, the root first), a folder list and a
// file list. Its mode (Tag) names the parameter it picks for: 2 PR_Remessa, 3 PR_Retorno,
// 4 PR_Arquivo (a file), 5 PR_Reimpressao; it starts at that parameter of the run's context.
// The opener reads answer() once it closes:
//
//   SelecionarCaminho picker(this);
//   picker.setTag("2");
//   execChild(&picker);
//   box->setText(picker.answer());
class SelecionarCaminho : public ZavDialog {
    Q_OBJECT
public:
    explicit SelecionarCaminho(QWidget* parent = nullptr);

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
    int mode() const;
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
