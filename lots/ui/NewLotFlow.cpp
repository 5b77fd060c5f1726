#include "lots/ui/NewLotFlow.h"

#include <QCoreApplication>
#include <QLabel>

#include "lots/WindowModes.h"
#include "lots/ui/LotUi.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {

// The label repaints at once, once per block of rows the writer reports, not per row. The
// report may come from inside the writing statement, so no event loop runs here: another
// window's handler could reach the database.
class LabelProgress : public lots::LotProgress {
public:
    explicit LabelProgress(QLabel* label) : m_label(label) {}
    void rowsWritten(qint64 written, qint64 total) override {
        if (m_label) {
            m_label->setText(lots::progressText(written, total));
            m_label->repaint();
        }
    }

private:
    QLabel* m_label;
};

}  // namespace

void openLotEditor(ZavDialog* opener, qint32 lot, bool reactivateOpener) {
    state().repositionKey = QStringLiteral("0");
    ZavDialog* editor = WindowCatalog::create(lots::EditedLot{lot}, opener);
    if (!editor) return;
    if (reactivateOpener) opener->execChild(editor);
    else editor->exec();
    delete editor;
}

bool Gerar_Novo_Lote(ZavDialog* form, const lots::NewLot& lot, lots::LotSource source,
                     QLabel* progress) {
    if (source.asksToCopyAmounts)
        source.copyAmounts = dialogs().ask(lots::copyAmountsQuestion(), kMessageTitle, false,
                                           Icon::Information);

    LabelProgress reporter(source.showsProgress ? progress : nullptr);
    lots::LotWriter writer(form->context().db);
    const lots::LotOutcome outcome = writer.write(lot, source, &reporter);
    switch (outcome.status) {
    case lots::LotOutcome::Status::NoSource:
        dialogs().critical(source.refusal);
        return false;
    case lots::LotOutcome::Status::Failed:
        showFailure(outcome.error, QStringLiteral(" - "));
        return false;
    case lots::LotOutcome::Status::Written:
        break;
    }
    openLotEditor(form, lot.number, false);
    form->accept();
    return true;
}

}  // namespace zav::ui
