#pragma once

#include <QString>
#include <QVariant>

#include <functional>

#include "store/Database.h"

namespace zav::ui {

class ListWindow;

// Pieces the register lists (clients, companies) share.

// The two-line captions of the activation: Bt3 "&Incluir" over "< Ins >", Bt2 "&Excluir" over
// "< Del >", Bt1 "&Consultar" over "< F12 >", Bt0 "Sai&r" over "< Esc >".
void showRegisterListCaptions(ListWindow* list);

// "Excluir" on the current row: an empty list is refused ("Não há registro a ser excluído...");
// a row that inUse(key) finds in use is refused with inUseMessage; otherwise, once the user
// confirms, remove(key) deletes it, a failure shown as "number - description". The list is read
// again unless it was empty.
void removeCurrentRow(ListWindow* list, const QString& inUseMessage,
                      const std::function<bool(const QVariant& key)>& inUse,
                      const std::function<bool(const QVariant& key, store::DbError*)>& remove);

}  // namespace zav::ui
