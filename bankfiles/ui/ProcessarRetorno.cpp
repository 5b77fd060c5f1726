/*
 * Lets the user pick a drive, a folder and a file, then hands the file to the return processor or
 * the client import, as m_file says. activate() sets the starting drive and folder. A drive the
 * user picks sets the folder list's path, a path change there refills the file list, and
 * processChosen() takes the entry selected in it. In a return run the window is itself the
 * progress receiver: started() sizes the bar, advanced() moves it and rewrites the counter.
 */
#include "bankfiles/ui/ProcessarRetorno.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "bankfiles/BankProfile.h"
#include "bankfiles/ClientImport.h"
#include "bankfiles/ui/FolderList.h"
#include "widgets/KeyFilter.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowKeys.h"

namespace zav::ui {

namespace {

QGroupBox* framed(const QString& caption, QWidget* content) {
    auto* box = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

}  // namespace

ProcessarRetorno::ProcessarRetorno(bankfiles::IncomingFile file, QWidget* parent)
    : ZavDialog(parent), m_file(file) {
    setObjectName(QStringLiteral("Processar_Retorno"));
    setWindowTitle(QStringLiteral("PROCESSAR RETORNO"));

    const ButtonBar bar =
        newButtonBar(this, {twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")),
                            twoLineCaption(QStringLiteral("&Processar"), QStringLiteral("< F10 >"))});
    QPushButton* exit = bar.buttons.at(0);
    QPushButton* run = bar.buttons.at(1);
    for (QPushButton* b : bar.buttons) b->setMinimumSize(90, 44);

    m_drives = new QComboBox;
    m_drives->setObjectName(QStringLiteral("lista_unidades"));
    for (const QFileInfo& drive : QDir::drives()) m_drives->addItem(drive.absoluteFilePath());
    m_folders = new FolderList;
    m_folders->setObjectName(QStringLiteral("lista_diretorios"));
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("File1"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("Pgr"));
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would make Qt show a busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_counter = new QLabel;
    m_counter->setObjectName(QStringLiteral("Label1"));

    auto* left = new QVBoxLayout;
    left->addWidget(framed(QStringLiteral("Unidade de disco"), m_drives));
    left->addWidget(framed(QStringLiteral("Diretório (Pastas)"), m_folders), 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addWidget(framed(QStringLiteral("Nome do Arquivo"), m_files), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addLayout(lists, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_counter);
    setMinimumSize(620, 420);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(run, &QPushButton::clicked, this, &ProcessarRetorno::processChosen);
    addWindowShortcut(this, Qt::Key_F10, [this] { processChosen(); });
    // activated comes from the user's choice, not from setCurrentIndex(), so showDrive() and the
    // step back in driveChosen() do not run this slot again.
    connect(m_drives, &QComboBox::activated, this, &ProcessarRetorno::driveChosen);
    connect(m_folders, &FolderList::pathChanged, this, &ProcessarRetorno::refreshFiles);
    installFormKeyFilter(this);
}

void ProcessarRetorno::activate() {
    unsetCursor();
    RunContext& run = context();
    if (isReturn()) {
        bankfiles::ReturnProcessor processor(run, dialogs());
        if (!processor.checkReturnFolder()) {
            reject();
            return;
        }
        showDrive(run.folder);
        // Falls back to run.folder when the folder list refuses the return folder.
        if (!m_folders->setPath(run.params.retorno))
            m_folders->setPath(run.folder);
    } else {
        // A client list is looked for first in the data folder.
        showDrive(run.folder);
        m_folders->setPath(run.folder);
    }
    m_files->setFocus();
}

// Selects the drive whose path is the longest prefix of the folder, case ignored: with C:/ and D:/
// listed, D:/dados matches only D:/ and index 1 is selected. Without a match the selection stays.
// Only the drive box moves; the caller sets the folder list.
void ProcessarRetorno::showDrive(const QString& folder) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < m_drives->count(); ++i) {
        const QString drive = m_drives->itemText(i);
        if (absolute.startsWith(drive, Qt::CaseInsensitive) && drive.size() > bestLength) {
            best = i;
            bestLength = drive.size();
        }
    }
    if (best >= 0)
        m_drives->setCurrentIndex(best);
    m_driveIndex = m_drives->currentIndex();
}

// m_driveIndex is the drive to go back to. It changes here only once the folder list has taken the
// new path, so a refused drive leaves the box on the one before.
void ProcessarRetorno::driveChosen(int index) {
    const QString drive = m_drives->itemText(index);
    if (!m_folders->setPath(drive)) {
        QString name = QDir::toNativeSeparators(drive);
        while (name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/'))) name.chop(1);
        dialogs().critical(name.toUpper() + QStringLiteral("\\  Não está acessível.\r"
                                                           "O dispositivo não está pronto para "
                                                           "leitura."));
        m_drives->setCurrentIndex(m_driveIndex);
        return;
    }
    m_driveIndex = index;
}

void ProcessarRetorno::refreshFiles() {
    m_files->clear();
    const QDir dir(m_folders->path());
    // A return run lists the folder's bank's own return names too.
    const QStringList patterns =
        isReturn()
            ? bankfiles::profileOf(context()).returnFilePatterns()
            : QString::fromLatin1(kFilePattern).split(QLatin1Char(';'));
    // QDir matches the patterns without regard to case, so *.Dbt also finds R1.DBT.
    const QStringList names = dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_files->addItems(names);
    // The first file is chosen: the arrows choose as they move, F10 takes a lone file at once.
    if (m_files->count() > 0) m_files->setCurrentRow(0);
}

// The button and F10 both end here. Nothing returns between setting and clearing m_busy; a return
// added there would leave both dead for as long as the window lives.
void ProcessarRetorno::processChosen() {
    if (m_busy)
        return;
    m_busy = true;
    QListWidgetItem* chosen = m_files->currentItem();
    // The current row can be unselected; then, as with an empty list, an empty path goes to the
    // processor or the import, which is called all the same.
    const QString path = chosen && chosen->isSelected() ? bankfiles::ReturnProcessor::joinPath(
                                                              m_folders->path(), chosen->text())
                                                        : QString();
    setCursor(Qt::WaitCursor);
    if (isReturn()) {
        bankfiles::ReturnProcessor processor(context(), dialogs(), this);
        processor.process(path);
    } else {
        bankfiles::importChosenFile(context(), dialogs(), path);
    }
    unsetCursor();
    refreshFiles();
    m_busy = false;
}

void ProcessarRetorno::started(qint64 lines) {
    // QProgressBar counts in int: 3,000,000,000 lines give a range up to 2,147,483,647. advanced()
    // caps its counter the same way, while the label text is made from the uncapped numbers.
    m_progress->setRange(0, int(qMin<qint64>(lines, INT_MAX)));
    m_progress->setValue(0);
    // User input gets through here too, so a click or F10 can reach processChosen() in mid-run;
    // m_busy turns it back.
    QCoreApplication::processEvents();
}

void ProcessarRetorno::advanced(qint64 counter, qint64 lines) {
    m_progress->setValue(int(qMin<qint64>(counter, INT_MAX)));
    m_counter->setText(bankfiles::counterText(counter, lines));
    m_counter->adjustSize();
    // Repaints the bar and the label; the window takes no other input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zav::ui

// One class serves both modes: the mode passed here is what isReturn() tests later.
ZAV_REGISTER_WINDOW_MODES(Processar_Retorno, zav::bankfiles::IncomingFile,
                          [](zav::bankfiles::IncomingFile file, QWidget* parent) -> zav::ui::ZavDialog* {
                              return new zav::ui::ProcessarRetorno(file, parent);
                          });
