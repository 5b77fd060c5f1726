/*
 * Lets the user pick a folder or file for one parameter, through a drive list, a folder tree and a
 * file list. The constructor builds the widgets, and activate() places them at the parameter's
 * present value: first the drive, then the folder, because setFolder() walks the tree that
 * setDrive() has built. Each move ends in folderChosen(), which sets m_folder and refreshes the
 * files. Subfolders are read from disk when a folder is first opened or walked through. m_answer
 * starts as the present value and changes when the user confirms a choice.
 */
#include "settings/ui/SelecionarCaminho.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "services/Dialogs.h"
#include "store/ParameterTable.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// A parameter's folder as the folder list finds it: absolute, a relative one taken from the data
// folder (store::parameterPath).
QString absoluteFolder(const QString& parameter) {
    return QDir::cleanPath(QDir(store::parameterPath(parameter)).absolutePath());
}

constexpr int kPathRole = Qt::UserRole;
// Marks a tree item whose subfolders have been read, so that populate() reads them once.
constexpr int kPopulatedRole = Qt::UserRole + 1;

// Kernel and container file systems hold no user folders.
bool isUserVolume(const QStorageInfo& volume) {
    static const QStringList pseudo = {
        "proc", "sysfs", "devpts", "devtmpfs", "cgroup", "cgroup2", "mqueue", "securityfs",
        "debugfs", "tracefs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs",
        "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"};
    const QString root = volume.rootPath();
    if (!QFileInfo(root).isDir()) return false;  // a single file mounted into place
    if (pseudo.contains(QString::fromLatin1(volume.fileSystemType()))) return false;
    for (const char* system : {"/proc", "/sys", "/dev"}) {
        const QString prefix = QString::fromLatin1(system);
        // The added '/' keeps the match to whole names: "/dev/shm" is left out, while a volume at
        // "/devices" stays.
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) return false;
    }
    return true;
}

bool isUnder(const QString& path, const QString& root) {
    // The root already ends in '/'; adding another would make "//", which no clean path starts
    // with.
    if (root == QDir::rootPath()) return path.startsWith(root);
    // Without the '/' a path such as "/home2" would pass as lying under "/home".
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString parameterOf(const Parameters& p, settings::PickedParameter parameter) {
    switch (parameter) {
    case settings::PickedParameter::Remessa: return p.remessa;
    case settings::PickedParameter::Retorno: return p.retorno;
    case settings::PickedParameter::Arquivo: return p.arquivo;
    case settings::PickedParameter::Reimpressao: return p.reimpressao;
    }
    return {};
}

}  // namespace

QStringList SelecionarCaminho::driveRoots() {
    // The root is kept apart from the others so that sorting cannot move it from first place, and
    // it is offered even when no volume is listed.
    QStringList roots{QDir::rootPath()};
    QStringList others;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !isUserVolume(volume)) continue;
        const QString root = volume.rootPath();
        // Several volumes can be mounted at one place; the path is listed once.
        if (!roots.contains(root) && !others.contains(root)) others << root;
    }
    others.sort();
    return roots + others;
}

