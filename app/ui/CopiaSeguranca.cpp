/*
 * Runs the dialog that writes a backup folder or restores one, the mode given at construction
 * deciding which. The constructor builds the widgets both modes share, and activate() fills in the
 * texts and a starting folder once. The buttons and function keys lead to confirm(), which refuses
 * an empty folder and hands over to backup() or restore(). Both give the run context's database to
 * the store functions, and the status that comes back picks the message. The dialog is accepted
 * after a finished backup or restore, or when a failed restore has already closed the database;
 * otherwise it stays open for another try.
 */
#include "app/ui/CopiaSeguranca.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "services/Dialogs.h"
#include "services/State.h"
#include "store/Backup.h"
#include "store/BackupTarget.h"
#include "store/Installation.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// The busy pointer for as long as the copy runs.
struct BusyPointer {
    // Qt stacks override cursors, so each set needs exactly one restore; tying the pair to a scope
    // keeps them matched on every way out. The callers end that scope before they show a message,
    // so the message appears with the normal pointer.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// The newest backup under the suggested folders' parent, for the restore to start from.
QString newestBackup() {
    // Just the parent of the suggested folder matters here, so the moment passed in does not
    // affect the search.
    const QDir parent(QFileInfo(store::suggestedBackupFolder(QDateTime::currentDateTime())).absolutePath());
    // The order is by name, descending, not by file time: the first match is the newest as long as
    // the text after "ZAV-" sorts in date order.
    const QStringList found = parent.entryList({QStringLiteral("ZAV-*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::Reversed);
    // Folders without a ZAV.mdb are passed over. When none is left the result is empty, the field
    // starts empty, and confirm() asks for a folder.
    for (const QString& name : found)
        if (QFileInfo::exists(parent.filePath(name) + QStringLiteral("/ZAV.mdb"))) return parent.filePath(name);
    return {};
}

// A folder that holds no backup, told as the restore words it, before the question: the
// restore proves a backup further (its key, its integrity) only once it is asked for.
std::optional<store::RestoreOutcome> missingBackup(const QString& folder) {
    store::RestoreOutcome none;
    // A relative path is resolved against the program folder, not the process's working directory;
    // an absolute one keeps its place.
    none.folder = QDir(store::programFolder()).absoluteFilePath(folder);
    none.file = QStringLiteral("ZAV.mdb");
    // The database is tested before the key file, so a folder lacking both is reported as
    // NoBackup. isFile() also turns down a directory that happens to bear the name.
    if (!QFileInfo(QDir(none.folder).filePath(QStringLiteral("ZAV.mdb"))).isFile())
        none.status = store::RestoreOutcome::Status::NoBackup;
    else if (!QFileInfo(QDir(none.folder).filePath(QStringLiteral("ZAV.ini"))).isFile())
        none.status = store::RestoreOutcome::Status::NoKeyFile;
    else
        return std::nullopt;
    return none;
}

}  // namespace

CopiaSeguranca::CopiaSeguranca(BackupMode mode, QWidget* parent)
    : ZavDialog(parent), m_mode(mode) {
    setObjectName(QStringLiteral("Copia_Seguranca"));
    setWindowTitle(QStringLiteral("CÓPIA DE SEGURANÇA"));
    // The positions in this list are the button numbers used by the connections below and by
    // setButtonCaption() in activate(): 0 leaves, 1 confirms, 2 browses.
    const ButtonBar bar = newButtonBar(
        this, {twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")),
               twoLineCaption(QStringLiteral("&Gravar"), QStringLiteral("< F10 >")),
               twoLineCaption(QStringLiteral("&Procurar"), QStringLiteral("< F4 >"))});
    // Room for the two caption lines plus 12 pixels: a font height of 16 gives 2 * 16 + 12 = 44.
    for (QPushButton* b : bar.buttons) b->setMinimumHeight(2 * b->fontMetrics().height() + 12);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblLabels0"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("Tx0"));
    m_folder->setMinimumWidth(520);
    m_label->setBuddy(m_folder);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblLabels1"));
    m_note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(m_folder);
    layout->addWidget(m_note);
    connect(bar.buttons.at(0), &QPushButton::clicked, this, &QDialog::reject);
    connect(bar.buttons.at(1), &QPushButton::clicked, this, &CopiaSeguranca::confirm);
    connect(bar.buttons.at(2), &QPushButton::clicked, this, &CopiaSeguranca::browse);
    // The keys call the same methods as the buttons, so F10 also passes the empty-folder check in
    // confirm().
    bindFormKey(Qt::Key_F10, [this] { confirm(); });
    bindFormKey(Qt::Key_F4, [this] { browse(); });
    moveOnEnter();
}

QString CopiaSeguranca::folderText() const { return m_folder->text(); }

void CopiaSeguranca::activate() {
    // Only the first call fills the window; filling it again would overwrite a folder the user has
    // typed or chosen.
    if (m_filled) return;
    m_filled = true;
    if (isRestore()) {
        setWindowTitle(QStringLiteral("RESTAURAR CÓPIA DE SEGURANÇA"));
        // Only the caption changes: button 1 stays connected to confirm(), which looks at the
        // mode.
        setButtonCaption(1, twoLineCaption(QStringLiteral("&Restaurar"), QStringLiteral("< F10 >")));
        m_label->setText(QStringLiteral("Pasta da cópia a restaurar:"));
        m_folder->setText(QDir::toNativeSeparators(newestBackup()));
        m_note->setText(QStringLiteral(
            "A cópia é verificada por inteiro antes de substituir o banco de dados atual, que fica "
            "guardado numa pasta \"Anterior-\" com a data de hoje, na pasta do programa. "
            "Depois da restauração o programa é finalizado; abra-o de novo."));
    } else {
        m_label->setText(QStringLiteral("Pasta da cópia de segurança:"));
        m_folder->setText(QDir::toNativeSeparators(store::suggestedBackupFolder(QDateTime::currentDateTime())));
        m_note->setText(QStringLiteral(
            "Grava o ZAV.mdb, o Import.Mdb e o ZAV.ini (a senha que os abre): guarde a pasta "
            "inteira, de preferência em outro disco. Sem o ZAV.ini a cópia não abre."));
    }
    m_folder->setFocus();
    m_folder->selectAll();
}

void CopiaSeguranca::browse() {
    const QString start = m_folder->text().trimmed();
    QString from = QDir::fromNativeSeparators(start);
    // The suggested folder need not exist yet, so the search climbs to the nearest existing one.
    // With D:/Copias present and D:/Copias/ZAV-1 missing, one step up is enough.
    while (!from.isEmpty() && !QFileInfo(from).isDir()) {
        const QString up = QFileInfo(from).absolutePath();
        // A root is its own parent; without this stop a missing drive would keep the loop running
        // for ever.
        if (up == from) break;
        from = up;
    }
    const QString chosen = QFileDialog::getExistingDirectory(
        this, isRestore() ? QStringLiteral("Pasta da cópia a restaurar") : QStringLiteral("Pasta da cópia de segurança"),
        from.isEmpty() ? QDir::homePath() : from);
    // Cancelling the chooser returns an empty string, and the field keeps its text.
    if (!chosen.isEmpty()) m_folder->setText(QDir::toNativeSeparators(chosen));
}

void CopiaSeguranca::confirm() {
    if (m_folder->text().trimmed().isEmpty()) {
        dialogs().critical(QStringLiteral("Informe a pasta da cópia de segurança."));
        m_folder->setFocus();
        return;
    }
    if (isRestore())
        restore();
    else
        backup();
}

void CopiaSeguranca::backup() {
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    store::BackupOutcome made;
    {
        BusyPointer busy;
        // The first attempt passes false, so a folder that already holds a database comes back as
        // TargetHoldsDatabase; true is passed only after the user agrees to replace it.
        made = store::makeBackup(folder, false, &context().db);
    }
    if (made.status == store::BackupOutcome::Status::TargetHoldsDatabase) {
        if (!dialogs().ask(store::backupText(made) + QStringLiteral("\r\rSubstituir a cópia que está nela?")))
            return;
        BusyPointer busy;
        made = store::makeBackup(folder, true, &context().db);
    }
    // By now the outcome is that of the second attempt if there was one, so this one test serves
    // both. Accepting is also what the makeBackup hook in Menu::load() reads as success.
    if (made.status == store::BackupOutcome::Status::Done) {
        dialogs().inform(store::backupText(made));
        accept();
        return;
    }
    dialogs().critical(store::backupText(made));
}

void CopiaSeguranca::restore() {
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    // Checked before the question, so nobody is asked to confirm a restore whose files are not
    // there.
    if (const std::optional<store::RestoreOutcome> none = missingBackup(folder)) {
        dialogs().critical(store::restoreText(*none));
        m_folder->setFocus();
        m_folder->selectAll();
        return;
    }
    // A backup made in another folder names that folder's places: shown before anything is
    // replaced, so that the user confirms them knowingly.
    const QString outside = store::outsideParametersText(store::outsideParametersOf(folder));
    // The folder goes into %1 before the outside text is joined on, so a percent sign in that text
    // is left alone.
    if (!dialogs().ask(QStringLiteral("Restaurar a cópia de segurança de %1?\r\r"
                                      "O banco de dados atual será substituído por ela (ele fica guardado\r"
                                      "na pasta do programa) e o programa será finalizado.")
                           .arg(QDir::toNativeSeparators(folder)) +
                       (outside.isEmpty() ? QString() : QStringLiteral("\r\r") + outside)))
        return;
    store::RestoreOutcome back;
    {
        BusyPointer busy;
        back = store::restoreBackup(folder, QDateTime::currentDateTime(), &context().db);
    }
    // Taken apart from the status, because a restore can fail after the database was closed; the
    // run context must know in that case too.
    if (back.databaseClosed) context().databaseReplaced = true;
    if (back.status == store::RestoreOutcome::Status::Restored) {
        dialogs().inform(store::restoreText(back) + QStringLiteral("\r\rO programa será finalizado; abra-o de novo."));
        accept();
        return;
    }
    dialogs().critical(store::restoreText(back) +
                       (back.databaseClosed ? QStringLiteral("\r\rO programa será finalizado.") : QString()));
    // With the database closed the window has nothing to go back to. If it is still open, the
    // dialog stays and another folder can be tried.
    if (back.databaseClosed) accept();
}

// The factory returns a bare pointer; Menu::showModal() runs the window and deletes it afterwards.
ZAV_REGISTER_WINDOW_MODES(Copia_Seguranca, BackupMode,
                          [](BackupMode mode, QWidget* parent) -> ZavDialog* {
                              return new CopiaSeguranca(mode, parent);
                          });

}  // namespace zav::ui
