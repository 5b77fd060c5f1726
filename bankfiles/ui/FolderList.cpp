/*
 * Shows a folder between its ancestors and its subfolders, and navigates by rebuilding the list.
 * Each entry keeps its full path in UserRole; activating one queues setPath(), which refills the
 * list and then emits pathChanged().
 */
#include "bankfiles/ui/FolderList.h"

#include <QDir>
#include <QFileInfo>

namespace zav::ui {

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // After the view has finished with the item: setPath() rebuilds every entry.
        const QString target = item->data(Qt::UserRole).toString();
        // Activating the folder already shown does nothing.
        if (target != m_path)
            QMetaObject::invokeMethod(
                this, [this, target] { setPath(target); }, Qt::QueuedConnection);
    });
}

bool FolderList::setPath(const QString& folder) {
    const QDir dir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!dir.exists() || !dir.isReadable())
        return false;
    m_path = dir.absolutePath();

    QStringList chain;
    // Climbing with prepend puts the root first: /a/b gives /, /a and /a/b, indented by 0, 2 and 4
    // blanks, and its subfolders by 6.
    for (QDir up = dir;;) {
        chain.prepend(up.absolutePath());
        if (up.isRoot() || !up.cdUp())
            break;
    }
    clear();
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QDir(p).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // Taken before the subfolders are added, while the last entry is still the folder itself.
    QListWidgetItem* current = item(count() - 1);
    for (const QString& sub :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(Qt::UserRole, dir.filePath(sub));
    }
    setCurrentItem(current);
    emit pathChanged(m_path);
    return true;
}

}  // namespace zav::ui
