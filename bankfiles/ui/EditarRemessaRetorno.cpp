/*
 * Lets the user pick one file of a folder and runs the mode's action on it. activate() has the
 * folder prepared, and fillList() then loads two lists from the same entries: the visible one and
 * a hidden one of bare file names. Selecting an entry runs choose(), which looks the name up in
 * the hidden list and keeps it in m_chosen. performChosen() hands that name to
 * performChooserAction(), which opens its windows through ChooserChildren.
 */
#include "bankfiles/ui/EditarRemessaRetorno.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "bankfiles/BankProfile.h"
#include "bankfiles/FileChooser.h"
#include "bankfiles/ui/Form3.h"
#include "bankfiles/ui/ReportWindows.h"
#include "services/Dialogs.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowKeys.h"

namespace zav::ui {

namespace {

// The windows the chooser's actions open, each a child of the chooser, which builds its list
// afresh when the child closes.
class ChooserChildren : public bankfiles::ChooserWindows {
public:
    explicit ChooserChildren(ZavDialog& chooser) : m_chooser(chooser) {}

    bool viewRecords(const bankfiles::RecordViewRequest& request) override {
        // The viewer lives on this stack frame and is destroyed as soon as execChild() returns.
        Form3 viewer(request, &m_chooser);
        m_chooser.execChild(&viewer);
        return true;
    }
    bool showBordero(const bankfiles::BorderoRequest& request) override {
        return ui::showBordero(request, m_chooser);
    }
    std::optional<bankfiles::CritiqueResult> showCritique(
        const bankfiles::CritiqueRequest& request) override {
        return ui::showCritique(request, m_chooser);
    }

private:
    ZavDialog& m_chooser;
};

}  // namespace

EditarRemessaRetorno::EditarRemessaRetorno(bankfiles::ChooserMode mode, QWidget* parent)
    : ZavDialog(parent), m_mode(mode) {
    setObjectName(QStringLiteral("Editar_Remessa_Retorno"));
    setWindowTitle(QStringLiteral("CONSULTAR REMESSA"));

    // These captions are starting values: activate() sets both again, the second one by m_mode.
    const ButtonBar bar = newButtonBar(
        this, {twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")),
               bankfiles::chooserButtonCaption(bankfiles::ChooserMode::Remittance)});
    for (QPushButton* b : bar.buttons) b->setMinimumSize(110, 44);

    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setFont(windowFont());
    m_files->hide();
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("List1"));
    // The entries' columns line up in the file list's (fixed-pitch) face.
    m_list->setFont(m_files->font());
    m_list->setMinimumSize(560, 320);

    auto* frame = new QGroupBox(QStringLiteral("Selecione o Arquivo"));
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(m_list);
    inner->addWidget(m_files);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addWidget(frame, 1);

    connect(bar.buttons.at(0), &QPushButton::clicked, this, &QDialog::reject);
    connect(bar.buttons.at(1), &QPushButton::clicked, this, &EditarRemessaRetorno::performChosen);
    addWindowShortcut(this, Qt::Key_F10, [this] { performChosen(); });
    // Arrow keys, and the row fillList() selects, reach choose() through this signal.
    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { choose(item); });
    // A click on the entry that is already current changes no current item, so it needs a signal
    // of its own to choose again.
    connect(m_list, &QListWidget::itemClicked, this, &EditarRemessaRetorno::choose);
}

void EditarRemessaRetorno::activate() {
    setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    setButtonCaption(1, bankfiles::chooserButtonCaption(m_mode));
    // Close ends the window and Ready fills the list. Empty leaves the window open with no choice,
    // so performChosen() then passes an empty name.
    switch (bankfiles::prepareChooserFolder(context(), m_mode, dialogs())) {
        case bankfiles::ChooserFolder::Close:
            reject();
            return;
        case bankfiles::ChooserFolder::Empty:
            m_list->clear();
            m_files->clear();
            m_chosen.clear();
            return;
        case bankfiles::ChooserFolder::Ready:
            fillList();
            return;
    }
}

void EditarRemessaRetorno::fillList() {
    {
        // Signals are blocked while both lists are rebuilt, so choose() never looks up a name in a
        // half-filled m_files. The scope ends before the first row is selected below, since that
        // signal sets m_chosen.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        m_files->clear();
        m_chosen.clear();
        const QList<bankfiles::ChooserEntry> entries = bankfiles::chooserEntries(
            bankfiles::chooserFolder(context(), m_mode),
            bankfiles::chooserPatterns(m_mode, bankfiles::profileOf(context())));
        for (const bankfiles::ChooserEntry& entry : entries) {
            m_files->addItem(entry.fileName);
            auto* item = new QListWidgetItem(entry.text, m_list);
            // The visible text is for reading only; the lookup in choose() uses this name, which
            // equals the text of the m_files entry.
            item->setData(Qt::UserRole, entry.fileName);
        }
    }
    // The first entry is chosen, and the list has the keys: the arrows choose as they move and
    // F10 acts on a list of one file at once.
    m_list->setFocus();
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void EditarRemessaRetorno::choose(QListWidgetItem* item) {
    // currentItemChanged passes null when no item is current.
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    const QList<QListWidgetItem*> found = m_files->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        // The old choice is dropped before the message, so F10 cannot act on a file other than the
        // one highlighted.
        m_chosen.clear();
        dialogs().exclaim(
            QStringLiteral("Selecione um arquivo válido para editar, imprimir ou reimprimir!"));
        return;
    }
    m_files->setCurrentItem(found.first());
    m_chosen = name;
}

void EditarRemessaRetorno::performChosen() {
    // A second F10 or click that arrives while an action's window is open is ignored.
    if (m_busy)
        return;
    m_busy = true;
    // A copy: the list, and with it the choice, is rebuilt when a window opened here closes.
    const QString chosen = m_chosen;
    ChooserChildren children(*this);
    const bankfiles::ChooserResult result = bankfiles::performChooserAction(
        context(), m_mode, chosen, dialogs(), children);
    // A moved file is no longer where the list shows it, so the list is read again, unless the
    // window has been closed in the meantime.
    if (result.moved && isVisible())
        fillList();
    m_busy = false;
}

}  // namespace zav::ui

ZAV_REGISTER_WINDOW_MODES(Editar_Remessa_Retorno, zav::bankfiles::ChooserMode,
                          [](zav::bankfiles::ChooserMode mode, QWidget* parent) -> zav::ui::ZavDialog* {
                              return new zav::ui::EditarRemessaRetorno(mode, parent);
                          });