SelecionarCaminho::SelecionarCaminho(settings::PickedParameter parameter, QWidget* parent)
    : ZavDialog(parent), m_parameter(parameter) {
    setObjectName(QStringLiteral("Selecionar_Caminho"));
    setWindowTitle(QStringLiteral("SELECIONAR..."));

    const ButtonBar bar =
        newButtonBar(this, {QStringLiteral("&Sair (Esc)"), QStringLiteral("&Selecionar")});
    QPushButton* sair = bar.buttons.at(0);
    QPushButton* selecionar = bar.buttons.at(1);

    auto* driveFrame = new QGroupBox(QStringLiteral("Unidade de disco"), this);
    m_drives = new QComboBox(driveFrame);
    m_drives->setObjectName(QStringLiteral("lista_unidades"));
    (new QVBoxLayout(driveFrame))->addWidget(m_drives);

    auto* folderFrame = new QGroupBox(QStringLiteral("Diretório (Pastas)"), this);
    m_folders = new QTreeWidget(folderFrame);
    m_folders->setObjectName(QStringLiteral("lista_diretorios"));
    m_folders->setHeaderHidden(true);
    m_folders->setColumnCount(1);
    m_folders->setMinimumSize(320, 260);
    (new QVBoxLayout(folderFrame))->addWidget(m_folders);

    m_fileFrame = new QGroupBox(QStringLiteral("Nome do Arquivo"), this);
    m_files = new QListWidget(m_fileFrame);
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setMinimumSize(240, 260);
    (new QVBoxLayout(m_fileFrame))->addWidget(m_files);
    // Stays disabled until activate() knows the mode; in folder mode the files are still listed,
    // but cannot be chosen.
    m_fileFrame->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(driveFrame);
    left->addWidget(folderFrame);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addWidget(m_fileFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addLayout(lists);

    for (const QString& root : driveRoots())
        m_drives->addItem(QDir::toNativeSeparators(root), root);

    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(selecionar, &QPushButton::clicked, this, &SelecionarCaminho::selecionar);
    bindFormKey(Qt::Key_F10, [this] { this->selecionar(); });
    // activated comes from the user's choice alone, so the setCurrentIndex() calls in setDrive()
    // and driveChosen() do not lead back here.
    connect(m_drives, &QComboBox::activated, this, &SelecionarCaminho::driveChosen);
    connect(m_folders, &QTreeWidget::itemExpanded, this, &SelecionarCaminho::populate);
    connect(m_folders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { folderChosen(current); });
}

QString SelecionarCaminho::driveOf(const QString& path) const {
    QString best = QDir::rootPath();
    for (int i = 0; i < m_drives->count(); ++i) {
        const QString root = m_drives->itemData(i).toString();
        // The longest matching root wins, since mounts nest: with "/" and "/media/usb" listed,
        // "/media/usb/docs" belongs to "/media/usb".
        if (isUnder(path, root) && root.size() > best.size()) best = root;
    }
    return best;
}

void SelecionarCaminho::activate() {
    unsetCursor();
    const QString parameter = parameterOf(context().params, m_parameter);
    const QString root = QDir::rootPath();
    // A step that finds no drive or folder is skipped; activation goes on.
    if (parameter.size() < 2) {
        setDrive(root);
        m_answer = root;
    } else {
        const QString absolute = absoluteFolder(parameter);
        setDrive(driveOf(absolute));
        if (picksFile()) {
            // The text before the parameter's last separator: a parameter that ends in one
            // names that folder itself.
            const QString written = QDir::fromNativeSeparators(parameter);
            const int cut = written.lastIndexOf(QLatin1Char('/'));
            // "Remessas/edi.exe" opens Remessas under the data folder, and "/edi.exe" leaves an
            // empty text, which means the root. A bare file name has no separator, and the list
            // stays at the top of the drive.
            if (cut >= 0) {
                const QString before = written.left(cut);
                setFolder(before.isEmpty() ? root : absoluteFolder(before));
            }
        } else {
            setFolder(absolute);
        }
        // Kept as written, not made absolute, so leaving without a choice does not rewrite a
        // relative parameter.
        m_answer = parameter;
    }
    m_fileFrame->setEnabled(picksFile());
}

bool SelecionarCaminho::setDrive(const QString& root) {
    const int index = m_drives->findData(root);
    // A root missing from the list changes nothing: the former drive, tree and folder stay.
    if (index < 0) return false;
    m_drives->setCurrentIndex(index);
    m_drive = root;
    // Clearing and refilling the tree can change its current item; while this is set,
    // folderChosen() ignores the signals of a half-built tree.
    m_moving = true;
    m_folders->clear();
    auto* top = new QTreeWidgetItem(m_folders, QStringList{QDir::toNativeSeparators(root)});
    top->setData(0, kPathRole, root);
    top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    populate(top);
    top->setExpanded(true);
    m_moving = false;
    m_folders->setCurrentItem(top);
    // setCurrentItem() sends no signal when the item is current already, so the call is made here
    // as well to be sure m_folder and the files follow the new drive.
    folderChosen(top);
    return true;
}

bool SelecionarCaminho::setFolder(const QString& path) {
    const QString target = QDir::cleanPath(path);
    // The tree holds just the current drive, so a folder outside m_drive cannot be reached by the
    // walk below.
    if (!QFileInfo(target).isDir() || !isUnder(target, m_drive)) return false;
    QTreeWidgetItem* item = m_folders->topLevelItem(0);
    if (!item) return false;
    // For drive "/media/usb" and target "/media/usb/docs/a" this leaves "/docs/a", walked as docs,
    // then a. For the drive's own root nothing is left and the top item is chosen.
    const QString rest = target.mid(m_drive.size());
    for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Items are filled lazily, so the children must be read before they can be searched.
        populate(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            if (item->child(i)->text(0) == name) next = item->child(i);
        }
        // The selection stays where it was, though folders opened on the way remain open.
        if (!next) return false;
        item->setExpanded(true);
        item = next;
    }
    m_folders->setCurrentItem(item);
    m_folders->scrollToItem(item);
    folderChosen(item);
    return true;
}

