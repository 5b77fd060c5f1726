#pragma once

#include <QListWidget>

namespace zav::ui {

// A folder list: the chosen folder's ancestors from the root down, the folder itself, then its
// subfolders, each indented by its depth. A double click (or activation) on an entry makes it
// the chosen folder.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Shows folder; false (and no change) when it cannot be read.
    bool setPath(const QString& folder);

signals:
    void pathChanged(const QString& folder);

private:
    QString m_path;
};

}  // namespace zav::ui
