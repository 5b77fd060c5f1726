/*
 * Gives register lists one set of button captions and one deletion sequence: key, use check,
 * question, removal, reload. The calling list supplies the two database calls and the refusal
 * message, so this code knows no table.
 */
#include "registers/ui/ListSupport.h"

#include "services/Dialogs.h"
#include "widgets/ListWindow.h"

namespace zav::ui {

void showRegisterListCaptions(ListWindow* list) {
    list->setButtonCaption(3, twoLineCaption(QStringLiteral("&Incluir"), QStringLiteral("< Ins >")));
    list->setButtonCaption(2, twoLineCaption(QStringLiteral("&Excluir"), QStringLiteral("< Del >")));
    list->setButtonCaption(1,
                           twoLineCaption(QStringLiteral("&Consultar"), QStringLiteral("< F12 >")));
    list->setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
}

void removeCurrentRow(ListWindow* list, const QString& inUseMessage,
                      const std::function<bool(const QVariant& key)>& inUse,
                      const std::function<bool(const QVariant& key, store::DbError*)>& remove) {
    if (list->isEmpty()) {
        dialogs().critical(QStringLiteral("Não há registro a ser excluído..."));
        return;
    }
    // The key is read once, before a dialog opens, so the use check and the deletion concern the
    // same row.
    const QVariant key = list->currentKey();
    if (inUse(key)) {
        dialogs().critical(inUseMessage);
    } else if (dialogs().ask(QStringLiteral("Confirma a exclusão do registro marcado?"))) {
        store::DbError error;
        if (!remove(key, &error)) dialogs().plain(error.text());
    }
    list->reload();
}

}  // namespace zav::ui