void SelecionarCaminho::populate(QTreeWidgetItem* item) {
    if (!item || item->data(0, kPopulatedRole).toBool()) return;
    // Set before the items are added, so a second call cannot add them twice. Folders created
    // later appear once setDrive() rebuilds the tree.
    item->setData(0, kPopulatedRole, true);
    const QDir dir(item->data(0, kPathRole).toString());
    // Hidden folders are included, so a parameter that leads through one can still be found by
    // setFolder().
    const QFileInfoList subfolders = dir.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : subfolders) {
        auto* child = new QTreeWidgetItem(item, QStringList{info.fileName()});
        child->setData(0, kPathRole, QDir::cleanPath(info.absoluteFilePath()));
        // Shows the expand mark before anything is known of the contents; opening the item then
        // runs populate() and finds out.
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Now that the folder has been read, the mark stays only if it has subfolders.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void SelecionarCaminho::folderChosen(QTreeWidgetItem* item) {
    // The item is null when the tree loses its current item, as when it is cleared.
    if (m_moving || !item) return;
    m_folder = item->data(0, kPathRole).toString();
    // The chosen folder shows its own subfolders.
    populate(item);
    item->setExpanded(true);
    showFiles();
}

void SelecionarCaminho::showFiles() {
    m_files->clear();
    const QDir dir(m_folder);
    m_files->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void SelecionarCaminho::driveChosen(int index) {
    const QString root = m_drives->itemData(index).toString();
    // Choosing the same drive again keeps the open folder instead of going back to the top.
    if (root == m_drive) return;
    const QStorageInfo volume(root);
    // Tested before setDrive(), which would already have emptied the tree.
    if (!volume.isReady() || !QDir(root).isReadable()) {
        QString name = QDir::toNativeSeparators(root);
        if (!name.endsWith(QDir::separator())) name += QDir::separator();
        dialogs().critical(name + QStringLiteral("  Não está acessível.") + QLatin1Char('\r') +
                           QStringLiteral("O dispositivo não está pronto para leitura."));
        // The folder list stays where it was, and so does the drive shown.
        m_drives->setCurrentIndex(m_drives->findData(m_drive));
        return;
    }
    setDrive(root);
}

void SelecionarCaminho::selecionar() {
    if (picksFile()) {
        QListWidgetItem* chosen = m_files->currentItem();
        // A list can have a current item that is not selected, so both are required.
        if (!chosen || !chosen->isSelected()) {
            unsetCursor();
            dialogs().inform(QStringLiteral("Não há arquivo selecionado."));
            return;
        }
        // Uses the folder shown in the tree, as the list holds bare file names.
        m_answer = store::joinFolderAndFile(m_folder, chosen->text());
    } else {
        // The tree stores absolute paths, so confirming a folder turns a relative parameter into
        // an absolute one.
        m_answer = m_folder;
    }
    accept();
}

// The factory takes the parameter as well as the parent, because the constructor cannot build a
// picker without knowing what it picks for.
ZAV_REGISTER_WINDOW_MODES(Selecionar_Caminho, settings::PickedParameter,
                          [](settings::PickedParameter parameter, QWidget* parent) -> ZavDialog* {
                              return new SelecionarCaminho(parameter, parent);
                          });

}  // namespace zav::ui
